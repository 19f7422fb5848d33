// Saves on a full disk: every one fails loudly and leaves the old file as it was. A small tmpfs
// stands for the disk; mounting it needs root (CI runs as root), elsewhere the tests are skipped.
#include "processtestsupport.h"
#include "exchange/profile.h"
#include "pages/pages.h"
#include "port/comportmap.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        return runProcess(testprograms::gsmalarmctl(), arguments);
    }

    // Every value's file, as the window's first start leaves them (the command line only reads).
    void storeEveryDefault()
    {
        SettingsStore store(m_store);
        ASSERT_TRUE(store.prepare());
        loadPageValues(store, portPage());
        for (const PageSpec *page : writablePages())
            loadPageValues(store, *page);
        ComPortMap map;
        map.load(store);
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

    const SettingsStore::SaveResult saved = store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13800000000"));
    EXPECT_FALSE(saved);
    ASSERT_TRUE(saved.failure.has_value());
    EXPECT_EQ(saved.failure->key, QStringLiteral("Text47"));
    EXPECT_EQ(saved.failure->reason, QStringLiteral("磁盘已满"));
    EXPECT_EQ(bytesOf(m_store + QStringLiteral("/Text47.cck")), QByteArray("13912345678\r\n"));
    EXPECT_EQ(QDir(m_store).entryList({QStringLiteral("*.cck*"), QStringLiteral(".gsmalarm-tmp-*")}, QDir::Files | QDir::Hidden).size(), 1)
        << "a temporary file was left behind";
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13912345678"));
}

TEST_F(FullDisk, CommandsExitNonZeroAndLeaveTheirFilesAsTheyWere)
{
    // A store with every value, and a good profile of it, while there is room.
    storeEveryDefault();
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

TEST_F(FullDisk, ImportOntoAFullOrNearlyFullDiskKeepsEveryOldValue)
{
    storeEveryDefault();
    const QString oldProfile = m_mountPoint.path() + QStringLiteral("/old.txt");
    ASSERT_EQ(ctl({QStringLiteral("export"), oldProfile}).exitCode, 0);
    const ProfileParse old = parseProfile(bytesOf(oldProfile));
    ASSERT_TRUE(old.ok());
    // Every text longer than before, so that each new file needs room of its own.
    ProfileValues values = old.values;
    for (const ProfileSection &section : profileSections()) {
        for (const Setting &setting : section.settings) {
            if (setting.kind != ValueKind::Text)
                continue;
            values.insert(setting.storeKey, QStringLiteral("新的值 ") + setting.storeKey + QString(600, QLatin1Char('x')));
            if (!refusedStoredValues({{setting.storeKey, values.value(setting.storeKey)}}).empty()) // a phone, seconds, an A/D number
                values.insert(setting.storeKey, QString::number(2000 + values.size() % 1000));
        }
    }
    const QString newProfile = QDir::temp().filePath(QStringLiteral("full_disk_new_%1.txt").arg(::getpid()));
    {
        QFile file(newProfile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(formatProfile(values));
    }
    const auto check = [&](const char *when) {
        const ProcessRun run = ctl({QStringLiteral("import"), newProfile});
        EXPECT_NE(run.exitCode, 0) << when;
        EXPECT_TRUE(run.err.contains(QStringLiteral("磁盘已满")) && run.err.contains(QStringLiteral("设置未作任何改动")))
            << when << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("已恢复"))) << when;
        SettingsStore store(m_store);
        EXPECT_EQ(readProfileValues(store).value, old.values) << when;
        EXPECT_FALSE(QFileInfo::exists(m_store + QStringLiteral("/.gsmalarm-journal"))) << when;
    };

    // Room for a few dozen of the new files, not for all of them.
    {
        QFile spare(m_mountPoint.path() + QStringLiteral("/spare"));
        ASSERT_TRUE(spare.open(QIODevice::WriteOnly));
        spare.write(QByteArray(40 * 4096, 's'));
    }
    fill();
    ASSERT_TRUE(QFile::remove(m_mountPoint.path() + QStringLiteral("/spare")));
    check("nearly full");
    fill();
    check("full");
    QFile::remove(newProfile);
}

} // namespace
