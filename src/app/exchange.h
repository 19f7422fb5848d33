#pragma once

#include "link/serialport.h"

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

    bool isBusy() const { return m_thread != nullptr; }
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
    QThread *m_thread = nullptr;
    quint64 m_generation = 0;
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

} // namespace gsmalarm
