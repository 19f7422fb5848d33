/*
 * Asks the device on a serial port for its identity in two ways. probeIdentity waits briefly for a
 * whole reply and sorts the line into a LineState, with no feedback on the way. runIdentityQuery
 * steps an IdentityFeedback through a progress display, settles for a first byte plus a fixed
 * pause, and shows the bytes as digits without asking readIdentityReply for their shape. Both send
 * the same 8-byte frame and wait through waitForReply. runIdentityQuery closes the port on every
 * way out; probeIdentity leaves it open only for a device the caller asked to keep.
 */
#include "identityquery.h"

#include "frame/commandframe.h"
#include "link/replywait.h"
#include "link/writetransaction.h"

#include <QStringList>

namespace gsmalarm {

namespace {

constexpr std::chrono::milliseconds PollInterval{10};
// 100 polls of 10 ms give the device about a second to begin its answer.
constexpr int PollLimit = 100;
constexpr std::chrono::milliseconds ReplySettle{100};
constexpr std::chrono::milliseconds StepPause{30};
constexpr int HiddenTrailingBytes = 7;
// The production line's probe: quick enough to notice a device within a fraction of a second.
constexpr std::chrono::milliseconds ProbePollInterval{5};
// The wait has to cover both directions: at 9600 baud and ten bits a byte, the request takes about
// 8 ms and the 16-byte reply about 17 ms.
constexpr int ProbePollLimit = 24;
constexpr std::chrono::milliseconds ProbeQuietTime{10};

QString modelName()
{
    return QStringLiteral("GSM报警器");
}

} // namespace

QString identityFailureTitle()
{
    return QStringLiteral("读出版本失败！");
}

QString identityFailureText()
{
    return failureMessageText(QStringLiteral("读出版本失败。你可能存在以下之一的错误："));
}

QString identityDigits(const QByteArray &reply)
{
    QString digits;
    for (qsizetype j = 0; j < reply.size() - HiddenTrailingBytes; ++j)
        digits += QStringLiteral("%1").arg(quint8(reply.at(j)), 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

QString expectedImei()
{
    return QStringLiteral("123456789055559999");
}

IdentityReading readIdentityReply(const QByteArray &reply)
{
    IdentityReading reading;
    if (reply.startsWith(identityQueryFrame().bytes())) {
        reading.shape = IdentityShape::Echo;
        return reading;
    }
    // Past this test the first nine bytes exist, so the loop below needs no bounds check.
    if (reply.size() != IdentityReplyLength) {
        reading.shape = IdentityShape::WrongLength;
        return reading;
    }
    for (int i = 0; i < IdentityImeiBytes; ++i) {
        const auto byte = quint8(reply.at(i));
        // Each half byte must be one decimal digit: 0x39 passes, 0x3A fails on its low half.
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9) {
            reading.shape = IdentityShape::NotDigits;
            return reading;
        }
    }
    reading.shape = IdentityShape::Identity;
    reading.imei = identityDigits(reply);
    return reading;
}

IdentityProbe probeIdentity(const QString &portName, SerialPort &port, Clock &clock, const std::function<bool()> &giveUp,
                            bool keepOpenForDevice)
{
    IdentityProbe probe;
    port.setPortName(portName);
    PortOpenError error = PortOpenError::None;
    QString detail;
    if (!port.open(&error, &detail)) {
        probe.state = error == PortOpenError::NotFound ? LineState::NoPort : LineState::PortProblem;
        probe.message = portOpenErrorMessage(error, portName, detail);
        return probe;
    }
    int count = 0;
    // Starts as LineLost so that a failed send takes the same exit as a line lost while waiting.
    ReplyWait wait = ReplyWait::LineLost;
    if (port.output(identityQueryFrame().bytes()))
        wait = waitForReply(port, clock, IdentityReplyLength, ProbePollInterval, ProbePollLimit, &count, giveUp);
    if (wait == ReplyWait::LineLost) {
        // The line went while we asked: as good as no port, the device was pulled.
        port.close();
        probe.state = LineState::NoPort;
        return probe;
    }
    if (wait == ReplyWait::Answered)
        clock.sleep(ProbeQuietTime); // a device has said all; a chattering line goes on
    // Read after a timeout as well, so a reply of 5 bytes ends as NotADevice and not as Silent.
    const int waiting = port.inBufferCount();
    if (waiting > 0)
        probe.received = port.input(waiting);
    // The number is compared only after the shape has proved valid, because imei is empty for the
    // other shapes.
    if (probe.received.isEmpty())
        probe.state = LineState::Silent;
    else if (probe.reading = readIdentityReply(probe.received); probe.reading.shape != IdentityShape::Identity)
        probe.state = LineState::NotADevice;
    else if (probe.reading.imei != expectedImei())
        probe.state = LineState::WrongIdentity;
    else
        probe.state = LineState::Device;
    // With keepOpenForDevice the open port passes to the caller, who then has to close it.
    if (probe.state != LineState::Device || !keepOpenForDevice)
        port.close();
    return probe;
}

IdentityResult runIdentityQuery(const QString &portName, SerialPort &port, Clock &clock, IdentityFeedback &feedback)
{
    IdentityResult result;
    // Common exit for a line lost after the port was opened: it marks the result, shows the error,
    // and undoes what the query had set up.
    const auto lineLost = [&](bool progressOpen) {
        result.portError = true;
        result.message = QStringLiteral("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新查询。").arg(portName);
        feedback.showError(QStringLiteral("串口连接中断！"), result.message);
        if (progressOpen)
            feedback.closeProgress();
        feedback.setQueryButtonEnabled(true);
        port.close();
        return result;
    };

    // 1. Disable the button; the model and IMEI fields keep what they show until a reply comes.
    feedback.setQueryButtonEnabled(false);

    // 2. Open the port chosen on page 1.
    port.setPortName(portName);
    PortOpenError openError = PortOpenError::None;
    QString detail;
    // The cause goes into the result as well as to showError, since a feedback class may leave
    // that method empty.
    if (!port.open(&openError, &detail)) {
        result.portError = true;
        result.openError = openError;
        result.openDetail = detail;
        result.message = portOpenErrorMessage(openError, portName, detail);
        feedback.showError(QStringLiteral("串口打开失败！"), result.message);
        feedback.setQueryButtonEnabled(true);
        port.close();
        return result;
    }

    // 3. The progress window, stepped by hand.
    feedback.openProgress();
    feedback.setProgressValue(1);

    // 4. The request.
    if (!port.output(identityQueryFrame().bytes()))
        return lineLost(true);
    feedback.setProgressValue(2);

    // 5. Wait for the first reply byte, as a write waits.
    int count = 0;
    // One byte is enough here; ReplySettle then leaves time for the rest.
    const ReplyWait wait = waitForReply(port, clock, 1, PollInterval, PollLimit, &count);
    if (wait == ReplyWait::LineLost)
        return lineLost(true);
    const bool answered = wait == ReplyWait::Answered;

    if (answered) {
        // 6. Let the rest of the reply arrive.
        feedback.setProgressValue(3);
        // At 9600 baud 100 ms carries about 96 bytes, far more than a 16-byte reply needs. Bytes
        // arriving later are not read.
        clock.sleep(ReplySettle);
        // 7. Read what has come by now.
        const int waiting = port.inBufferCount();
        // A negative count means a lost line, unlike 0, which only means that nothing is waiting.
        if (waiting < 0)
            return lineLost(true);
        const QByteArray reply = port.input(waiting);
        result.reply = reply;
        // 8. Every byte but the last seven, as hexadecimal digits.
        result.imei = identityDigits(reply);
        feedback.setImei(result.imei);
        // 9 and 10.
        feedback.setProgressValue(4);
        result.model = modelName();
        feedback.setModel(result.model);
        // 11.
        for (int value = 5; value <= 12; ++value) {
            feedback.setProgressValue(value);
            clock.sleep(StepPause);
        }
        feedback.setProgressValue(13);
        // Set for whatever bytes came, so a caller that must know whether they form an identity
        // has to pass reply to readIdentityReply.
        result.answered = true;
    } else {
        // 12. The progress window stays behind the message at 2.
        feedback.showFailure(identityFailureTitle(), identityFailureText());
    }

    // 13 to 15.
    feedback.closeProgress();
    // Both outcomes meet here. A silent device leaves answered and portError false, which tells it
    // apart from a lost line.
    feedback.setQueryButtonEnabled(true);
    port.close();
    return result;
}

} // namespace gsmalarm
