// The same cases through the three front ends: the window's batch button (on the simulated device in
// this process), `gsmalarmctl batch` and `gsmalarmctl station` (on the simulated device behind a pty).
// Each must send the same frames, stop at the same page, show the same message boxes and name every
// page's outcome in the same words.
#include "app/mainwindow.h"
#include "exchange/messages.h"
#include "guitestsupport.h"
#include "pages/pages.h"
#include "sim/simoptions.h"
#include "sim/simulatedport.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace gsmalarm {
namespace {

struct FrontEndCase
{
    const char *name;
    QStringList device;     // the simulator's misbehaviour
    bool portMissing;       // no port at all (the station, which waits for a device, is left out)
    QStringList outcomes;   // pages 2 to 7
    QStringList boxes;      // the message boxes' titles, in order
    QList<int> codesHeard;  // the frames' codes the device received
};

// ctest lists a case by its name, not its bytes.
void PrintTo(const FrontEndCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString ok = QStringLiteral("写入成功，设备已应答。");
const QString portError = QStringLiteral("写入失败：串口错误。");
const QString notSent = QStringLiteral("未写入：串口出错，已停止。");

const FrontEndCase cases[] = {
    {"answers", {}, false, {ok, ok, ok, ok, ok, ok}, {}, {0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37}},
    {"silent on page 4",
     {QStringLiteral("--silent"), QStringLiteral("0x34")},
     false,
     {ok, ok, QStringLiteral("写入失败：第1帧（共1帧）设备无应答。"), ok, ok, ok},
     {QStringLiteral("写入设置失败！")},
     {0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37}},
    {"line lost on page 5",
     {QStringLiteral("--drop"), QStringLiteral("0x35")},
     false,
     {ok, ok, ok, portError, notSent, notSent},
     {QStringLiteral("串口连接中断！")},
     {0x32, 0x42, 0x33, 0x34, 0x35}},
    {"no such port", {}, true, {portError, notSent, notSent, notSent, notSent, notSent}, {QStringLiteral("串口打开失败！")}, {}},
};

// What one front end did with a case.
struct Seen
{
    QStringList outcomes;
    QStringList boxes;
    QList<int> codesHeard;
};

QStringList expectedLines(const QStringList &outcomes)
{
    QStringList lines;
    const std::vector<const PageSpec *> pages = batchPages();
    for (std::size_t i = 0; i < pages.size(); ++i)
        lines << pageDisplayName(*pages[i]) + QStringLiteral("：") + outcomes.value(qsizetype(i));
    return lines;
}

// "第2页 短信遥控设置：写入成功，设备已应答。" lines of a program's output, in order.
QStringList pageLines(const QString &out)
{
    QStringList lines;
    static const QRegularExpression pageLine(QStringLiteral("^\\s*(第[2-7]页 .*：.*)$"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = pageLine.match(line); match.hasMatch())
            lines << match.captured(1);
    }
    return lines;
}

QStringList boxTitles(const QString &err)
{
    QStringList titles;
    static const QRegularExpression title(QStringLiteral("^【(.*)】$"));
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = title.match(line); match.hasMatch())
            titles << match.captured(1);
    }
    return titles;
}

QList<int> codesIn(const QString &log)
{
    QList<int> codes;
    for (const ReceivedFrame &frame : receivedFrames(log)) {
        if (frame.code != 0x31) // the station's identity requests
            codes << frame.code;
    }
    return codes;
}

class FrontEndsTest : public WindowFixture<::testing::TestWithParam<FrontEndCase>>
{
protected:
    Seen throughTheWindow(const FrontEndCase &c)
    {
        sim::Options options;
        EXPECT_FALSE(sim::parseOptions(c.device, &options).has_value());
        auto device = std::make_shared<sim::SimulatedPort>(options);
        if (c.portMissing)
            device->setOpenError(PortOpenError::NotFound);
        pointCom1At(QStringLiteral("/dev/gsmalarm-simulated"));
        MainWindow &form1 = open();
        form1.setPortFactory([device] { return std::make_unique<ForwardingPort>(*device); });
        MessageCatcher messages;
        auto *batch = form1.panel(1)->findChild<QAbstractButton *>(QStringLiteral("Command9"));
        EXPECT_NE(batch, nullptr);
        if (!batch)
            return {};
        batch->click();
        EXPECT_TRUE(waitUntil([&] { return !form1.isExchangeRunning(); }, 20000));
        Seen seen;
        seen.outcomes = form1.resultDetails();
        seen.boxes = messages.titles();
        for (const QByteArray &frame : device->framesReceived())
            seen.codesHeard << quint8(frame.at(7));
        window.reset();
        return seen;
    }

    // `gsmalarmctl batch` or `gsmalarmctl station --count 1` against the simulator on a pty.
    Seen throughTheCommandLine(const FrontEndCase &c, const QStringList &command)
    {
        Seen seen;
        QString port = path(QStringLiteral("ttyMissing"));
        if (!c.portMissing) {
            QFile::remove(simulator.logPath());
            EXPECT_TRUE(simulator.start(c.device));
            port = link;
        }
        const ProcessRun run = runProcess(testprograms::gsmalarmctl(),
                                          command + QStringList{QStringLiteral("--port"), port, QStringLiteral("--store"), storeDir},
                                          30000);
        EXPECT_TRUE(run.finished) << qPrintable(command.join(' '));
        seen.outcomes = pageLines(run.out);
        seen.boxes = boxTitles(run.err);
        if (!c.portMissing) {
            simulator.stop();
            seen.codesHeard = codesIn(simulator.log());
        }
        return seen;
    }
};

TEST_P(FrontEndsTest, SendTheSameFramesStopAtTheSamePageAndSayTheSame)
{
    const FrontEndCase &c = GetParam();
    const QStringList lines = expectedLines(c.outcomes);

    const Seen window = throughTheWindow(c);
    EXPECT_EQ(window.outcomes, lines);
    EXPECT_EQ(window.boxes, c.boxes);
    EXPECT_EQ(window.codesHeard, c.codesHeard);

    const Seen batch = throughTheCommandLine(c, {QStringLiteral("batch")});
    EXPECT_EQ(batch.outcomes, lines);
    EXPECT_EQ(batch.boxes, c.boxes);
    EXPECT_EQ(batch.codesHeard, c.codesHeard);

    if (c.portMissing)
        return; // a station without a port waits for a device: nothing to compare
    const Seen station = throughTheCommandLine(c, {QStringLiteral("station"), QStringLiteral("--count"), QStringLiteral("1")});
    EXPECT_EQ(station.outcomes, lines);
    EXPECT_TRUE(station.boxes.isEmpty()) << qPrintable(station.boxes.join(' ')); // one line a page instead
    EXPECT_EQ(station.codesHeard, c.codesHeard);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontEndsTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<FrontEndCase> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

} // namespace
} // namespace gsmalarm

int main(int argc, char **argv)
{
    return gsmalarm::runWindowTests(argc, argv);
}
