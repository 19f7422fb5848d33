#include "app/exchange.h"

#include "port/stoppable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace gsmalarm {

ExchangeRunner::ExchangeRunner(SerialPortFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

ExchangeRunner::~ExchangeRunner()
{
    if (m_thread) {
        requestStop();
        waitForFinished();
    }
}

bool ExchangeRunner::start(Job job)
{
    if (m_thread)
        return false;
    m_stop = false;
    SerialPortFactory factory = m_factory;
    std::atomic<bool> *stop = &m_stop;
    m_thread = QThread::create([job = std::move(job), factory, stop] {
        // Made here, so that it belongs to this thread.
        std::unique_ptr<SerialPort> port = factory();
        StoppablePort stoppablePort(*port, *stop);
        SystemClock systemClock;
        StoppableClock clock(systemClock, *stop);
        job(stoppablePort, clock);
        port->close();
    });
    m_thread->setObjectName(QStringLiteral("exchange"));
    const quint64 generation = ++m_generation;
    connect(m_thread, &QThread::finished, this, [this, generation] {
        if (!m_thread || generation != m_generation)
            return; // already handled by waitForFinished
        m_thread->deleteLater();
        m_thread = nullptr;
        Q_EMIT finished();
    });
    m_thread->start();
    return true;
}

void ExchangeRunner::requestStop()
{
    m_stop = true;
}

void ExchangeRunner::waitForFinished()
{
    QThread *thread = m_thread;
    if (!thread)
        return;
    // The job may be waiting for this thread to render one of its events.
    while (!thread->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Deliver the finished signal now rather than whenever the loop next turns.
    if (m_thread == thread) {
        m_thread->deleteLater();
        m_thread = nullptr;
        Q_EMIT finished();
    }
}

} // namespace gsmalarm
