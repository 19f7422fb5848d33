#include "exchange/identityquery.h"

#include "exchange/messages.h"
#include "frame/commandframe.h"
#include "port/replywait.h"

namespace gsmalarm {

namespace {

using namespace std::chrono_literals;

// Page 1's query waits for the first byte as a write waits, then lets the rest of the reply come.
constexpr auto PollInterval = 10ms;
constexpr int PollLimit = 100;
constexpr auto ReplySettle = 100ms;
constexpr auto StepPause = 30ms;
// The production line's probe: quick enough to notice a device within a fraction of a second.
constexpr auto ProbePollInterval = 5ms;
constexpr int ProbePollLimit = 24;
constexpr auto ProbeQuietTime = 10ms;

} // namespace

IdentityResult queryIdentity(ExchangeContext &context)
{
    SerialPort &port = context.port;
    EventSink &events = context.events;
    IdentityResult result;
    result.port = context.portName;
    const auto finish = [&] {
        port.close();
        events.report(event::IdentityDone{result});
        return result;
    };
    const auto lineLost = [&] {
        result.verdict = IdentityVerdict::PortFailure;
        events.report(event::LineLost{nullptr, context.portName});
        return finish();
    };

    // The model and IMEI fields keep what they show until a reply comes.
    port.setPortName(context.portName);
    PortOpenError openError = PortOpenError::None;
    QString detail;
    if (!port.open(&openError, &detail)) {
        result.verdict = IdentityVerdict::PortFailure;
        result.openError = openError;
        result.openDetail = detail;
        events.report(event::PortFailed{nullptr, context.portName, openError, detail});
        return finish();
    }

    events.report(event::IdentityStep{1});
    if (!port.output(identityQueryFrame().bytes()))
        return lineLost();
    events.report(event::FrameSent{nullptr, 0, 1});
    events.report(event::IdentityStep{2});

    int count = 0;
    const ReplyWait wait = waitForReply(port, context.clock, 1, PollInterval, PollLimit, &count);
    if (wait == ReplyWait::LineLost)
        return lineLost();
    if (wait == ReplyWait::Unanswered) {
        // The progress window stays behind the message at 2.
        result.verdict = IdentityVerdict::NoAnswer;
        events.report(event::FrameUnanswered{nullptr, 0, 1});
        return finish();
    }

    events.report(event::IdentityStep{3});
    context.clock.sleep(ReplySettle);
    // What has come by now is the reply.
    const int waiting = port.inBufferCount();
    if (waiting < 0)
        return lineLost();
    result.reply = port.input(waiting);
    // The IMEI field shows every byte but the last seven, whatever they are; the verdict says
    // whether it is the device.
    result.imei = identityDigits(result.reply);
    result.model = identityModelName();
    result.verdict = identityVerdict(result.reply);
    events.report(event::FrameAnswered{nullptr, 0, 1});
    events.report(event::IdentityStep{4});
    for (int value = 5; value <= 12; ++value) {
        events.report(event::IdentityStep{value});
        context.clock.sleep(StepPause);
    }
    events.report(event::IdentityStep{13});
    return finish();
}

IdentityProbe probeIdentity(ExchangeContext &context, bool keepOpenForDevice)
{
    SerialPort &port = context.port;
    IdentityProbe probe;
    port.setPortName(context.portName);
    if (!port.open(&probe.openError, &probe.openDetail)) {
        probe.state = probe.openError == PortOpenError::NotFound ? LineState::NoPort : LineState::PortProblem;
        return probe;
    }
    int count = 0;
    ReplyWait wait = ReplyWait::LineLost;
    if (port.output(identityQueryFrame().bytes()))
        wait = waitForReply(port, context.clock, IdentityReplyLength, ProbePollInterval, ProbePollLimit, &count,
                            context.stopRequested);
    if (wait == ReplyWait::LineLost) {
        // The line went while we asked: as good as no port, the device was pulled.
        port.close();
        probe.state = LineState::NoPort;
        return probe;
    }
    if (wait == ReplyWait::Answered)
        context.clock.sleep(ProbeQuietTime); // a device has said all; a chattering line goes on
    const int waiting = port.inBufferCount();
    if (waiting > 0)
        probe.received = port.input(waiting);
    probe.verdict = identityVerdict(probe.received);
    probe.state = probe.received.isEmpty() ? LineState::Silent : LineState::Answered;
    if (probe.verdict == IdentityVerdict::OtherNumber)
        probe.imei = identityDigits(probe.received);
    if (probe.verdict == IdentityVerdict::Correct)
        probe.imei = expectedImei();
    if (!probe.isDevice() || !keepOpenForDevice)
        port.close();
    return probe;
}

} // namespace gsmalarm
