// The store as programs share it: imports killed at any moment, two at once, and a store folder
// holding links and pipes, with the real gsmalarmctl.
#include "processtestsupport.h"
#include "store/settingsstore.h"
#include "exchange/profile.h"
#include "pages/pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace gsmalarm;

namespace {

// Gives a marker instead of an empty array when the file can't be opened, so a missing file never
// compares equal to an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not a test body that calls it. The file is closed on
// return, so a program started afterwards reads all the bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A complete set of values whose every text, check and option differs between two tags.
ProfileValues valuesTagged(const QString &tag, bool second)
{
    ProfileValues values;
    for (const ProfileSection &section : profileSections()) {
        for (const Setting &setting : section.settings) {
            switch (setting.kind) {
            case ValueKind::Text:
                values.insert(setting.storeKey, tag + QLatin1Char('-') + setting.storeKey);
                // Some keys refuse the tagged text and get a number instead. The size already
                // counts the key just inserted, and both sets are filled in the same order, so a
                // fifth key refused in both becomes 1005 in one and 2005 in the other.
                if (!refusedStoredValues({{setting.storeKey, values.value(setting.storeKey)}}).empty()) // a phone, seconds, an A/D number
                    values.insert(setting.storeKey, QString::number((second ? 2000 : 1000) + values.size()));
                break;
            case ValueKind::Check:
                values.insert(setting.storeKey, second ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            case ValueKind::Option:
                // Every option of a set gets the same state, whatever group it belongs to. The
                // sets need only differ key by key, so that each stored value shows which import
                // wrote it.
                values.insert(setting.storeKey, second ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            }
        }
    }
    return values;
}

class StoreProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_storeParent.isValid());
        // Only the parent exists at this point. The folder itself is left to the first import, or
        // to a test that must put something in it beforehand.
        m_store = m_storeParent.filePath(QStringLiteral("store"));
        m_old = valuesTagged(QStringLiteral("old"), false);
        m_new = valuesTagged(QStringLiteral("new"), true);
        writeBytes(path(QStringLiteral("old.txt")), formatProfile(m_old));
        writeBytes(path(QStringLiteral("new.txt")), formatProfile(m_new));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The store option goes after the caller's arguments, so each call gives just the command and
    // its operands and can't reach a store outside the temporary folder.
    ProcessRun ctl(QStringList arguments, int timeoutMs = 30000)
    {
        arguments << QStringLiteral("--store") << m_store;
        return runProcess(testprograms::gsmalarmctl(), arguments, timeoutMs);
    }

    // What the next program to start finds in the store: an export by a new process.
    ProfileValues storedValues()
    {
        const QString out = path(QStringLiteral("now.txt"));
        // Without this, an export that failed would leave the previous export to be parsed as if
        // it were the store's present state.
        QFile::remove(out);
        const ProcessRun run = ctl({QStringLiteral("export"), out});
        // EXPECT rather than ASSERT, because an ASSERT can't return from a function that gives
        // back a value.
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const ProfileParse parse = parseProfile(bytesOf(out));
        EXPECT_TRUE(parse.ok()) << qPrintable(parse.errors.join(QLatin1Char('\n')));
        return parse.values;
    }

    QTemporaryDir m_dir;
    // On a memory file system when there is one: an import syncs some 250 files.
    QTemporaryDir m_storeParent{QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/store_process-XXXXXX")
                                                                                 : QDir::tempPath() + QStringLiteral("/store_process-XXXXXX")};
    QString m_store;
    // The same values as in old.txt and new.txt, kept to compare with what an export gives back.
    ProfileValues m_old;
    ProfileValues m_new;
};

// How many values of a set the store holds.
int matching(const ProfileValues &stored, const ProfileValues &wanted)
{
    int count = 0;
    // A key the store lacks yields an empty string, which equals no value of the tagged sets. The
    // count therefore reaches the size of the wanted set only when every key is there and right.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        count += stored.value(it.key()) == it.value();
    return count;
}

} // namespace

TEST_F(StoreProcesses, ImportKilledAtAnyMomentLeavesEveryOldOrEveryNewValue)
{
    // Fills the store first, so that the import timed next replaces existing values, as the killed
    // ones will.
    ASSERT_EQ(ctl({QStringLiteral("import"), path(QStringLiteral("old.txt"))}).exitCode, 0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(ctl({QStringLiteral("import"), path(QStringLiteral("new.txt"))}).exitCode, 0);
    // The time includes starting and ending the process. The lower bound keeps the kill points
    // apart: at 2000 us they are still 125 us from each other.
    const qint64 wholeImportUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 2000);
    ASSERT_EQ(storedValues(), m_new);

    int killedPartWay = 0;
    int foundNew = 0;
    constexpr int Points = 16;
    for (int point = 0; point < Points; ++point) {
        // Back to the old set each time, since the kill before may have left the new one and then
        // nothing could be told from this round.
        ASSERT_EQ(ctl({QStringLiteral("import"), path(QStringLiteral("old.txt"))}).exitCode, 0);
        QProcess import;
        import.start(testprograms::gsmalarmctl(), {QStringLiteral("import"), path(QStringLiteral("new.txt")), QStringLiteral("--store"), m_store});
        ASSERT_TRUE(import.waitForStarted());
        // Spreads the kills over the measured time, from its start to just before its end: for
        // 32000 us, point 0 waits 0, point 8 waits 16000 and point 15 waits 30000.
        QThread::usleep(static_cast<unsigned long>(wholeImportUs * point / Points));
        ::kill(pid_t(import.processId()), SIGKILL);
        import.waitForFinished();
        // An import that ended before the signal reports a normal exit and isn't counted, so the
        // check after the loop knows whether any kill really interrupted one.
        killedPartWay += import.exitStatus() == QProcess::CrashExit;

        const ProfileValues stored = storedValues();
        const int old = matching(stored, m_old);
        const int fresh = matching(stored, m_new);
        // The sets share no value, so a mixture falls short of both sizes and fails here.
        ASSERT_TRUE(old == m_old.size() || fresh == m_new.size())
            << "killed after " << wholeImportUs * point / Points << " us: " << old << " old and " << fresh << " new values";
        foundNew += fresh == m_new.size();
        // Must come after storedValues(), whose export is the next program to start on this store.
        EXPECT_FALSE(QFileInfo::exists(m_store + QStringLiteral("/.gsmalarm-journal"))) << "the next start settles the journal";
    }
    EXPECT_GT(killedPartWay, 0) << "no kill landed inside an import";
    std::printf("killed part-way: %d of %d, new values found after %d\n", killedPartWay, Points, foundNew);
}

TEST_F(StoreProcesses, TwoImportsAtOnceNeverMix)
{
    const QString lockedOut = QStringLiteral("正被另一个程序");
    // In the first round the store folder doesn't exist yet, so the two imports also compete to
    // create it.
    for (int round = 0; round < 4; ++round) {
        QProcess first;
        QProcess second;
        first.start(testprograms::gsmalarmctl(), {QStringLiteral("import"), path(QStringLiteral("old.txt")), QStringLiteral("--store"), m_store});
        second.start(testprograms::gsmalarmctl(), {QStringLiteral("import"), path(QStringLiteral("new.txt")), QStringLiteral("--store"), m_store});
        ASSERT_TRUE(first.waitForFinished(60000) && second.waitForFinished(60000));
        for (QProcess *process : {&first, &second}) {
            const QString err = QString::fromUtf8(process->readAllStandardError());
            // The import that finds the store in use may wait and succeed or give up, but giving
            // up must come with this message and not some other error.
            EXPECT_TRUE(process->exitCode() == 0 || err.contains(lockedOut)) << qPrintable(err);
        }
        const ProfileValues stored = storedValues();
        // Which import finishes last is left to chance, so either set is right as long as it is
        // whole.
        EXPECT_TRUE(stored == m_old || stored == m_new)
            << matching(stored, m_old) << " old and " << matching(stored, m_new) << " new values";
    }
}

TEST_F(StoreProcesses, LinksInTheStoreAreNeverWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(m_store));
    const QString outside = path(QStringLiteral("outside.txt"));
    writeBytes(outside, "not yours\r\n");
    ASSERT_TRUE(QFile::link(outside, m_store + QStringLiteral("/Text47.cck")));
    // One text and one option, so that links are tried for two kinds of value.
    ASSERT_TRUE(QFile::link(outside, m_store + QStringLiteral("/Option25.cck")));

    // Commands that only read, then one that saves.
    const ProcessRun frames = ctl({QStringLiteral("frames"), QStringLiteral("6")});
    EXPECT_EQ(frames.exitCode, 0) << qPrintable(frames.err);
    EXPECT_EQ(ctl({QStringLiteral("export"), path(QStringLiteral("out.txt"))}).exitCode, 0);
    EXPECT_EQ(ctl({QStringLiteral("import"), path(QStringLiteral("new.txt"))}).exitCode, 0);

    EXPECT_EQ(bytesOf(outside), QByteArray("not yours\r\n"));
    for (const QString &key : {QStringLiteral("Text47"), QStringLiteral("Option25")}) {
        const QFileInfo replaced(m_store + QLatin1Char('/') + key + QStringLiteral(".cck"));
        // Both checks are needed: isFile() follows a link and would also be true for one that
        // points to a regular file.
        EXPECT_FALSE(replaced.isSymLink()) << qPrintable(key) << ": a link is replaced by a regular file";
        EXPECT_TRUE(replaced.isFile()) << qPrintable(key);
    }
    EXPECT_EQ(storedValues(), m_new);
}

TEST_F(StoreProcesses, SpecialFilesAreRefusedAtOnce)
{
    ASSERT_EQ(ctl({QStringLiteral("import"), path(QStringLiteral("old.txt"))}).exitCode, 0);
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Nobody writes to the pipe, and /dev/zero never ends: neither may be waited on or read whole.
    for (const QString &source : {fifo, QStringLiteral("/dev/zero")}) {
        // A shorter limit than usual, as a program stuck on the source would only end by running
        // out of time.
        const ProcessRun run = ctl({QStringLiteral("import"), source}, 10000);
        ASSERT_TRUE(run.finished) << qPrintable(source) << " hung";
        EXPECT_NE(run.exitCode, 0) << qPrintable(source);
        EXPECT_TRUE(run.err.contains(QStringLiteral("不是普通文件"))) << qPrintable(run.err);
    }
    // Export writes a regular file or a new one, never over a pipe.
    const ProcessRun exported = ctl({QStringLiteral("export"), fifo}, 10000);
    ASSERT_TRUE(exported.finished);
    EXPECT_NE(exported.exitCode, 0);
    EXPECT_TRUE(exported.err.contains(QStringLiteral("管道"))) << qPrintable(exported.err);
    struct stat info {};
    // lstat looks at the entry itself, to show that the refused export did not swap the pipe for a
    // file.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A pipe in the store folder is a value's file gone wrong: the default. A command that only
    // reads leaves it; the next program that writes the store replaces it by a regular file.
    const QString value = m_store + QStringLiteral("/Text47.cck");
    // The import above created this file, and mkfifo fails on a name that is taken.
    ASSERT_TRUE(QFile::remove(value));
    ASSERT_EQ(::mkfifo(QFile::encodeName(value).constData(), 0600), 0);
    const ProcessRun frames = ctl({QStringLiteral("frames"), QStringLiteral("6")}, 10000);
    ASSERT_TRUE(frames.finished) << "a pipe in the store hung the load";
    EXPECT_EQ(frames.exitCode, 0) << qPrintable(frames.err);
    ASSERT_EQ(::lstat(QFile::encodeName(value).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    SettingsStore writer(m_store);
    ASSERT_TRUE(writer.prepare());
    // The default passed here is empty, and the load also puts a regular file in the pipe's place,
    // as the next check shows.
    EXPECT_EQ(writer.load(QStringLiteral("Text47"), ValueKind::Text, QString()).value, QString());
    EXPECT_TRUE(QFileInfo(value).isFile());
    ProfileValues expected = m_old;
    // The export has to show the empty default for this key and the old value for all the others.
    expected.insert(QStringLiteral("Text47"), QString());
    EXPECT_EQ(storedValues(), expected) << "only the broken value changed, to its default";
}
