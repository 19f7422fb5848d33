#include "app/exchange.h"

#include "port/stoppable.h"


namespace gsmalarm {

ExchangeRunner::ExchangeRunner(SerialPortFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{
    connect(&m_worker, &Worker::finished, this, &ExchangeRunner::finished);
}

ExchangeRunner::~ExchangeRunner()
{
    if (isBusy()) {
        requestStop();
        waitForFinished();
    }
}

bool ExchangeRunner::start(Job job)
{
    if (isBusy())
        return false;
    m_stop = false;
    return m_worker.start([job = std::move(job), factory = m_factory, stop = &m_stop] {
        // Made here, so that it belongs to this thread.
        std::unique_ptr<SerialPort> port = factory();
        StoppablePort stoppablePort(*port, *stop);
        SystemClock systemClock;
        StoppableClock clock(systemClock, *stop);
        job(stoppablePort, clock);
        port->close();
    });
}

void ExchangeRunner::requestStop()
{
    m_stop = true;
}

void ExchangeRunner::waitForFinished()
{
    // The job may be waiting for this thread to render one of its events.
    m_worker.waitForFinished(QDeadlineTimer(QDeadlineTimer::Forever), Worker::Events::Handle);
}

} // namespace gsmalarm
