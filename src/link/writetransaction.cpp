#include "writetransaction.h"

#include "link/replywait.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

namespace gsmalarm {

namespace {

QString lineLostMessage(const QString &portName)
{
    return QStringLiteral("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入本页设置。").arg(portName);
}

} // namespace

QString outcomeText(const WriteResult &result)
{
    switch (result.outcome) {
    case WriteOutcome::Answered:
        return QStringLiteral("写入成功，设备已应答。");
    case WriteOutcome::Unanswered:
        return QStringLiteral("写入失败：第%1帧（共%2帧）设备无应答。").arg(result.framesAnswered + 1).arg(result.framesTotal);
    case WriteOutcome::PortError:
        return QStringLiteral("写入失败：串口错误。");
    case WriteOutcome::PackError:
        return QStringLiteral("未写入：设置内容有误，没有发送任何数据。");
    case WriteOutcome::NotSent:
        return QStringLiteral("未写入：已停止。");
    }
    return {};
}

QString outcomeToken(WriteOutcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Answered:
        return QStringLiteral("ok");
    case WriteOutcome::Unanswered:
        return QStringLiteral("no-reply");
    case WriteOutcome::PortError:
        return QStringLiteral("port-error");
    case WriteOutcome::PackError:
        return QStringLiteral("pack-error");
    case WriteOutcome::NotSent:
        return QStringLiteral("not-sent");
    }
    return {};
}

QString writeFailureTitle()
{
    return QStringLiteral("写入设置失败！");
}

// The third reason of a failure message: the window's own text, or the command line's remedy.
QString currentPortAdviceLine()
{
    if (portAdvice() == PortAdvice::Window)
        return QStringLiteral("3：串口设置错误，请在“版本查询”中重新设置COM口。");
    return QStringLiteral("3：串口设置错误，请%1。").arg(choosePortAdvice());
}

QString failureMessageText(const QString &firstLine)
{
    const QStringList lines = {
        firstLine,
        QStringLiteral("1：GSM报警器未起动成功（LED0不亮）。"),
        QStringLiteral("2：GSM报警器与计算机的串口电缆未连接好。"),
        currentPortAdviceLine(),
    };
    // Line feed before carriage return, as the device's users have always seen it.
    return lines.join(QStringLiteral("\n\r"));
}

QString writeFailureText()
{
    return failureMessageText(QStringLiteral("设置写入失败。你可能存在以下之一的错误："));
}

namespace {

// Steps 4 to 10 for frames already packed: open the port, send each frame and wait for its reply
// as the page says, show progress or the failure message. The port is left for the caller to close.
void sendFrames(const PageSpec &page, const std::vector<CommandFrame> &frames, const QString &portName, SerialPort &port,
                Clock &clock, WriteFeedback &feedback, WriteResult *result)
{
    // 4. Open the port.
    PortOpenError openError = PortOpenError::None;
    QString detail;
    if (!port.open(&openError, &detail)) {
        result->outcome = WriteOutcome::PortError;
        result->message = portOpenErrorMessage(openError, portName, detail);
        feedback.showError(QStringLiteral("串口打开失败！"), result->message);
        return;
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const FrameSpec &layout = page.frames.at(index);

        // 5 and 6. Send the frame, built into its own fresh array.
        if (!port.output(frames.at(index).bytes())) {
            result->outcome = WriteOutcome::PortError;
            break;
        }
        ++result->framesSent;

        // 7. Wait for the reply.
        int count = 0;
        const ReplyWait wait = waitForReply(port, clock, layout.replyBytes, page.pollInterval, page.pollLimit, &count);
        if (wait == ReplyWait::LineLost) {
            result->outcome = WriteOutcome::PortError;
            break;
        }
        if (wait == ReplyWait::Unanswered) {
            // 10. The failure message; the remaining frames are not sent.
            result->outcome = WriteOutcome::Unanswered;
            feedback.showFailure(writeFailureTitle(), writeFailureText());
            break;
        }

        // 8. Take exactly the bytes counted; later ones stay until the port closes.
        port.input(count);
        ++result->framesAnswered;

        // 9. The progress window, after the replies the page names.
        if (layout.progress != ProgressAfterReply::None)
            feedback.showProgress(layout.progress == ProgressAfterReply::ShowAndStart);
        for (int sleep = 0; sleep < layout.pauseSleeps; ++sleep)
            clock.sleep(layout.pauseInterval);
    }
    if (result->outcome == WriteOutcome::PortError) {
        result->message = lineLostMessage(portName);
        feedback.showError(QStringLiteral("串口连接中断！"), result->message);
    }
}

// Steps 1 to 3.
void beginWrite(const PageSpec &page, const QString &portName, SerialPort &port, WriteFeedback &feedback)
{
    // 1. Disable the page's write button.
    feedback.setWriteButtonEnabled(false);
    // 2. Empty page 1's model and IMEI fields (the ring window leaves them).
    if (page.clearsIdentity)
        feedback.clearIdentity();
    // 3. The port chosen on page 1, already resolved to a device by the caller.
    port.setPortName(portName);
}

} // namespace

WriteResult runWriteTransaction(const PageSpec &page, const ValueSet &values, const QString &portName,
                                SerialPort &port, Clock &clock, WriteFeedback &feedback, SettingsStore &store)
{
    WriteResult result;
    result.framesTotal = int(page.frames.size());
    beginWrite(page, portName, port, feedback);

    // Every frame is packed before the port opens, so that a value that cannot be sent stops the
    // write before the device has seen any of it.
    std::vector<CommandFrame> frames;
    if (const PackResult error = packPage(page, values, &frames)) {
        result.outcome = WriteOutcome::PackError;
        result.message = error->message();
        feedback.showError(QStringLiteral("设置内容有误！"), result.message);
    } else {
        sendFrames(page, frames, portName, port, clock, feedback, &result);
    }

    // 11. Enable the write button again.
    feedback.setWriteButtonEnabled(true);
    // 12. Save the page's values, whether or not the device answered.
    store.clearFailure();
    result.saved = savePageValues(store, page, values);
    if (!result.saved)
        result.saveProblem = saveFailureMessage(store, page);
    // 13. Close the port.
    port.close();
    return result;
}

WriteResult writePackedFrames(const PageSpec &page, const std::vector<CommandFrame> &frames, const QString &portName,
                              SerialPort &port, Clock &clock, WriteFeedback &feedback)
{
    WriteResult result;
    result.framesTotal = int(page.frames.size());
    beginWrite(page, portName, port, feedback);
    sendFrames(page, frames, portName, port, clock, feedback, &result);
    feedback.setWriteButtonEnabled(true);
    port.close();
    return result;
}

} // namespace gsmalarm
