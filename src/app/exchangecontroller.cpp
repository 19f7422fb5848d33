#include "app/exchangecontroller.h"

#include "app/controls.h"
#include "link/identityquery.h"
#include "link/qtserialport.h"
#include "link/tracingport.h"
#include "link/writetransaction.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QWidget>

namespace gsmalarm {

namespace {

using namespace std::chrono_literals;

constexpr auto BatchPause = 50ms;
constexpr int ProgressStepMs = 90;

// A message as the window's user reads it: the field by its caption only (the control name in
// brackets after it is for the command line), and a phone number made of digits.
QString forTheUser(const QString &text)
{
    static const QRegularExpression controlName(QStringLiteral("”（[A-Za-z]+[0-9]+）"));
    QString result = text;
    result.replace(controlName, QStringLiteral("”"));
    result.remove(QStringLiteral("（或十六进制字母A-F）"));
    return result;
}

// What the link shows the user, carried to the window's thread. The write and query buttons are
// locked by the window for the whole exchange, and the progress window stays up until its end,
// so the link's calls for those are left to the controller.
class WindowFeedback : public WriteFeedback, public IdentityFeedback
{
public:
    WindowFeedback(ExchangeController *controller, QString pageName = {})
        : m_controller(controller), m_pageName(std::move(pageName))
    {
    }

    void setWriteButtonEnabled(bool) override {}
    void setQueryButtonEnabled(bool) override {}
    void clearIdentity() override { run([this] { Q_EMIT m_controller->identityCleared(); }); }
    void showProgress(bool) override { run([this] { m_controller->openProgress(); }); }
    void openProgress() override { run([this] { m_controller->openProgress(); }); }
    void setProgressValue(int value) override
    {
        run([this, value] {
            if (ProgressWindow *progress = m_controller->progressWindow())
                progress->setValue(value);
        });
    }
    void closeProgress() override {}
    void setModel(const QString &model) override { run([&] { Q_EMIT m_controller->modelRead(model); }); }
    void setImei(const QString &imei) override { run([&] { Q_EMIT m_controller->imeiRead(imei); }); }
    void showFailure(const QString &title, const QString &text) override { showError(title, text); }
    void showError(const QString &title, const QString &text) override
    {
        run([&] { m_controller->showMessage(title, forTheUser(text), m_pageName); });
    }

private:
    template<typename Function>
    void run(Function &&function)
    {
        runOnThreadOf(m_controller, std::forward<Function>(function));
    }

    ExchangeController *m_controller;
    QString m_pageName;
};

// The port as the transaction sees it; the progress window comes up as the first frame goes out.
class ProgressOnFirstFrame : public SerialPort
{
public:
    ProgressOnFirstFrame(SerialPort &port, ExchangeController *controller) : m_port(port), m_controller(controller) {}

    void setPortName(const QString &name) override { m_port.setPortName(name); }
    QString portName() const override { return m_port.portName(); }
    bool open(PortOpenError *error, QString *detail) override { return m_port.open(error, detail); }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    bool output(const QByteArray &bytes) override
    {
        if (!m_shown) {
            m_shown = true;
            runOnThreadOf(m_controller, [this] { m_controller->openProgress(); });
        }
        return m_port.output(bytes);
    }
    int inBufferCount() override { return m_port.inBufferCount(); }
    QByteArray input(int maxBytes) override { return m_port.input(maxBytes); }

private:
    SerialPort &m_port;
    ExchangeController *m_controller;
    bool m_shown = false;
};

// A page's outcome in a few characters, for the batch's summary.
QString shortOutcome(WriteOutcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Answered: return QStringLiteral("成功");
    case WriteOutcome::Unanswered: return QStringLiteral("无应答");
    case WriteOutcome::PortError: return QStringLiteral("串口错误");
    case WriteOutcome::PackError: return QStringLiteral("设置有误，未发送");
    case WriteOutcome::NotSent: return QStringLiteral("未写入");
    }
    return {};
}

} // namespace

QString secondsText(qint64 milliseconds)
{
    return QStringLiteral("（%1 秒）").arg(double(milliseconds) / 1000.0, 0, 'f', 2);
}

QString writeResultLine(const QString &pageName, const QString &outcome, qint64 milliseconds)
{
    QString text = outcome;
    if (text.endsWith(QStringLiteral("。")))
        text.chop(1);
    return pageName + QStringLiteral("：") + text + (milliseconds >= 0 ? secondsText(milliseconds) : QString());
}

ExchangeController::ExchangeController(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_portFactory([] { return std::make_unique<QtSerialPort>(); })
    , m_runner([this]() -> std::unique_ptr<SerialPort> {
        // Called on the exchange's thread; the factory and the trace change only between exchanges.
        std::unique_ptr<SerialPort> port = m_portFactory();
        if (m_traceLog)
            return std::make_unique<TracingPort>(std::move(port), *m_traceLog);
        return port;
    })
{
    m_progressStep.setInterval(ProgressStepMs);
    connect(&m_progressStep, &QTimer::timeout, this, [this] {
        if (m_progress)
            m_progress->setValue((m_progress->value() + 1) % (ProgressWindow::Maximum + 1));
    });
    connect(&m_runner, &ExchangeRunner::finished, this, &ExchangeController::ended);
}

ExchangeController::~ExchangeController()
{
    if (m_runner.isBusy()) {
        m_runner.requestStop();
        m_runner.waitForFinished();
    }
}

void ExchangeController::requestStop()
{
    m_runner.requestStop();
    if (m_openMessage)
        m_openMessage->done(QMessageBox::Ok);
}

bool ExchangeController::start(ExchangeRunner::Job job, bool showsProgress)
{
    if (m_runner.isBusy())
        return false;
    Q_EMIT started();
    m_elapsed.start();
    ExchangeRunner::Job run = job;
    if (showsProgress) {
        run = [this, job](SerialPort &port, Clock &clock) {
            ProgressOnFirstFrame watched(port, this);
            job(watched, clock);
        };
    }
    if (!m_runner.start(std::move(run))) {
        Q_EMIT finished();
        return false;
    }
    return true;
}

void ExchangeController::ended()
{
    closeProgress();
    Q_EMIT finished();
}

bool ExchangeController::startJob(ExchangeRunner::Job job)
{
    return start(std::move(job), false);
}

bool ExchangeController::startWrite(const PageWrite &write, const QString &portName, const QString &folder,
                                    const QString &generation)
{
    const PageSpec *page = write.page;
    const ValueSet values = write.values;
    return start([this, page, values, portName, folder, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        store.guardAgainstChangesSince(generation);
        const QString name = pageDisplayName(*page);
        WindowFeedback feedback(this, name);
        QElapsedTimer elapsed;
        elapsed.start();
        const WriteResult result = runWriteTransaction(*page, values, portName, port, clock, feedback, store);
        const qint64 ms = elapsed.elapsed();
        runOnThreadOf(this, [&] {
            const bool ok = result.outcome == WriteOutcome::Answered;
            setResult(writeResultLine(name, outcomeText(result), ok ? ms : -1), ok);
            if (!result.saved)
                Q_EMIT storeProblem(result.saveProblem);
        });
    }, true);
}

bool ExchangeController::startBatch(const std::vector<PageWrite> &writes, const QString &portName, const QString &folder,
                                    const QString &generation)
{
    return start([this, writes, portName, folder, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        store.guardAgainstChangesSince(generation);
        QElapsedTimer elapsed;
        elapsed.start();
        QString saveProblem;
        QStringList summary;
        QStringList details;
        bool allOk = true;
        std::size_t index = 0;
        for (; index < writes.size(); ++index) {
            const PageWrite &write = writes[index];
            const QString name = pageDisplayName(*write.page);
            WindowFeedback feedback(this, name);
            const WriteResult result = runWriteTransaction(*write.page, write.values, portName, port, clock, feedback, store);
            allOk = allOk && result.outcome == WriteOutcome::Answered;
            summary << QStringLiteral("第%1页%2").arg(write.page->id, shortOutcome(result.outcome));
            details << name + QStringLiteral("：") + outcomeText(result);
            if (!result.saved && saveProblem.isEmpty())
                saveProblem = result.saveProblem;
            clock.sleep(BatchPause);
            // Without a port the other pages cannot be written either: one message is enough.
            if (result.outcome == WriteOutcome::PortError || m_runner.isStopRequested()) {
                ++index;
                break;
            }
        }
        for (; index < writes.size(); ++index) {
            summary << QStringLiteral("第%1页未写入").arg(writes[index].page->id);
            details << pageDisplayName(*writes[index].page) + QStringLiteral("：未写入");
        }
        const qint64 ms = elapsed.elapsed();
        runOnThreadOf(this, [&] {
            const QString head = allOk ? QStringLiteral("写入2-7页：全部写入成功") + secondsText(ms)
                                       : QStringLiteral("写入2-7页：");
            setResult(allOk ? head : head + summary.join(QStringLiteral("，")), allOk, details);
            if (!saveProblem.isEmpty())
                Q_EMIT storeProblem(saveProblem);
        });
    }, true);
}

bool ExchangeController::startIdentityQuery(const QString &portName)
{
    return start([this, portName](SerialPort &port, Clock &clock) {
        WindowFeedback feedback(this, QStringLiteral("版本查询"));
        QElapsedTimer elapsed;
        elapsed.start();
        const IdentityResult result = runIdentityQuery(portName, port, clock, feedback);
        const qint64 ms = elapsed.elapsed();
        runOnThreadOf(this, [&] {
            if (result.answered)
                setResult(QStringLiteral("版本查询：型号 %1，IMEI %2").arg(result.model, result.imei) + secondsText(ms), true);
            else if (result.portError)
                setResult(QStringLiteral("版本查询：串口错误：") + result.message, false);
            else
                setResult(QStringLiteral("版本查询：设备无应答"), false);
        });
    }, true);
}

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
    if (!m_progress)
        m_progress = new ProgressWindow(m_window);
    m_progress->stopTimer();
    m_progress->show();
    m_progress->move(m_window->pos() + QPoint(twipsToPixels(3735), twipsToPixels(3495)));
    m_progress->raise();
    if (!m_progressStep.isActive())
        m_progressStep.start();
}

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
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("message"));
    if (!pageName.isEmpty())
        box.setInformativeText(pageName);
    m_openMessage = &box;
    box.exec();
}

} // namespace gsmalarm
