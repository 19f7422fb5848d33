#include "writetransaction.h"

#include "pages/pages.h"
#include "store/settingsstore.h"

namespace gsmalarm {

namespace {

QString lineLostMessage(const QString &portName)
{
    return QStringLiteral("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入本页设置。").arg(portName);
}

enum class ReplyWait { Answered, Unanswered, LineLost };

// Step 7: the count is read once, then up to pollLimit times it is tested, read again and slept
// on. The count read just before the last sleep is never tested.
ReplyWait waitForReply(SerialPort &port, Clock &clock, int replyBytes, std::chrono::milliseconds pollInterval,
                       int pollLimit, int *count)
{
    *count = port.inBufferCount();
    if (*count < 0)
        return ReplyWait::LineLost;
    int attempts = 0;
    for (;;) {
        if (*count >= replyBytes)
            return ReplyWait::Answered;
        *count = port.inBufferCount();
        if (*count < 0)
            return ReplyWait::LineLost;
        clock.sleep(pollInterval);
        ++attempts;
        if (attempts >= pollLimit)
            return ReplyWait::Unanswered;
    }
}

} // namespace

QString outcomeText(const WriteResult &result)
{
    switch (result.outcome) {
    case WriteOutcome::Answered:
        return QStringLiteral("写入成功");
    case WriteOutcome::Unanswered:
        return QStringLiteral("设备无应答");
    case WriteOutcome::PortError:
        return QStringLiteral("串口错误：") + result.message;
    case WriteOutcome::PackError:
        return QStringLiteral("未写入：") + result.message;
    }
    return {};
}

QString writeFailureTitle()
{
    return QStringLiteral("写入设置失败！");
}

QString failureMessageText(const QString &firstLine)
{
    const QStringList lines = {
        firstLine,
        QStringLiteral("1：GSM报警器未起动成功（LED0不亮）。"),
        QStringLiteral("2：GSM报警器与计算机的串口电缆未连接好。"),
        QStringLiteral("3：串口设置错误，请在“版本查询”中重新设置COM口。"),
    };
    // Line feed before carriage return, as the device's users have always seen it.
    return lines.join(QStringLiteral("\n\r"));
}

QString writeFailureText()
{
    return failureMessageText(QStringLiteral("设置写入失败。你可能存在以下之一的错误："));
}

WriteResult runWriteTransaction(const PageSpec &page, const ValueSet &values, const QString &portName,
                                SerialPort &port, Clock &clock, WriteFeedback &feedback, SettingsStore &store)
{
    WriteResult result;

    // 1. Disable the page's write button.
    feedback.setWriteButtonEnabled(false);

    // 2. Empty page 1's model and IMEI fields (the ring window leaves them).
    if (page.clearsIdentity)
        feedback.clearIdentity();

    // 3. The port chosen on page 1, already resolved to a device by the caller.
    port.setPortName(portName);

    // Every frame is packed before the port opens, so that a value that cannot be sent stops the
    // write before the device has seen any of it.
    std::vector<CommandFrame> frames;
    if (const PackResult error = packPage(page, values, &frames)) {
        result.outcome = WriteOutcome::PackError;
        result.message = error->message();
        feedback.showError(QStringLiteral("设置内容有误！"), result.message);
    } else {
        // 4. Open the port.
        PortOpenError openError = PortOpenError::None;
        QString detail;
        if (!port.open(&openError, &detail)) {
            result.outcome = WriteOutcome::PortError;
            result.message = portOpenErrorMessage(openError, portName, detail);
            feedback.showError(QStringLiteral("串口打开失败！"), result.message);
        } else {
            for (std::size_t index = 0; index < frames.size(); ++index) {
                const FrameSpec &layout = page.frames.at(index);

                // 5 and 6. Send the frame, built above into its own fresh array.
                if (!port.output(frames.at(index).bytes())) {
                    result.outcome = WriteOutcome::PortError;
                    break;
                }

                // 7. Wait for the reply.
                int count = 0;
                const ReplyWait wait = waitForReply(port, clock, layout.replyBytes, page.pollInterval, page.pollLimit, &count);
                if (wait == ReplyWait::LineLost) {
                    result.outcome = WriteOutcome::PortError;
                    break;
                }
                if (wait == ReplyWait::Unanswered) {
                    // 10. The failure message; the remaining frames are not sent.
                    result.outcome = WriteOutcome::Unanswered;
                    feedback.showFailure(writeFailureTitle(), writeFailureText());
                    break;
                }

                // 8. Take exactly the bytes counted; later ones stay until the port closes.
                port.input(count);
                ++result.framesAnswered;

                // 9. The progress window, after the replies the page names.
                if (layout.progress != ProgressAfterReply::None)
                    feedback.showProgress(layout.progress == ProgressAfterReply::ShowAndStart);
                for (int sleep = 0; sleep < layout.pauseSleeps; ++sleep)
                    clock.sleep(layout.pauseInterval);
            }
            if (result.outcome == WriteOutcome::PortError) {
                result.message = lineLostMessage(portName);
                feedback.showError(QStringLiteral("串口连接中断！"), result.message);
            }
        }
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

} // namespace gsmalarm
