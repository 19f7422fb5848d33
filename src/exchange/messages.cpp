/*
 * Turns results of port opening, page writes, identity queries and station records into the texts
 * that users see and logs keep. The functions keep no state: each picks a sentence by enum value
 * and fills in its details. Port advice is worded once and spliced into the longer messages, so a
 * caller's PortAdvice travels down through them. An identity verdict that is a port failure is
 * handed to the port messages, and a station's summary is built from the short outcome words.
 */
#include "exchange/messages.h"
#include "text/text.h"

#include "frame/identityreply.h"


namespace gsmalarm {

// The result is spliced in after "请" or "并" and before the caller's own punctuation, so both
// wordings must stay bare clauses that read well in mid-sentence.
QString choosePortAdvice(PortAdvice advice)
{
    if (advice == PortAdvice::CommandLine)
        return Text::tr("用 --port 指定正确的串口（COM1-COM6 或设备路径，例如 /dev/ttyUSB0），"
                              "或用 gsmalarmctl ports --set COMn 设备路径 修改COM口对应的设备");
    return Text::tr("在“版本查询”页选择正确的COM口");
}

// detail: for Busy the program that holds the port, for PermissionDenied the group that may use
// the device (both as the real port's classification gives them, empty when unknown); for Other
// the system's error text.
QString portOpenErrorMessage(PortOpenError error, const QString &portName, const QString &detail, PortAdvice advice)
{
    switch (error) {
    case PortOpenError::None:
        return {};
    case PortOpenError::NotFound:
        // A blank name, spaces included, would leave a hole in the sentence below, so it gets a
        // text that names no port.
        if (portName.trimmed().isEmpty())
            return Text::tr("没有指定串口。请%1。").arg(choosePortAdvice(advice));
        // Both values go in through one arg() call, so a "%2" inside a port name is kept as text
        // and not taken for the next marker.
        return Text::tr("找不到串口 %1。请检查串口电缆（或USB转串口线）是否已插好，并%2。")
            .arg(portName, choosePortAdvice(advice));
    case PortOpenError::Busy:
        if (!detail.isEmpty()) {
            QString message = Text::tr("串口 %1 正被其他程序 %2占用。请关闭该程序后再试。").arg(portName, detail);
            // Only the start is compared, so the extra hint still appears when more text follows
            // the program's name.
            if (detail.startsWith(QLatin1String("ModemManager")))
                message += Text::tr("ModemManager 会自动探测GSM设备，可执行 sudo systemctl stop ModemManager 后再试。");
            return message;
        }
        // With no holder known, the text lists the likely kinds of program instead, and carries
        // the ModemManager command itself.
        return Text::tr("串口 %1 正被其他程序占用（例如串口调试终端、另一个设置程序，或会自动探测GSM设备的 "
                              "ModemManager）。请关闭占用该串口的程序后再试；若是 ModemManager，可执行 "
                              "sudo systemctl stop ModemManager 。")
            .arg(portName);
    case PortOpenError::PermissionDenied:
#ifdef Q_OS_WIN
        return Text::tr("没有权限打开串口 %1。请检查该串口是否被禁用，或以管理员身份运行本程序。").arg(portName);
#else
        // Here detail is a group name that goes straight into the command to run. Without one, the
        // text below assumes dialout and tells the user how to check the device's real group.
        if (!detail.isEmpty()) {
            return Text::tr("没有权限打开串口 %1。请把当前用户加入 %2 组：在终端执行 "
                                  "sudo usermod -aG %2 $USER ，然后注销并重新登录。")
                .arg(portName, detail);
        }
        return Text::tr("没有权限打开串口 %1。请把当前用户加入 dialout 组：在终端执行 "
                              "sudo usermod -aG dialout $USER ，然后注销并重新登录。"
                              "（有的发行版用别的组，如 Arch Linux 用 uucp 组：以 ls -lL %1 显示的组为准。）")
            .arg(portName);
#endif
    case PortOpenError::NotASerialPort:
        return Text::tr("%1 不是串口设备。请%2。").arg(portName, choosePortAdvice(advice));
    case PortOpenError::Other:
        // Leaves the switch for the general text below, which a value outside the enum reaches
        // too.
        break;
    }
    // An empty detail would otherwise show as an empty pair of brackets.
    if (detail.isEmpty())
        return Text::tr("无法打开串口 %1。请检查串口电缆和COM口设置后再试。").arg(portName);
    return Text::tr("无法打开串口 %1（%2）。请检查串口电缆和COM口设置后再试。").arg(portName, detail);
}


QString lineLostMessage(const QString &portName, bool identityQuery)
{
    if (identityQuery)
        return Text::tr("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新查询。").arg(portName);
    return Text::tr("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入本页设置。").arg(portName);
}

QString batchLineLostMessage(const QString &portName)
{
    return Text::tr("与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入2-7页设置。").arg(portName);
}

QString portOpenFailureTitle()
{
    return Text::tr("串口打开失败！");
}

QString lineLostTitle()
{
    return Text::tr("串口连接中断！");
}

QString packFailureTitle()
{
    return Text::tr("设置内容有误！");
}

QString writeFailureTitle()
{
    return Text::tr("写入设置失败！");
}

QString identityFailureTitle()
{
    return Text::tr("读出版本失败！");
}

QString failureMessageText(const QString &firstLine, PortAdvice advice)
{
    // The third reason: the window's own text, or the command line's remedy.
    const QString portLine = advice == PortAdvice::Window
        ? Text::tr("3：串口设置错误，请在“版本查询”中重新设置COM口。")
        : Text::tr("3：串口设置错误，请%1。").arg(choosePortAdvice(advice));
    const QStringList lines = {
        firstLine,
        Text::tr("1：GSM报警器未起动成功（LED0不亮）。"),
        Text::tr("2：GSM报警器与计算机的串口电缆未连接好。"),
        portLine,
    };
    // Line feed before carriage return, as the device's users have always seen it.
    return lines.join(QStringLiteral("\n\r"));
}

QString writeFailureText(PortAdvice advice)
{
    return failureMessageText(Text::tr("设置写入失败。你可能存在以下之一的错误："), advice);
}

QString identityFailureText(PortAdvice advice)
{
    return failureMessageText(Text::tr("读出版本失败。你可能存在以下之一的错误："), advice);
}

namespace {

// The literal passed in is both the translation key and the recorded text. QT_TR_NOOP at the call
// marks it for extraction without translating it, so a Recorded text stays in the source language.
QString worded(Wording wording, const char *source)
{
    return wording == Wording::Recorded ? QString::fromUtf8(source) : Text::tr(source);
}

} // namespace

QString outcomeText(const WriteResult &result, Wording wording)
{
    switch (result.outcome) {
    case WriteOutcome::Answered:
        return worded(wording, QT_TR_NOOP("写入成功，设备已应答。"));
    case WriteOutcome::Unanswered:
        // Names the first frame that got no answer: with 2 of 5 frames answered, it reports frame
        // 3 of 5.
        return worded(wording, QT_TR_NOOP("写入失败：第%1帧（共%2帧）设备无应答。")).arg(result.framesAnswered + 1).arg(result.framesTotal);
    case WriteOutcome::PortError:
        return worded(wording, QT_TR_NOOP("写入失败：串口错误。"));
    case WriteOutcome::PackError:
        return worded(wording, QT_TR_NOOP("未写入：设置内容有误，没有发送任何数据。"));
    case WriteOutcome::NotSent: {
        // An empty message means the write was stopped; otherwise the message holds the reason and
        // is placed before the closing full stop.
        if (result.message.isEmpty())
            return worded(wording, QT_TR_NOOP("未写入：已停止。"));
        // The record takes the reason as it stands, while the screen takes it through shown().
        const QString why = wording == Wording::Recorded ? result.message : shown(result.message);
        return worded(wording, QT_TR_NOOP("未写入：%1。")).arg(why);
    }
    }
    return {};
}

QString shortOutcomeText(WriteOutcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Answered: return Text::tr("成功");
    case WriteOutcome::Unanswered: return Text::tr("无应答");
    case WriteOutcome::PortError: return Text::tr("串口错误");
    case WriteOutcome::PackError: return Text::tr("设置有误，未发送");
    case WriteOutcome::NotSent: return Text::tr("未写入");
    }
    return {};
}

QString pageOutcomeText(const PageSpec &page, WriteOutcome outcome)
{
    return Text::tr("第%1页%2").arg(page.id, shortOutcomeText(outcome));
}

QString failedPagesText(const StationRecord &record)
{
    QStringList failed;
    // Pages and outcomes are matched by index. The loop ends with the shorter list, so a page that
    // has no outcome is left out of the text.
    for (std::size_t i = 0; i < record.pages.size() && i < record.outcomes.size(); ++i) {
        if (record.outcomes.at(i) != WriteOutcome::Answered)
            failed << pageOutcomeText(*record.pages.at(i), record.outcomes.at(i));
    }
    return failed.join(Text::tr("，"));
}

// These words are not passed to tr(), so the log reads the same in every screen language.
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

QString identityModelName()
{
    return Text::tr("GSM报警器");
}

namespace {

// The first bytes of a reply, for a text that must say what came back.
QString replyBytesText(const QByteArray &reply)
{
    constexpr int Shown = 16;
    // A 20-byte reply shows its first 16 bytes in hex and then the ellipsis; a reply of exactly 16
    // bytes has none.
    return QString::fromLatin1(reply.left(Shown).toHex(' ').toUpper()) + (reply.size() > Shown ? Text::tr(" …") : QString());
}

} // namespace

QString identityVerdictText(const IdentityResult &result, PortAdvice advice)
{
    switch (result.verdict) {
    case IdentityVerdict::Correct:
        return Text::tr("型号 %1，IMEI %2").arg(result.model, result.imei);
    case IdentityVerdict::Echo:
        return Text::tr("收到的是发出的查询本身（环回插头或回显的线路），不是报警器。请%1，并检查串口电缆。")
            .arg(choosePortAdvice(advice));
    case IdentityVerdict::OtherNumber:
        return Text::tr("回答的IMEI号是 %1，不是正确连接的报警器应答的 %2：串口或电缆接错了，或是别的设备。请%3，并检查串口电缆。")
            .arg(result.imei, expectedImei(), choosePortAdvice(advice));
    case IdentityVerdict::OtherReply:
        // The count is the full reply size, even where the bytes shown after it are cut short. It
        // fills %1 first, so the next call's two values land in %2 and %3.
        return Text::tr("收到的回答不是报警器的应答（%1 字节：%2）：别的设备或电缆不对。请%3，并检查串口电缆。")
            .arg(result.reply.size())
            .arg(replyBytesText(result.reply), choosePortAdvice(advice));
    case IdentityVerdict::NoAnswer:
        return Text::tr("设备无应答");
    case IdentityVerdict::PortFailure:
        // No open error means that the port did open and failed later, so the text speaks of a
        // lost line; otherwise it explains why opening failed.
        if (result.openError == PortOpenError::None)
            return lineLostMessage(result.port, true);
        return portOpenErrorMessage(result.openError, result.port, result.openDetail, advice);
    }
    return {};
}

// Works in list order without sorting: 2, 3, 4, 6, 7, ring gives "2-4,6,7,ring".
QString pageListText(const std::vector<const PageSpec *> &pages)
{
    const auto isNumber = [](const QString &id) {
        bool ok = false;
        id.toInt(&ok);
        return ok;
    };
    QStringList parts;
    for (std::size_t i = 0; i < pages.size();) {
        // An id that is not a number keeps end at i, so it stands alone and also breaks a run.
        std::size_t end = i;
        if (isNumber(pages.at(i)->id)) {
            while (end + 1 < pages.size() && isNumber(pages.at(end + 1)->id)
                   && pages.at(end + 1)->id.toInt() == pages.at(end)->id.toInt() + 1)
                ++end;
        }
        // A range needs at least three pages. For a pair, this line adds the first id and the next
        // one adds the second, giving "6,7" and not "6-7".
        parts << (end - i >= 2 ? QStringLiteral("%1-%2").arg(pages.at(i)->id, pages.at(end)->id) : pages.at(i)->id);
        if (end - i == 1)
            parts << pages.at(end)->id;
        // Continues after the whole run; end is at least i, so the loop always moves on.
        i = end + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace gsmalarm
