#include "exchange/writetransaction.h"
#include "text/text.h"

#include "pages/pages.h"
#include "port/replywait.h"
#include "store/settingsstore.h"

namespace gsmalarm {

namespace {

// Opens the port and sends each frame, waiting for its reply as the page's table says. The port is
// left for the caller to close.
void sendFrames(const PageSpec &page, const std::vector<CommandFrame> &frames, ExchangeContext &context,
                WriteResult *result)
{
    SerialPort &port = context.port;
    EventSink &events = context.events;
    PortOpenError openError = PortOpenError::None;
    QString detail;
    if (!port.open(&openError, &detail)) {
        result->outcome = WriteOutcome::PortError;
        result->openError = openError;
        result->openDetail = detail;
        events.report(event::PortFailed{&page, context.portName, openError, detail});
        return;
    }
    const int count = int(frames.size());
    for (int index = 0; index < count; ++index) {
        const FrameSpec &layout = page.frames.at(std::size_t(index));

        // Each frame goes out from its own fresh array.
        if (!port.output(frames.at(std::size_t(index)).bytes())) {
            result->outcome = WriteOutcome::PortError;
            break;
        }
        ++result->framesSent;
        events.report(event::FrameSent{&page, index, count});

        int waiting = 0;
        const ReplyWait wait = waitForReply(port, context.clock, layout.replyBytes, page.pollInterval, page.pollLimit, &waiting);
        if (wait == ReplyWait::LineLost) {
            result->outcome = WriteOutcome::PortError;
            break;
        }
        if (wait == ReplyWait::Unanswered) {
            // The failure message; the remaining frames are not sent.
            result->outcome = WriteOutcome::Unanswered;
            events.report(event::FrameUnanswered{&page, index, count});
            break;
        }

        // Take exactly the bytes counted; later ones stay until the port closes.
        port.input(waiting);
        ++result->framesAnswered;
        events.report(event::FrameAnswered{&page, index, count});

        if (layout.progress != ProgressAfterReply::None)
            events.report(event::ProgressAsked{&page, layout.progress == ProgressAfterReply::ShowAndStart});
        // The pause's steps run to deadlines from its start, so that late wake-ups do not add up.
        const Clock::TimePoint pauseStart = context.clock.now();
        for (int step = 1; step <= layout.pauseSleeps; ++step)
            context.clock.sleepUntil(pauseStart + layout.pauseInterval * step);
    }
    if (result->outcome == WriteOutcome::PortError)
        events.report(event::LineLost{&page, context.portName});
}

} // namespace

WriteResult writePage(const PageWrite &write, ExchangeContext &context)
{
    const PageSpec &page = *write.page;
    WriteResult result;
    result.framesTotal = int(page.frames.size());
    context.events.report(event::PageStarted{&page});
    context.port.setPortName(context.portName);

    // Every frame is packed before the port opens, so that a value that cannot be sent stops the
    // write before the device has seen any of it.
    std::vector<CommandFrame> frames;
    if (PackRefusals refusals = packPageRefusals(page, write.values, &frames); !refusals.empty()) {
        result.outcome = WriteOutcome::PackError;
        result.message = refusalsMessage(refusals);
        result.refusals = refusals;
        context.events.report(event::PackFailed{&page, std::move(refusals)});
    } else {
        sendFrames(page, frames, context, &result);
    }
    context.port.close();
    context.events.report(event::PageDone{&page, result});
    return result;
}

bool saveWrittenValues(const PageWrite &write, SettingsStore &store, EventSink &events, WriteResult *result)
{
    const SettingsStore::SaveResult saved = savePageValues(store, *write.page, write.values);
    result->saved = saved.ok();
    if (!saved) {
        result->saveProblem = saveFailureMessage(*saved.failure, *write.page);
        events.report(event::SaveFailed{write.page, result->saveProblem});
    } else {
        events.report(event::ValuesSaved{write.page});
    }
    return result->saved;
}

SequenceResult writePages(const std::vector<PageWrite> &writes, const SequenceOptions &options, ExchangeContext &context)
{
    const Clock::TimePoint started = context.clock.now();
    SequenceResult sequence;
    QString whyNotSent; // empty while the pages go on
    for (const PageWrite &write : writes) {
        PageOutcome page{write.page, {}};
        page.result.framesTotal = int(write.page->frames.size());
        if (whyNotSent.isEmpty() && context.stopped())
            whyNotSent = TABLE_TEXT("已停止");
        if (!whyNotSent.isEmpty()) {
            page.result.outcome = WriteOutcome::NotSent;
            page.result.message = whyNotSent;
            sequence.pages.push_back(page);
            continue;
        }
        page.result = writePage(write, context);
        if (options.saveTo)
            saveWrittenValues(write, *options.saveTo, context.events, &page.result);
        sequence.pages.push_back(page);
        if (options.pauseAfterEach.count() > 0)
            context.clock.sleep(options.pauseAfterEach);
        // Without a port the other pages cannot be written either: one message is enough.
        if (page.result.outcome == WriteOutcome::PortError)
            whyNotSent = TABLE_TEXT("串口出错，已停止");
    }
    sequence.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(context.clock.now() - started);
    context.events.report(event::SequenceDone{sequence});
    return sequence;
}

SequenceResult writeBatch(const std::vector<PageWrite> &writes, SettingsStore *saveTo, ExchangeContext &context)
{
    return writePages(writes, SequenceOptions{BatchPause, saveTo}, context);
}

SettingsStore::Loaded<std::vector<PageWrite>> storedPageWrites(SettingsStore &store, const std::vector<const PageSpec *> &pages)
{
    SettingsStore::Loaded<std::vector<PageWrite>> writes;
    for (const PageSpec *page : pages) {
        SettingsStore::Loaded<ValueSet> loaded = loadPageValues(store, *page);
        SettingsStore::keepFirst(writes.unreadable, loaded.unreadable);
        writes.value.push_back({page, std::move(loaded.value)});
    }
    return writes;
}

} // namespace gsmalarm
