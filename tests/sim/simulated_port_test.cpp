// The simulated device behind the port interface: what comes back through it on the real clock,
// its open failures and vanishing line, and the link's own probe run against it.
#include "sim/simulatedport.h"

#include "frame/commandframe.h"
#include "exchange/identityquery.h"
#include "pages/pages.h"
#include "sim/devicereplies.h"

#include <gtest/gtest.h>

#include <thread>


using namespace gsmalarm;
using namespace gsmalarm::sim;
using namespace std::chrono_literals;

namespace {

const QString Name = QStringLiteral("sim0");

Options optionsFrom(const QStringList &arguments)
{
    Options options;
    EXPECT_FALSE(parseOptions(arguments, &options).has_value()) << qPrintable(arguments.join(' '));
    return options;
}

QByteArray page6Frame()
{
    std::vector<CommandFrame> frames;
    EXPECT_FALSE(packPage(smsDataTransferPage(), ValueSet::defaults(smsDataTransferPage().settings), &frames).has_value());
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? QByteArray() : frames.front().bytes();
}

void openPort(SimulatedPort &port)
{
    port.setPortName(Name);
    PortOpenError error = PortOpenError::None;
    QString detail;
    ASSERT_TRUE(port.open(&error, &detail));
}

// Waits on the port as an exchange does until wanted bytes wait, the line is gone or the limit
// passes; then takes all there is. The limit is an upper bound: the wait wakes as bytes come.
QByteArray awaitReply(SimulatedPort &port, int wanted, std::chrono::milliseconds limit)
{
    const auto end = SimClock::now() + limit;
    for (auto now = SimClock::now(); now < end; now = SimClock::now()) {
        const int count = port.inBufferCount();
        if (count < 0 || count >= wanted)
            break;
        port.waitForInput(std::chrono::ceil<std::chrono::milliseconds>(end - now));
    }
    return port.input(std::max(port.inBufferCount(), 0));
}

TEST(SimulatedPort, AnswersAsTheOptionsSay)
{
    const QByteArray identity = identityQueryFrame().bytes();
    const QByteArray page6 = page6Frame();
    struct Case
    {
        const char *name;
        QStringList arguments;
        QByteArray frame;
        QByteArray reply;
        std::chrono::milliseconds notBefore;
    };
    const std::vector<Case> cases = {
        {"identity query", {}, identity, identityReply(), 0ms},
        {"page 6", {}, page6, QByteArray(1, char(CommandCode::SmsDataTransfer)), 0ms},
        {"page 6, silent on its code", {"--silent", "0x36"}, page6, {}, 0ms},
        {"page 6, late", {"--late", "0x36:40"}, page6, QByteArray(1, char(CommandCode::SmsDataTransfer)), 40ms},
        // 8 bytes there and 16 back at 1.04 ms a byte.
        {"identity query at line pace", {"--pace"}, identity, identityReply(), 24ms},
        {"another identity", {"--identity", "0102"}, identity, QByteArray::fromHex("0102"), 0ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedPort port(optionsFrom(c.arguments));
        openPort(port);
        const auto start = SimClock::now();
        ASSERT_TRUE(port.output(c.frame));
        const int wanted = std::max<int>(int(c.reply.size()), 1);
        const QByteArray reply = awaitReply(port, wanted, c.reply.isEmpty() ? 150ms : 2000ms);
        EXPECT_GE(SimClock::now() - start, c.notBefore);
        EXPECT_EQ(reply.toHex(), c.reply.toHex());
        EXPECT_EQ(port.framesReceived(), QList<QByteArray>{c.frame});
    }
    EXPECT_EQ(identityReply().size(), IdentityReplyLength);
}

TEST(SimulatedPort, InputTakesAtMostWhatIsAskedAndCloseDropsTheRest)
{
    SimulatedPort port;
    openPort(port);
    ASSERT_TRUE(port.output(identityQueryFrame().bytes()));
    ASSERT_TRUE(port.waitForInput(10s));
    EXPECT_EQ(port.inBufferCount(), IdentityReplyLength) << "the reply comes whole";
    EXPECT_EQ(port.input(10), identityReply().left(10));
    EXPECT_EQ(port.inBufferCount(), IdentityReplyLength - 10);
    port.close();
    openPort(port);
    EXPECT_EQ(port.inBufferCount(), 0);

    // A reply that falls due while the port is closed is lost, not kept for the next session. The
    // device runs on the real clock: the port stays closed until that moment has passed.
    SimulatedPort late(optionsFrom({"--late", "0x31:20"}));
    openPort(late);
    ASSERT_TRUE(late.output(identityQueryFrame().bytes()));
    const SimClock::time_point due = SimClock::now() + 20ms;
    late.close();
    std::this_thread::sleep_until(due);
    openPort(late);
    EXPECT_EQ(awaitReply(late, 1, 40ms), QByteArray());
    EXPECT_EQ(late.calls(), (QStringList{"open sim0", "close", "open sim0"}));
}

TEST(SimulatedPort, OpenFailuresAndALineThatGoes)
{
    PortOpenError error = PortOpenError::None;
    QString detail;
    SimulatedPort port;
    EXPECT_FALSE(port.open(&error, &detail));
    EXPECT_EQ(error, PortOpenError::NotFound) << "no name";

    port.setPortName(Name);
    port.setOpenError(PortOpenError::Busy, QStringLiteral("minicom（进程 42）"));
    EXPECT_FALSE(port.open(&error, &detail));
    EXPECT_EQ(error, PortOpenError::Busy);
    EXPECT_EQ(detail, QStringLiteral("minicom（进程 42）"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.inBufferCount(), -1);
    EXPECT_FALSE(port.output(identityQueryFrame().bytes()));

    port.setOpenError(PortOpenError::None);
    openPort(port);
    // What comes before the moment the line goes is read; the wait after it wakes at the going.
    port.vanishAt(SimClock::now() + 1s);
    EXPECT_TRUE(port.output(identityQueryFrame().bytes()));
    EXPECT_EQ(awaitReply(port, IdentityReplyLength, 1s), identityReply());
    EXPECT_TRUE(port.waitForInput(10s));
    EXPECT_EQ(port.inBufferCount(), -1);
    EXPECT_FALSE(port.output(identityQueryFrame().bytes()));
    port.close();
    EXPECT_FALSE(port.open(&error, &detail));
    EXPECT_EQ(error, PortOpenError::NotFound) << "a pulled adapter";
    EXPECT_EQ(port.calls(), (QStringList{"open failed", "open sim0 failed", "open sim0", "close", "open sim0 failed"}));

    // The device hangs up on a frame: the frame left, the line is gone after it.
    for (const QStringList &arguments : {QStringList{"--drop", "0x36"}, QStringList{"--drop", "0x36", "--pace"}}) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        SimulatedPort dropping(optionsFrom(arguments));
        openPort(dropping);
        EXPECT_TRUE(dropping.output(page6Frame()));
        EXPECT_EQ(awaitReply(dropping, 1, 100ms), QByteArray());
        EXPECT_EQ(dropping.inBufferCount(), -1);
        EXPECT_TRUE(dropping.transcript().join('\n').contains(QLatin1String("DROP line hung up")));
    }
}

TEST(SimulatedPort, TheProbeSeesWhatIsOnTheLine)
{
    const struct
    {
        QStringList arguments;
        IdentityVerdict verdict;
    } cases[] = {
        {{}, IdentityVerdict::Correct},
        {{"--pace"}, IdentityVerdict::Correct},
        {{"--imei", "860000000000000011"}, IdentityVerdict::OtherNumber},
        {{"--echo"}, IdentityVerdict::Echo},
        {{"--silent", "all"}, IdentityVerdict::NoAnswer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        SimulatedPort port(optionsFrom(c.arguments));
        SystemClock clock;
        SilentSink quiet;
        ExchangeContext context{port, clock, quiet, Name};
        const IdentityProbe probe = probeIdentity(context);
        EXPECT_EQ(probe.verdict, c.verdict);
        EXPECT_EQ(port.calls(), (QStringList{"open sim0", "close"}));
        if (!c.arguments.contains(QLatin1String("--echo"))) {
            EXPECT_EQ(port.framesReceived(), QList<QByteArray>{identityQueryFrame().bytes()});
        }
    }
}

} // namespace
