// gsmalarmctl as a user runs it: real process, real store folder.
#include "processtestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

// Runs the gsmalarmctl binary, whose path is compiled in through GSMALARMCTL_PATH, and checks the
// frames it prints and the errors it reports. The tests start it through ctl, and those that need
// a store point --store at a temporary folder, either left absent or filled with a .cck file
// first. Bad usage and values that cannot be packed must end with exit code 2, port failures with
// 1.
ProcessRun ctl(const QStringList &arguments)
{
    return runProcess(QStringLiteral(GSMALARMCTL_PATH), arguments);
}

} // namespace

TEST(CliFrames, FreshStorePrintsTheDefaultFrameAndWritesNothing)
{
    QTemporaryDir dir;
    // Only the parent folder exists at this point, which is what lets the check after the first
    // run show that reading creates nothing.
    const QString store = dir.path() + QStringLiteral("/store");
    const ProcessRun run = ctl({QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), store});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 00 FF\n"));
    // A command that only reads makes no folder and writes no defaults.
    EXPECT_FALSE(QFile::exists(store));

    const ProcessRun identity = ctl({QStringLiteral("frames"), QStringLiteral("1"), QStringLiteral("--store"), store});
    EXPECT_EQ(identity.out, QStringLiteral("43 4F 4D 53 4D 53 41 31\n"));
}

// Page 7's passphrase is printed as a trace shows it, "**" a byte, unless asked for by name.
TEST(CliFrames, Page7HidesThePassphraseUnlessAskedToShowIt)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/InitialPassphrase.cck"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abcd\r\n");
    // The file must be closed before the program starts, since buffered text is not yet visible to
    // another process.
    file.close();
    const QStringList arguments = {QStringLiteral("frames"), QStringLiteral("7"), QStringLiteral("--store"), dir.path()};
    const ProcessRun hidden = ctl(arguments);
    const ProcessRun shown = ctl(arguments + QStringList{QStringLiteral("--show-passphrase")});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err.toStdString();
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList hiddenBytes = hidden.out.trimmed().split(QLatin1Char(' '));
    const QStringList shownBytes = shown.out.trimmed().split(QLatin1Char(' '));
    // These sizes guard the fixed indexes below. A shorter frame stops the test here instead of
    // reading past the end of a list.
    ASSERT_EQ(hiddenBytes.size(), 274);
    ASSERT_EQ(shownBytes.size(), 274);
    // Four characters at two bytes each give the eight entries from 265 to 272. For 'd' the pair
    // is 00 64.
    EXPECT_EQ(shownBytes.mid(265, 8).join(QLatin1Char(' ')), QStringLiteral("00 61 00 62 00 63 00 64"));
    EXPECT_EQ(hiddenBytes.mid(265, 8), QStringList(8, QStringLiteral("**")));
    // The 265 entries before the passphrase and the single one after it must match in both runs,
    // so only the passphrase is masked.
    EXPECT_EQ(hiddenBytes.mid(0, 265), shownBytes.mid(0, 265));
    EXPECT_EQ(hiddenBytes.at(273), shownBytes.at(273));
}

TEST(CliFrames, ValueThatCannotBePackedExitsWithTwo)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/Text47.cck"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("139-1234\r\n");
    file.close();
    const ProcessRun run = ctl({QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), dir.path()});
    EXPECT_EQ(run.exitCode, 2);
    // A refused value leaves standard output empty, so the error is not mixed with part of a
    // frame.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("Text47")) && run.err.contains(QStringLiteral("“-”"))) << run.err.toStdString();
}

TEST(CliFrames, BadUsage)
{
    // The list goes from a missing or unknown page and an option cut off before its value to an
    // unknown command and an empty command line. Each must also say something on standard error.
    for (const QStringList &arguments : {QStringList{QStringLiteral("frames")}, QStringList{QStringLiteral("frames"), QStringLiteral("10")},
                                         QStringList{QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store")},
                                         QStringList{QStringLiteral("nonsense")}, QStringList{}}) {
        const ProcessRun run = ctl(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}

// Port messages of the command line point to its own remedies, never to the window's page.
TEST(CliPortMessages, PointToPortOptionAndPortMap)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    struct Case
    {
        QStringList arguments;
        QString reason;
    };
    // Each case fails at a different point: the path is absent, the port is empty, or the device
    // is not a serial one. The first reason contains the temporary folder, so it is built at run
    // time with arg().
    const Case cases[] = {
        {{QStringLiteral("query"), QStringLiteral("--port"), dir.path() + QStringLiteral("/no-such-tty")},
         QStringLiteral("找不到串口 %1/no-such-tty。").arg(dir.path())},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port=")}, QStringLiteral("没有指定串口。")},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port"), QStringLiteral("/dev/null")},
         QStringLiteral("/dev/null 不是串口设备。")},
    };
    for (const Case &test : cases) {
        // The store is appended here so that the cases use the temporary folder. No --lang is
        // given, so the Chinese reasons depend on the environment that runProcess supplies by
        // default.
        const ProcessRun run = ctl(test.arguments + QStringList{QStringLiteral("--store"), store});
        const std::string shown = test.arguments.join(QLatin1Char(' ')).toStdString();
        // Exit code 1 keeps a port failure apart from bad usage, which gives 2, even for the empty
        // "--port=".
        EXPECT_EQ(run.exitCode, 1) << shown;
        EXPECT_TRUE(run.err.contains(test.reason)) << shown << ": " << run.err.toStdString();
        // Both remedies must appear in the same message: the option for this run and the command
        // that changes the port map.
        EXPECT_TRUE(run.err.contains(QStringLiteral("--port")) && run.err.contains(QStringLiteral("gsmalarmctl ports --set COMn")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("版本查询"))) << run.err.toStdString();
    }
}
