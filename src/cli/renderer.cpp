/*
 * Turns the events of an exchange into terminal lines. report() visits the event and picks the
 * wording; the text then leaves through line() for standard output, or through error() and box()
 * for standard error. These put m_lane in front, which reportOnLane() fills for the length of one
 * report() call. m_boxes does double duty: LeftOut drops the message boxes and also marks a
 * station run, which changes how port failures and page lines look.
 */
#include "cli/renderer.h"
#include "text/text.h"

#include "cli/commands.h"
#include "exchange/messages.h"
#include "pages/pages.h"

namespace gsmalarm {

namespace {

// Two decimals and a point whatever the locale: 12340 ms becomes "12.34".
QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'f', 2);
}

} // namespace

void TerminalRenderer::line(const QString &text) const
{
    printLine(m_lane + text);
}

void TerminalRenderer::error(const QString &text) const
{
    printError(m_lane + text);
}

// The prefix is shared state, so events of different lanes must be reported one after another. It
// is cleared at the end, or the next plain report() would carry this lane's name.
void TerminalRenderer::reportOnLane(const QString &lane, const ExchangeEvent &event)
{
    m_lane = QStringLiteral("[%1] ").arg(lane);
    report(event);
    m_lane.clear();
}

void TerminalRenderer::box(const QString &title, const QString &text) const
{
    if (m_boxes == Boxes::LeftOut)
        return;
    // A message box on a terminal: the title, then its lines (the box's LF CR breaks become lines).
    error(Text::tr("【%1】").arg(title));
    // Only the pair LF CR splits the text; a lone LF stays inside its line. Each part goes through
    // error(), so on a lane it gets the prefix too.
    for (const QString &line : text.split(QStringLiteral("\n\r")))
        error(QStringLiteral("  ") + line);
}

void TerminalRenderer::report(const ExchangeEvent &event)
{
    constexpr PortAdvice advice = PortAdvice::CommandLine;
    const bool station = m_boxes == Boxes::LeftOut;
    // The last, generic handler takes the event types not named here and prints nothing. A new
    // event type therefore compiles without a warning and stays invisible until it gets a handler.
    std::visit(Overloaded{
        [&](const event::PortFailed &e) {
            const QString message = portOpenErrorMessage(e.error, e.port, e.detail, advice);
            // box() prints nothing in a station run, so a port failure outside a page would
            // vanish; it is printed as a notice instead.
            if (station) {
                if (!e.page) // a page's port error is on its own line
                    error(Text::tr("注意：") + message);
            }
            else
                box(portOpenFailureTitle(), message);
        },
        [&](const event::LineLost &e) {
            // The batch wording needs both a page being written and a batch job. Without a page
            // the ordinary message is used, and its flag says so.
            box(lineLostTitle(), e.page && m_job == Job::Batch ? batchLineLostMessage(e.port) : lineLostMessage(e.port, e.page == nullptr));
        },
        [&](const event::FrameUnanswered &e) {
            // A frame without a page belongs to the identity query, so the advice differs.
            if (e.page)
                box(writeFailureTitle(), writeFailureText(advice));
            else
                box(identityFailureTitle(), identityFailureText(advice));
        },
        [&](const event::PackFailed &e) { box(packFailureTitle(), refusalsMessage(e.refusals)); },
        [&](const event::PageDone &e) {
            line(Text::tr("%1%2：%3").arg(station ? QStringLiteral("  ") : QString(), pageDisplayName(*e.page),
                                                    outcomeText(e.result)));
        },
        [&](const event::SaveFailed &e) { error(Text::tr("错误：") + e.problem); },
        [&](const event::SequenceDone &e) {
            // The pages not tried get their line too, so that every page asked for is accounted for.
            for (const PageOutcome &page : e.result.pages) {
                if (page.result.outcome == WriteOutcome::NotSent)
                    line(Text::tr("%1%2：%3").arg(station ? QStringLiteral("  ") : QString(),
                                                            pageDisplayName(*page.page), outcomeText(page.result)));
            }
        },
        [&](const event::IdentityDone &e) {
            if (!e.result.answered())
                return;
            line(Text::tr("型号：%1").arg(e.result.model));
            // A wrong device still has its model and IMEI shown before the verdict, so the user
            // sees what answered.
            line(Text::tr("IMEI：%1").arg(e.result.imei));
            if (!e.result.correct())
                error(Text::tr("不是报警器：") + identityVerdictText(e.result, advice));
        },
        [&](const event::WaitingForDevice &e) {
            line(Text::tr("等待设备接入 %1 …（按 Ctrl-C 结束）").arg(e.port));
        },
        [&](const event::DeviceFound &e) {
            line(Text::tr("发现设备（第 %1 台，IMEI %2），开始写入。").arg(e.sequence).arg(e.imei));
        },
        [&](const event::DeviceDone &e) {
            const StationRecord &record = e.record;
            const QString pages = Text::tr("第%1页").arg(pageListText(record.pages));
            if (record.passed()) {
                // The number fills the lowest place, %1; the second call then fills %2 and %3
                // together.
                line(Text::tr("PASS  第 %1 台  %2全部写入成功（%3 秒）")
                              .arg(record.sequence)
                              .arg(pages, seconds(record.duration)));
            } else {
                line(Text::tr("FAIL  第 %1 台  %2未全部写入：%3（%4 秒）")
                              .arg(record.sequence)
                              .arg(pages, failedPagesText(record), seconds(record.duration)));
            }
        },
        [&](const event::WaitingForRemoval &e) {
            line(Text::tr("请取下这台设备（第 %1 台），再接上下一台。").arg(e.sequence));
        },
        [&](const event::LineNotice &e) { error(Text::tr("注意：") + e.message); },
        [&](const event::PortProbing &e) {
            // The index counts from zero, so the first of 6 ports shows as 1/6. Progress goes to
            // standard error, leaving the results alone on standard output.
            error(Text::tr("（%1/%2）正在询问 %3 …").arg(e.index + 1).arg(e.count).arg(e.port.label()));
        },
        [&](const event::PortProbed &e) {
            line(Text::tr("%1：%2").arg(e.result.port.label(), e.result.summary()));
        },
        [](const auto &) {},
    }, event);
}

} // namespace gsmalarm
