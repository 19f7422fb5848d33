// The command line against the simulated device over a pseudo-terminal: what the device receives,
// in which order and when, and what the user is told.
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

class SimulatorTest : public ::testing::Test
{
    QTemporaryDir m_folder; // first: everything below lies in it

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        // A few values away from their defaults, so the frames carry something to compare.
        store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
        store.save(QStringLiteral("Check2"), ValueKind::Check, QStringLiteral("1"));
        store.save(QStringLiteral("Text5"), ValueKind::Text, QStringLiteral("开灯"));
    }

    void TearDown() override
    {
        if (simulator.isRunning()) {
            EXPECT_TRUE(simulator.stop());
            EXPECT_EQ(simulator.process().exitCode(), 0);
            EXPECT_FALSE(QFile::exists(link)) << "the simulator leaves its link behind";
        }
    }

    void startSimulator(const QStringList &misbehaviour = {})
    {
        ASSERT_TRUE(simulator.start(misbehaviour)) << "the simulator did not come up";
    }

    ProcessRun ctl(QStringList arguments, bool withPort = true)
    {
        if (withPort)
            arguments << QStringLiteral("--port") << link;
        arguments << QStringLiteral("--store") << storeDir;
        const ProcessRun run = runProcess(testprograms::gsmalarmctl(), arguments);
        if (!run.finished)
            ADD_FAILURE() << "gsmalarmctl " << qPrintable(arguments.join(' ')) << " did not finish";
        return run;
    }

    // The frames gsmalarmctl frames prints for a page, one per line.
    QStringList expectedFrames(const QString &page)
    {
        const ProcessRun run = ctl({QStringLiteral("frames"), page, QStringLiteral("--show-passphrase")}, false);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::vector<ReceivedFrame> received()
    {
        bool opened = false;
        bool wellFormed = true;
        const std::vector<ReceivedFrame> frames = receivedFrames(readTextFile(simulator.logPath(), &opened), &wellFormed);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(wellFormed) << "a frame without its FRAME line";
        return frames;
    }

    QString link = m_folder.filePath(QStringLiteral("ttyGSM"));
    QString storeDir = m_folder.filePath(QStringLiteral("store"));
    SimulatorProcess simulator{testprograms::simulator(), link, m_folder.filePath(QStringLiteral("sim.log"))};
};

TEST_F(SimulatorTest, EveryPageReachesTheDeviceAsItsFramesSay)
{
    startSimulator();
    const QStringList pages = {"2", "3", "4", "5", "6", "7", "8", "9", "ring"};
    const ProcessRun run = ctl(QStringList{QStringLiteral("write")} + pages);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), pages.size());
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("写入成功"))) << qPrintable(line);

    QStringList expected;
    for (const QString &page : pages)
        expected << expectedFrames(page);
    QStringList sent;
    for (const ReceivedFrame &frame : received())
        sent << frame.hex;
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(expected.join(' ').contains(QStringLiteral("13 91 23 45 67 8F FF FF FF 00 FF")));
}

TEST_F(SimulatorTest, BatchWritesPagesTwoToSevenInOrderWithPausesBetween)
{
    startSimulator();
    const ProcessRun run = ctl({QStringLiteral("batch")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.count(QStringLiteral("写入成功")), 6);

    const std::vector<ReceivedFrame> frames = received();
    std::vector<int> codes;
    for (const ReceivedFrame &frame : frames)
        codes.push_back(frame.code);
    EXPECT_EQ(codes, (std::vector<int>{0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37}));
    // The 50 ms pauses between the pages stand in tests/transcripts/batch.txt.

    // The values are only read: the store holds what it held, and no default was written.
    SettingsStore store(storeDir);
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13912345678"));
    EXPECT_FALSE(QFile::exists(storeDir + QStringLiteral("/Text48.cck")));
}

// The polls' length (100 x 12 ms for page 2, 200 x 12 ms for page 9) stands in tests/transcripts.
TEST_F(SimulatorTest, SilentDeviceFailsAtItsFirstFrame)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("all")});
    struct Case { QString page; int framesSent; };
    // Page 2's second frame is skipped after an unanswered first; page 9 stops at its first.
    for (const Case &c : {Case{"2", 1}, Case{"9", 1}}) {
        SCOPED_TRACE(qPrintable(c.page));
        const std::size_t before = received().size();
        const ProcessRun run = ctl({QStringLiteral("write"), c.page});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.contains(QStringLiteral("无应答"))) << qPrintable(run.out);
        EXPECT_TRUE(run.err.contains(QStringLiteral("写入设置失败！")));
        EXPECT_EQ(received().size() - before, std::size_t(c.framesSent));
    }
}

TEST_F(SimulatorTest, QueryFindsTheDeviceThroughTheComMap)
{
    startSimulator();
    // Page 1 has COM2 chosen, and COM2 leads to the simulator.
    SettingsStore store(storeDir);
    store.save(QStringLiteral("Option30"), ValueKind::Option, QStringLiteral("False"));
    store.save(QStringLiteral("Option31"), ValueKind::Option, QStringLiteral("True"));
    const ProcessRun set = ctl({QStringLiteral("ports"), QStringLiteral("--set"), QStringLiteral("com2"), link}, false);
    EXPECT_EQ(set.exitCode, 0) << qPrintable(set.err);
    EXPECT_TRUE(set.out.contains(QStringLiteral("COM2 -> ") + link));

    const ProcessRun run = ctl({QStringLiteral("query")}, false);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, QStringLiteral("型号：GSM报警器\nIMEI：123456789055559999\n"));
}

TEST_F(SimulatorTest, PortTroubleEndsWithAMessage)
{
    startSimulator({QStringLiteral("--drop"), QStringLiteral("0x36")});
    // A value that cannot be sent: nothing reaches the device.
    SettingsStore(storeDir).save(QStringLiteral("Text27"), ValueKind::Text, QStringLiteral("139 1234"));
    const ProcessRun unpackable = ctl({QStringLiteral("write"), QStringLiteral("3")});
    EXPECT_EQ(unpackable.exitCode, 2);
    EXPECT_TRUE(unpackable.err.contains(QStringLiteral("Text27"))) << qPrintable(unpackable.err);
    EXPECT_TRUE(received().empty());

    // The line drops while the reply is awaited.
    const ProcessRun dropped = ctl({QStringLiteral("write"), QStringLiteral("6")});
    EXPECT_EQ(dropped.exitCode, 1);
    EXPECT_TRUE(dropped.err.contains(QStringLiteral("连接中断"))) << qPrintable(dropped.err);
    EXPECT_LT(dropped.elapsedMs, 5000);

    // The port is gone now.
    const ProcessRun missing = ctl({QStringLiteral("query")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("找不到串口"))) << qPrintable(missing.err);
    EXPECT_TRUE(missing.out.isEmpty());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
