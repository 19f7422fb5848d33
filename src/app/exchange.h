#pragma once

#include "exchange/events.h"
#include "port/serialport.h"
#include "work/worker.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace gsmalarm {

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// Runs one device exchange at a time on a worker thread, so that the window keeps painting and its
// timers tick while the link blocks. The job gets a port made on the worker thread (the port's
// thread affinity) and a clock; both give up quickly once a stop is requested: the port then
// reports the line as gone and the clock stops sleeping, so the transaction ends down its own
// error path (port closed, values saved).
class ExchangeRunner : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void(SerialPort &port, Clock &clock)>;

    explicit ExchangeRunner(SerialPortFactory factory, QObject *parent = nullptr);
    ~ExchangeRunner() override;

    bool isBusy() const { return m_worker.isBusy(); }
    // Makes a port as each exchange gets it, before the stop: for a job that asks several ports at
    // once, each from its own thread (the factory may be called from any thread).
    const SerialPortFactory &portFactory() const { return m_factory; }
    // False when an exchange is already running.
    bool start(Job job);
    void requestStop();
    bool isStopRequested() const { return m_stop.load(); }
    // Waits for the running exchange, handling the events it posts meanwhile.
    void waitForFinished();

Q_SIGNALS:
    void finished();

private:
    SerialPortFactory m_factory;
    Worker m_worker{QStringLiteral("exchange")};
    std::atomic<bool> m_stop{false};
};

// Runs f on context's thread and returns when it has run. From the worker this is a blocking
// queued call; on the context's own thread a direct one.
template<typename Function>
void runOnThreadOf(QObject *context, Function &&function)
{
    if (QThread::currentThread() == context->thread())
        function();
    else
        QMetaObject::invokeMethod(context, std::forward<Function>(function), Qt::BlockingQueuedConnection);
}

// Where a use case run by the window reports: each event is rendered on the receiver's thread, and
// the use case goes on once it has been. So the events keep their order, what they point at is
// still there while they are rendered, and a message box holds the exchange until it is closed.
class ThreadRenderer : public EventSink
{
public:
    using Render = std::function<void(const ExchangeEvent &event)>;

    ThreadRenderer(QObject *receiver, Render render) : m_receiver(receiver), m_render(std::move(render)) {}

    void report(const ExchangeEvent &event) override
    {
        runOnThreadOf(m_receiver, [this, &event] { m_render(event); });
    }

private:
    QObject *m_receiver;
    Render m_render;
};

} // namespace gsmalarm
