/*
 * Runs the window's exchanges with the device one at a time and shows their course and result. A
 * start method wraps the use case in a job for the runner's worker thread; a ThreadRenderer there
 * passes each event back to this object's thread, where render() turns it into progress, a message
 * box, a signal or a result line. The worker waits while an event is rendered, so an open box also
 * holds the exchange. When the runner has finished, ended() closes the progress window, drops the
 * owner and tells the listeners.
 */
#include "app/exchangecontroller.h"
#include "text/text.h"

#include "app/controls.h"
#include "exchange/identityquery.h"
#include "exchange/messages.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "port/qtserialport.h"
#include "port/tracingport.h"
#include "store/settingsstore.h"

#include <QMessageBox>
#include <QWidget>

namespace gsmalarm {

namespace {

constexpr int ProgressStepMs = 90;

// Under a message box: the page it is about, or the identity query.
QString exchangeName(const PageSpec *page)
{
    return page ? pageDisplayName(*page) : Text::tr("版本查询");
}

} // namespace

// Two decimals, in full-width brackets: 310 ms gives "（0.31 秒）".
QString secondsText(qint64 milliseconds)
{
    return Text::tr("（%1 秒）").arg(double(milliseconds) / 1000.0, 0, 'f', 2);
}

// A negative time means that none is shown; zero is still a time and gives "（0.00 秒）".
QString writeResultLine(const QString &pageName, const QString &outcome, qint64 milliseconds)
{
    QString text = outcome;
    // The closing full stop goes, so that the bracketed time can follow the outcome directly.
    if (text.endsWith(Text::tr("。")))
        text.chop(1);
    return pageName + Text::tr("：") + text + (milliseconds >= 0 ? secondsText(milliseconds) : QString());
}

ExchangeController::ExchangeController(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_portFactory([] { return std::make_unique<QtSerialPort>(); })
    , m_runner([this]() -> std::unique_ptr<SerialPort> {
        // Called on the exchange's thread; the factory and the trace change only between exchanges.
        std::unique_ptr<SerialPort> port = m_portFactory();
        // The tracing port takes over the real one, but the log is only pointed to: it must
        // outlive the exchange.
        if (m_traceLog)
            return std::make_unique<Owning<TracingPort>>(std::move(port), *m_traceLog, m_describer);
        return port;
    })
{
    m_progressStep.setInterval(ProgressStepMs);
    connect(&m_progressStep, &QTimer::timeout, this, [this] {
        // The bar runs from 0 to Maximum and then starts at 0 again, as the length of the wait is
        // unknown. The window may be gone by now, hence the check.
        if (m_progress)
            m_progress->setValue((m_progress->value() + 1) % (ProgressWindow::Maximum + 1));
    });
    connect(&m_runner, &ExchangeRunner::finished, this, &ExchangeController::ended);
}

// A running job holds this object's pointer and reports to it, so it must end before the members
// go. The wait handles posted events; a worker blocked in a report could not finish otherwise.
ExchangeController::~ExchangeController()
{
    if (m_runner.isBusy()) {
        m_runner.requestStop();
        m_runner.waitForFinished();
    }
}

void ExchangeController::requestStop()
{
    // The flag comes before the box is closed: the worker goes on as soon as the box returns, and
    // a failure it then reports must not open another one.
    m_runner.requestStop();
    if (m_openMessage)
        m_openMessage->done(QMessageBox::Ok);
}

bool ExchangeController::start(ExchangeRunner::Job job)
{
    // Refused before anything is touched: a second start must neither restart m_elapsed, which
    // times the running exchange, nor send a signal.
    if (m_runner.isBusy())
        return false;
    // Listeners hear of the start before the job can report its first event. Should the runner
    // still refuse, finished() follows, so that each started() has its counterpart.
    Q_EMIT started();
    m_elapsed.start();
    if (!m_runner.start(std::move(job))) {
        Q_EMIT finished();
        return false;
    }
    return true;
}

void ExchangeController::ended()
{
    closeProgress();
    // Dropped before finished() goes out, so that a slot which sets an owner for a follow-up
    // exchange does not lose it again here.
    m_owner = nullptr;
    Q_EMIT finished();
}

bool ExchangeController::startJob(ExchangeRunner::Job job)
{
    return start(std::move(job));
}

ExchangeContext ExchangeController::context(SerialPort &port, Clock &clock, EventSink &events, const QString &portName)
{
    // The stop is passed as a question, not as a value, so that a request made in mid-exchange is
    // seen the next time it is asked.
    return ExchangeContext{port, clock, events, portName, [this] { return m_runner.isStopRequested(); }};
}

bool ExchangeController::startWrite(const PageWrite &write, const QString &portName, const QString &folder,
                                    const QString &generation)
{
    // The write and the strings are captured by value, because the job runs on the worker after
    // this call has returned. The store and the renderer live inside the job, for as long as it
    // runs.
    return start([this, write, portName, folder, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        // The generation is the one the caller passed in, so a change made to the store before the
        // job began counts too.
        store.guardAgainstChangesSince(generation);
        ThreadRenderer renderer(this, [this](const ExchangeEvent &event) { render(event, Kind::Write); });
        ExchangeContext exchange = context(port, clock, renderer, portName);
        // Written and saved even when the window is closing meanwhile: the values typed are kept.
        WriteResult result = writePage(write, exchange);
        saveWrittenValues(write, store, renderer, &result);
    });
}

bool ExchangeController::startBatch(const std::vector<PageWrite> &writes, const QString &portName, const QString &folder,
                                    const QString &generation)
{
    return start([this, writes, portName, folder, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        store.guardAgainstChangesSince(generation);
        ThreadRenderer renderer(this, [this](const ExchangeEvent &event) { render(event, Kind::Batch); });
        ExchangeContext exchange = context(port, clock, renderer, portName);
        // The batch gets the store itself, whereas startWrite() saves in a step of its own after
        // the write.
        writeBatch(writes, &store, exchange);
    });
}

bool ExchangeController::startIdentityQuery(const QString &portName)
{
    return start([this, portName](SerialPort &port, Clock &clock) {
        ThreadRenderer renderer(this, [this](const ExchangeEvent &event) { render(event, Kind::IdentityQuery); });
        ExchangeContext exchange = context(port, clock, renderer, portName);
        queryIdentity(exchange);
    });
}

// Runs while the worker waits, so the pointers in the event stay valid throughout, even under a
// message box. An event without a page belongs to the identity query. Event types with no handler
// of their own end in the generic last one and show nothing.
void ExchangeController::render(const ExchangeEvent &event, Kind kind)
{
    // Asks for visibility, not just existence: a window closed during the exchange is opened again
    // by the next frame, while a visible one is not moved back to its place.
    const auto progressUp = [this] { return m_progress && m_progress->isVisible(); };
    std::visit(Overloaded{
        [this](const event::PageStarted &started) {
            if (started.page->clearsIdentity)
                Q_EMIT identityCleared();
        },
        [this](const event::PackFailed &failed) {
            // The window names a field by the caption beside it; the control name is for the command line.
            showMessage(packFailureTitle(), refusalsMessage(failed.refusals, FieldNaming::CaptionOnly), exchangeName(failed.page));
        },
        [this](const event::PortFailed &failed) {
            showMessage(portOpenFailureTitle(), portOpenErrorMessage(failed.error, failed.port, failed.detail, PortAdvice::Window),
                        exchangeName(failed.page));
        },
        [this, kind](const event::LineLost &lost) {
            const QString text = kind == Kind::Batch ? batchLineLostMessage(lost.port) : lineLostMessage(lost.port, lost.page == nullptr);
            showMessage(lineLostTitle(), text, exchangeName(lost.page));
        },
        [this, progressUp](const event::FrameSent &) {
            if (!progressUp())
                openProgress();
        },
        [this](const event::ProgressAsked &) { openProgress(); },
        [this](const event::FrameUnanswered &unanswered) {
            if (unanswered.page)
                showMessage(writeFailureTitle(), writeFailureText(PortAdvice::Window), exchangeName(unanswered.page));
            else
                showMessage(identityFailureTitle(), identityFailureText(PortAdvice::Window), exchangeName(nullptr));
        },
        [this](const event::SaveFailed &failed) { Q_EMIT storeProblem(failed.problem); },
        [this, kind](const event::PageDone &done) {
            // Only a single write gets its line here; in a batch the pages are gathered into one
            // line when the sequence is done.
            if (kind == Kind::Write)
                showWriteResult(*done.page, done.result);
        },
        [this, kind](const event::SequenceDone &done) {
            if (kind == Kind::Batch)
                showBatchResult(done.result);
        },
        [this, progressUp](const event::IdentityStep &step) {
            if (!progressUp())
                openProgress();
            // openProgress() opens nothing once the runner is idle, so there may still be no
            // window. The timer steps on from the value set here.
            if (m_progress)
                m_progress->setValue(step.value);
        },
        [this](const event::IdentityDone &done) { showIdentityResult(done.result); },
        [](const auto &) {},
    }, event);
}

void ExchangeController::showWriteResult(const PageSpec &page, const WriteResult &result)
{
    // Only an answered write shows its time; -1 leaves it out for the other outcomes.
    const bool ok = result.outcome == WriteOutcome::Answered;
    setResult(writeResultLine(pageDisplayName(page), outcomeText(result), ok ? m_elapsed.elapsed() : -1), ok);
}

void ExchangeController::showBatchResult(const SequenceResult &sequence)
{
    // The summary makes up the single result line when a page has failed, and then names the
    // answered pages too; the details keep one line for each page in either case.
    QStringList summary;
    QStringList details;
    for (const PageOutcome &page : sequence.pages) {
        summary << pageOutcomeText(*page.page, page.result.outcome);
        details << pageDisplayName(*page.page) + Text::tr("：") + outcomeText(page.result);
    }
    const bool allOk = sequence.allAnswered();
    const QString head = Text::tr("写入2-7页：");
    // The time is the sequence's own measurement, not m_elapsed.
    setResult(allOk ? head + Text::tr("全部写入成功") + secondsText(sequence.elapsed.count())
                    : head + summary.join(Text::tr("，")),
              allOk, details);
}

// Whatever answered fills page 1's fields, as the window always did; only the device's own
// answer is a good result.
void ExchangeController::showIdentityResult(const IdentityResult &result)
{
    if (result.answered()) {
        Q_EMIT imeiRead(result.imei);
        Q_EMIT modelRead(result.model);
    }
    const QString head = Text::tr("版本查询：");
    // There is no default, so that a compiler that checks enum switches can point out a verdict
    // added without a result line.
    switch (result.verdict) {
    case IdentityVerdict::Correct:
        setResult(head + identityVerdictText(result, PortAdvice::Window) + secondsText(m_elapsed.elapsed()), true);
        return;
    case IdentityVerdict::PortFailure:
        setResult(head + Text::tr("串口错误：") + identityVerdictText(result, PortAdvice::Window), false);
        return;
    case IdentityVerdict::Echo:
    case IdentityVerdict::OtherNumber:
    case IdentityVerdict::OtherReply:
    case IdentityVerdict::NoAnswer:
        setResult(head + identityVerdictText(result, PortAdvice::Window), false);
        return;
    }
}

// The values are stored before the signal, so that a slot reading resultDetails() finds those of
// this result. Without details the list is emptied, which clears the last batch's.
void ExchangeController::setResult(const QString &text, bool ok, const QStringList &details)
{
    m_resultText = text;
    m_resultDetails = details;
    m_resultOk = ok;
    Q_EMIT resultChanged(text, ok);
}

void ExchangeController::openProgress()
{
    if (!m_runner.isBusy())
        return; // the exchange has ended meanwhile
    QWidget *over = owner();
    // A window left from an earlier exchange is used again only if it lies over the same owner.
    // The old one is hidden at once, since deleteLater() takes effect only back in the event loop.
    if (m_progress && m_progress->parentWidget() != over) {
        m_progress->hide();
        m_progress->deleteLater(); // the last exchange's, over another window
        m_progress = nullptr;
    }
    if (!m_progress)
        m_progress = new ProgressWindow(over);
    m_progress->stopTimer();
    m_progress->show();
    m_progress->move(over->pos() + QPoint(twipsToPixels(3735), twipsToPixels(3495)));
    m_progress->raise();
    // Starting an active QTimer begins its interval anew; calls less than 90 ms apart would keep
    // the bar still.
    if (!m_progressStep.isActive())
        m_progressStep.start();
}

// The window is closed but the pointer kept, so the next exchange can show it again; if it has
// been deleted, the QPointer is null and a new one is made.
void ExchangeController::closeProgress()
{
    m_progressStep.stop();
    if (m_progress)
        m_progress->close();
}

void ExchangeController::showMessage(const QString &title, const QString &text, const QString &pageName)
{
    if (m_runner.isStopRequested())
        return; // the window is closing; nobody is there to read it
    // The failure texts break their lines with LF CR; a box would draw both, each as a line break.
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, title, shown, QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("message"));
    if (!pageName.isEmpty())
        box.setInformativeText(pageName);
    // Set before exec(), whose nested event loop is where requestStop() can arrive and close the
    // box. The box lives on the stack, and the QPointer clears itself when it goes.
    m_openMessage = &box;
    box.exec();
}

} // namespace gsmalarm
