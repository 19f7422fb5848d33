// gsmalarmctl as a user runs it: real process, real store folder.
#include "processtestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

ProcessRun ctl(const QStringList &arguments)
{
    return runProcess(QStringLiteral(GSMALARMCTL_PATH), arguments);
}

} // namespace

TEST(CliFrames, FreshStorePrintsTheDefaultFrameAndWritesNothing)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    const ProcessRun run = ctl({QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), store});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 00 FF\n"));
    // A command that only reads makes no folder and writes no defaults.
    EXPECT_FALSE(QFile::exists(store));

    const ProcessRun identity = ctl({QStringLiteral("frames"), QStringLiteral("1"), QStringLiteral("--store"), store});
    EXPECT_EQ(identity.out, QStringLiteral("43 4F 4D 53 4D 53 41 31\n"));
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
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("Text47")) && run.err.contains(QStringLiteral("“-”"))) << run.err.toStdString();
}

TEST(CliFrames, BadUsage)
{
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
    const Case cases[] = {
        {{QStringLiteral("query"), QStringLiteral("--port"), dir.path() + QStringLiteral("/no-such-tty")},
         QStringLiteral("找不到串口 %1/no-such-tty。").arg(dir.path())},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port=")}, QStringLiteral("没有指定串口。")},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port"), QStringLiteral("/dev/null")},
         QStringLiteral("/dev/null 不是串口设备。")},
    };
    for (const Case &test : cases) {
        const ProcessRun run = ctl(test.arguments + QStringList{QStringLiteral("--store"), store});
        const std::string shown = test.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, 1) << shown;
        EXPECT_TRUE(run.err.contains(test.reason)) << shown << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--port")) && run.err.contains(QStringLiteral("gsmalarmctl ports --set COMn")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("版本查询"))) << run.err.toStdString();
    }
}
