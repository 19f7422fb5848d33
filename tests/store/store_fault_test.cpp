// The store when the process dies in the middle of saving, and when its folder may not be written.
#include "programpaths.h"
#include "store/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

namespace {

const QString saver = testprograms::storeSaver();

// The round a value file holds, or -1 when it is not one whole value as the saver writes it.
int roundIn(const QByteArray &bytes, int key)
{
    if (!bytes.endsWith("\r\n"))
        return -1;
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(bytes.chopped(2));
    static const QRegularExpression form(QStringLiteral("^K(\\d) 第(\\d+)轮 x{6000} 完$"));
    const QRegularExpressionMatch match = form.match(text);
    if (decoder.hasError() || !match.hasMatch() || match.captured(1).toInt() != key)
        return -1;
    return match.captured(2).toInt();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(StoreFaults, KilledWhileSavingLeavesEveryFileWholeOldOrNew)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString store = folder.filePath(QStringLiteral("store"));
    std::mt19937 random(20240917);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    // The rounds are for the moments the kill falls on. Under the sanitizers (the asan test preset sets
    // GSMALARM_KILL_ROUNDS) fewer: every round runs the same saves, which the sanitizers see whole in
    // the first, and the release run covers the moments with all 300.
    const int asked = qEnvironmentVariableIntValue("GSMALARM_KILL_ROUNDS");
    const int kills = asked > 0 ? asked : 300;
    int killedMidRound = 0;

    for (int i = 0; i < kills; ++i) {
        QProcess process;
        process.start(saver, {QStringLiteral("loop"), store});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(process.waitForReadyRead(10000)) << "the saver never began";
        QThread::usleep(delayUs(random));
        ::kill(pid_t(process.processId()), SIGKILL);
        ASSERT_TRUE(process.waitForFinished(5000));

        std::vector<int> rounds;
        for (int key = 0; key < 8; ++key) {
            const QByteArray bytes = bytesOf(store + QStringLiteral("/K%1.cck").arg(key));
            rounds.push_back(roundIn(bytes, key));
            ASSERT_GE(rounds.back(), 1) << "after kill " << i << ", K" << key << " holds " << bytes.size()
                                        << " bytes that are no whole value";
        }
        // Saves run in key order and each is complete before the next begins.
        EXPECT_TRUE(std::is_sorted(rounds.rbegin(), rounds.rend())) << "after kill " << i;
        killedMidRound += rounds.front() != rounds.back();
        const QByteArray option = bytesOf(store + QStringLiteral("/Option1.cck"));
        const QByteArray check = bytesOf(store + QStringLiteral("/Check1.cck"));
        ASSERT_TRUE(option == "True\r\n" || option == "False\r\n") << option.constData();
        ASSERT_TRUE(check == " 1 \r\n" || check == " 0 \r\n") << check.constData();
    }
    EXPECT_GT(killedMidRound, 0) << "no kill fell in the middle of a round of saves";

    // A kill between naming a temporary file and renaming it leaves the temporary behind; the next
    // start clears those that are old enough to belong to no save in progress, and nothing else:
    // not a user's own copy of a value either.
    {
        QFile backup(store + QStringLiteral("/K0.cck.backup"));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("mine\r\n");
    }
    const QFileInfoList entries = QDir(store).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(gsmalarm::SettingsStore(store).prepare());
    QStringList names = QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".gsmalarm-lock"));
    names.removeAll(QStringLiteral(".gsmalarm-generation"));
    EXPECT_EQ(names.size(), 11) << qPrintable(names.join(' '));
    EXPECT_TRUE(names.contains(QStringLiteral("K0.cck.backup")));
}

TEST(StoreFaults, FolderAnotherUserOwnsKeepsItsValuesAndRefusesSaves)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString store = folder.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkdir(store)); // 0755, root's
    {
        QFile stored(store + QStringLiteral("/Stored.cck"));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write("stored\r\n");
    }

    QProcess process;
    process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                            saver, QStringLiteral("readonly"), store});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("prepare 1\n"
                             "writable 0\n"          // what the window checks to say once that values cannot be kept
                             "load stored\n"         // stored values still load
                             "load-missing default\n" // a missing one gives its default
                             "save 0\n"))
        << qPrintable(QString::fromLocal8Bit(process.readAllStandardError()));
    EXPECT_EQ(bytesOf(store + QStringLiteral("/Stored.cck")), QByteArray("stored\r\n"));
    EXPECT_EQ(QDir(store).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Stored.cck")});
}

} // namespace
