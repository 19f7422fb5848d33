// Saves on a full disk: every one fails loudly and leaves the old file as it was. A small tmpfs
// stands for the disk; mounting it needs root (CI runs as root), elsewhere the tests are skipped.
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace gsmalarm;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_mountPoint.isValid());
        if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "needs root to mount a small tmpfs";
        m_mounted = true;
        m_store = m_mountPoint.path() + QStringLiteral("/store");
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }

    // Fills what is left of the disk, so that the next new block cannot be had.
    void fill()
    {
        QFile filler(m_mountPoint.path() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // tmpfs hands out whole pages: leave no partial one either.
        QFile crumbs(m_mountPoint.path() + QStringLiteral("/crumbs"));
        ASSERT_TRUE(crumbs.open(QIODevice::WriteOnly));
        while (crumbs.write("x", 1) == 1 && crumbs.flush()) {
        }
    }

    ProcessRun ctl(QStringList arguments)
    {
        arguments << QStringLiteral("--store") << m_store;
        return runProcess(QStringLiteral(GSMALARMCTL_PATH), arguments);
    }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_store;
};

TEST_F(FullDisk, SaveFailsNamingTheValueAndKeepsTheOldFile)
{
    SettingsStore store(m_store);
    ASSERT_TRUE(store.prepare());
    ASSERT_TRUE(store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678")));
    fill();

    EXPECT_FALSE(store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13800000000")));
    ASSERT_TRUE(store.lastFailure().has_value());
    EXPECT_EQ(store.lastFailure()->key, QStringLiteral("Text47"));
    EXPECT_EQ(store.lastFailure()->reason, QStringLiteral("磁盘已满"));
    EXPECT_EQ(bytesOf(m_store + QStringLiteral("/Text47.cck")), QByteArray("13912345678\r\n"));
    EXPECT_EQ(QDir(m_store).entryList({QStringLiteral("*.cck*"), QStringLiteral(".gsmalarm-tmp-*")}, QDir::Files | QDir::Hidden).size(), 1)
        << "a temporary file was left behind";
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}), QStringLiteral("13912345678"));
}

TEST_F(FullDisk, CommandsExitNonZeroAndLeaveTheirFilesAsTheyWere)
{
    // A store with every value, and a good profile of it, while there is room.
    ASSERT_EQ(ctl({QStringLiteral("ports")}).exitCode, 0);
    const QString profile = m_mountPoint.path() + QStringLiteral("/factory.txt");
    ASSERT_EQ(ctl({QStringLiteral("export"), profile}).exitCode, 0);
    const QByteArray goodProfile = bytesOf(profile);
    ASSERT_GT(goodProfile.size(), 1000);
    const QByteArray comPort = bytesOf(m_store + QStringLiteral("/ComPort1.cck"));
    ASSERT_EQ(comPort, QByteArray("/dev/ttyS0\r\n"));
    fill();

    const ProcessRun ports = ctl({QStringLiteral("ports"), QStringLiteral("--set"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB7")});
    EXPECT_EQ(ports.exitCode, 1);
    EXPECT_TRUE(ports.err.contains(QStringLiteral("ComPort1")) && ports.err.contains(QStringLiteral("磁盘已满"))) << ports.err.toStdString();
    EXPECT_EQ(bytesOf(m_store + QStringLiteral("/ComPort1.cck")), comPort);

    const ProcessRun exported = ctl({QStringLiteral("export"), profile});
    EXPECT_NE(exported.exitCode, 0);
    EXPECT_TRUE(exported.err.contains(QStringLiteral("磁盘已满"))) << exported.err.toStdString();
    EXPECT_EQ(bytesOf(profile), goodProfile);
}

} // namespace
