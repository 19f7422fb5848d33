#pragma once

#include "app/exchange.h"
#include "app/progresswindow.h"
#include "exchange/writetransaction.h"
#include "pages/framedecoder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace gsmalarm {

struct PageSpec;
class TraceLog;

// The three kinds of exchange the window starts (a page write, the batch of pages 2 to 7, the
// identity query) and what the user sees of them, rendered from the use case's events: the
// progress window from the first frame sent to the end of the exchange, the message boxes (naming
// the page), and one result line when the exchange has ended. One exchange at a time, on a worker
// thread.
class ExchangeController : public QObject
{
    Q_OBJECT
public:
    // window: Form1, which the progress window and the message boxes are placed on.
    explicit ExchangeController(QWidget *window);
    ~ExchangeController() override;

    // Tests put a scripted or pty-backed port here; the default is the real serial port.
    void setPortFactory(SerialPortFactory factory) { m_portFactory = std::move(factory); }
    // While set, every exchange's port is traced to log.
    void setTraceLog(TraceLog *log) { m_traceLog = log; }

    bool isBusy() const { return m_runner.isBusy(); }
    // The exchange's own port maker (traced when the trace is on), for a job that asks several ports.
    const SerialPortFactory &portFactory() const { return m_runner.portFactory(); }
    bool isStopRequested() const { return m_runner.isStopRequested(); }
    // Ends the running exchange down its own path (port closed, values saved); closes an open box.
    void requestStop();
    void waitForFinished() { m_runner.waitForFinished(); }

    // False when an exchange is already running. folder is the settings store's; the values are
    // saved only while its generation is still generation (no other program changed it).
    bool startWrite(const PageWrite &write, const QString &portName, const QString &folder, const QString &generation);
    bool startBatch(const std::vector<PageWrite> &writes, const QString &portName, const QString &folder,
                    const QString &generation);
    bool startIdentityQuery(const QString &portName);
    // Any other exchange (the station): no progress window, no result line of ours.
    bool startJob(ExchangeRunner::Job job);
    // The window the next exchange belongs to (the ring window for its own write): its boxes and
    // its progress window go over it; Form1 again once that exchange has ended.
    void setOwner(QWidget *owner) { m_owner = owner; }
    QWidget *owner() const { return m_owner ? m_owner.data() : m_window; }

    ProgressWindow *progressWindow() const { return m_progress; }
    // Opens (or brings up) the progress window at its place over Form1; it keeps moving until
    // the exchange ends.
    void openProgress();
    void closeProgress();

    // The last exchange's result, as the result line shows it.
    QString resultText() const { return m_resultText; }
    bool resultOk() const { return m_resultOk; }
    // The batch's result page by page, one line each.
    QStringList resultDetails() const { return m_resultDetails; }

    // A message box with the stop icon; returns when closed. pageName, when given, is added
    // under the text.
    void showMessage(const QString &title, const QString &text, const QString &pageName = {});

Q_SIGNALS:
    void started();
    void finished();
    void identityCleared();
    void modelRead(const QString &model);
    void imeiRead(const QString &imei);
    void storeProblem(const QString &problem);
    void resultChanged(const QString &text, bool ok);

private:
    enum class Kind { Write, Batch, IdentityQuery };

    bool start(ExchangeRunner::Job job);
    void ended();
    // Where the use case runs: the runner's port and clock, and its stop.
    ExchangeContext context(SerialPort &port, Clock &clock, EventSink &events, const QString &portName);
    // On the window's thread.
    void render(const ExchangeEvent &event, Kind kind);
    void showWriteResult(const PageSpec &page, const WriteResult &result);
    void showBatchResult(const SequenceResult &sequence);
    void showIdentityResult(const IdentityResult &result);
    void setResult(const QString &text, bool ok, const QStringList &details = {});

    QWidget *m_window;
    QPointer<QWidget> m_owner;
    SerialPortFactory m_portFactory;
    TraceLog *m_traceLog = nullptr;
    const PageFrameDescriber m_describer{}; // tells the trace what the frames are
    ExchangeRunner m_runner;
    QPointer<ProgressWindow> m_progress;
    QTimer m_progressStep; // moves the bar while the exchange waits
    QPointer<QMessageBox> m_openMessage;
    QElapsedTimer m_elapsed;
    QString m_resultText;
    QStringList m_resultDetails;
    bool m_resultOk = true;
};

// A result line's text for a write: "第6页 短信数传设置：写入成功（0.31 秒）".
QString writeResultLine(const QString &pageName, const QString &outcome, qint64 milliseconds);
QString secondsText(qint64 milliseconds);

} // namespace gsmalarm
