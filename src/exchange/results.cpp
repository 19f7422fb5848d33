/*
 * Turns the results of page writes, identity queries and port probes into yes/no answers,
 * verdicts, CSV text and Chinese status lines. Reply bytes go through identityVerdict; the
 * verdict, held in an IdentityResult, is mapped by probeOutcome to a finder outcome, which
 * ProbeResult::summary then words for a list. Sequence and station results are judged from their
 * per-page outcomes at each call, so the answers follow the vectors as they stand. The functions
 * only read their input and keep no state between calls.
 */
#include "exchange/results.h"
#include "text/text.h"

#include "exchange/csv.h"
#include "exchange/messages.h"
#include "frame/identityreply.h"
#include "port/comportmap.h"

#include <QStringList>

#include <algorithm>

namespace gsmalarm {

namespace {

// The time with its offset from UTC, so that logs of stations in other zones still sort.
QString isoTime(const QDateTime &time)
{
    // Qt writes a local time in ISODate form without an offset. Converting it to its own offset
    // keeps the clock reading and adds the suffix, such as +08:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

bool SequenceResult::allAnswered() const
{
    // all_of is true for an empty range, so without this test a sequence with no pages would count
    // as answered.
    return !pages.empty()
        && std::all_of(pages.begin(), pages.end(), [](const PageOutcome &p) { return p.result.outcome == WriteOutcome::Answered; });
}

bool SequenceResult::anyPortError() const
{
    return std::any_of(pages.begin(), pages.end(), [](const PageOutcome &p) { return p.result.outcome == WriteOutcome::PortError; });
}

bool SequenceResult::anyUnpackable() const
{
    return std::any_of(pages.begin(), pages.end(), [](const PageOutcome &p) { return p.result.outcome == WriteOutcome::PackError; });
}

bool SequenceResult::anyUnanswered() const
{
    return std::any_of(pages.begin(), pages.end(), [](const PageOutcome &p) { return p.result.outcome == WriteOutcome::Unanswered; });
}

bool SequenceResult::allSaved() const
{
    // Unlike allAnswered, this holds for an empty sequence: no page means no failed save. A page
    // whose saved flag was left at its default of true also counts as saved.
    return std::all_of(pages.begin(), pages.end(), [](const PageOutcome &p) { return p.result.saved; });
}

QString SequenceResult::firstSaveProblem() const
{
    // Page order decides which problem is reported; the text is empty when every page was saved.
    for (const PageOutcome &page : pages) {
        if (!page.result.saved)
            return page.result.saveProblem;
    }
    return {};
}

IdentityVerdict identityVerdict(const QByteArray &reply)
{
    if (reply.isEmpty())
        return IdentityVerdict::NoAnswer;
    const IdentityReading reading = readIdentityReply(reply);
    switch (reading.shape) {
    case IdentityShape::Identity:
        // A well-formed identity reply is not enough: its number must also equal expectedImei(),
        // otherwise the link is reported as OtherNumber.
        return reading.imei == expectedImei() ? IdentityVerdict::Correct : IdentityVerdict::OtherNumber;
    case IdentityShape::Echo:
        return IdentityVerdict::Echo;
    case IdentityShape::WrongLength:
    case IdentityShape::NotDigits:
        break;
    }
    return IdentityVerdict::OtherReply;
}

bool StationRecord::passed() const
{
    // One Unanswered, PortError, PackError or NotSent page makes the device a FAIL, and so does
    // having no outcomes.
    return !outcomes.empty()
        && std::all_of(outcomes.begin(), outcomes.end(), [](WriteOutcome o) { return o == WriteOutcome::Answered; });
}

QString StationRecord::csvHeader()
{
    // Column names and order must match the fields csvRow builds.
    return QStringLiteral("device,time,imei,result,pages,page_results,values_sha256,port");
}

QString StationRecord::csvHeaderWithoutPort()
{
    return QStringLiteral("device,time,imei,result,pages,page_results,values_sha256");
}

QString StationRecord::csvRow(bool withPort) const
{
    QStringList results;
    // The two vectors are paired by index, and the loop stops at the shorter one, so at() stays in
    // range. Each entry is the page id, a colon and the outcome token.
    for (std::size_t i = 0; i < pages.size() && i < outcomes.size(); ++i)
        results << pages.at(i)->id + QLatin1Char(':') + outcomeToken(outcomes.at(i));
    QStringList fields{QString::number(sequence), isoTime(time), imei, passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                       pageListText(pages), results.join(QLatin1Char(' ')), valuesHash};
    // The port comes last, so leaving it out gives a row that fits csvHeaderWithoutPort with no
    // other column moved.
    if (withPort)
        fields << port;
    return csvLine(fields);
}

QString PortCandidate::label() const
{
    QStringList coms;
    for (const int number : comNumbers)
        coms << ComPortMap::comName(number);
    // Both values go into one arg call, so a percent sign and digit inside the path is not taken
    // for a placeholder.
    QString text = coms.isEmpty() ? path : QStringLiteral("%1 -> %2").arg(coms.join(Text::tr("、")), path);
    if (!adapter.isEmpty())
        text += Text::tr("（%1）").arg(adapter);
    return text;
}

namespace {

ProbeOutcome openOutcome(PortOpenError error)
{
    switch (error) {
    case PortOpenError::NotFound:
        return ProbeOutcome::Missing;
    case PortOpenError::Busy:
        return ProbeOutcome::Busy;
    case PortOpenError::PermissionDenied:
        return ProbeOutcome::NotPermitted;
    // No open error on a failed query means that the port did open and the line was lost
    // afterwards.
    case PortOpenError::None:
        return ProbeOutcome::LineLost;
    case PortOpenError::NotASerialPort:
    case PortOpenError::Other:
        break;
    }
    return ProbeOutcome::NotOpened;
}

} // namespace

ProbeOutcome probeOutcome(const IdentityResult &identity)
{
    switch (identity.verdict) {
    case IdentityVerdict::Correct: return ProbeOutcome::Device;
    case IdentityVerdict::Echo: return ProbeOutcome::Echo;
    case IdentityVerdict::OtherNumber: return ProbeOutcome::OtherNumber;
    case IdentityVerdict::OtherReply: return ProbeOutcome::OtherReply;
    case IdentityVerdict::NoAnswer: return ProbeOutcome::Silent;
    case IdentityVerdict::PortFailure: return openOutcome(identity.openError);
    }
    return ProbeOutcome::Silent;
}

QString ProbeResult::summary() const
{
    switch (outcome) {
    case ProbeOutcome::Device:
        return Text::tr("找到报警器：型号 %1，IMEI号 %2").arg(model, imei);
    case ProbeOutcome::OtherNumber:
        return Text::tr("回答的IMEI号是 %1，不是 %2：串口或电缆接错了，不选用").arg(imei, expectedImei());
    case ProbeOutcome::Echo:
        return Text::tr("送回了查询本身（环回的插头或别的设备），不是报警器");
    case ProbeOutcome::OtherReply:
    {
        // The bytes themselves: the IMEI field would show nothing of a short reply.
        constexpr int Shown = 16;
        // A 20-byte reply shows its first 16 bytes as hex pairs followed by the ellipsis, while
        // the count in the message still says 20.
        const QString bytes = QString::fromLatin1(reply.left(Shown).toHex(' ').toUpper())
            + (reply.size() > Shown ? Text::tr(" …") : QString());
        return Text::tr("有回答，但不是报警器的回答（%1 字节：%2）：别的设备或电缆不对，不选用").arg(reply.size()).arg(bytes);
    }
    case ProbeOutcome::Silent:
        return Text::tr("没有回答");
    case ProbeOutcome::Busy:
        return detail.isEmpty() ? Text::tr("正被其他程序占用，未询问")
                                : Text::tr("正被 %1 占用，未询问").arg(detail);
    case ProbeOutcome::Missing:
        return Text::tr("不存在（设备未接上），跳过");
    case ProbeOutcome::NotPermitted:
        return detail.isEmpty() ? Text::tr("没有使用权限，跳过")
                                : Text::tr("没有使用权限（需加入 %1 组），跳过").arg(detail);
    case ProbeOutcome::NotOpened:
        return detail.isEmpty() ? Text::tr("无法打开，跳过") : Text::tr("无法打开（%1），跳过").arg(detail);
    case ProbeOutcome::LineLost:
        return Text::tr("询问时连接中断（设备被拔出？）");
    }
    return {};
}

} // namespace gsmalarm
