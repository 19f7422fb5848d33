#include "app/exchange.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <thread>

namespace gsmalarm {

namespace {

// The port the use case sees: the real one until a stop is asked for, then a line that is gone.
class StoppablePort : public ForwardingPort
{
public:
    StoppablePort(SerialPort &port, const std::atomic<bool> &stop) : ForwardingPort(port), m_stop(stop) {}

    bool open(PortOpenError *error, QString *detail) override
    {
        if (m_stop.load()) {
            if (error)
                *error = PortOpenError::Other;
            if (detail)
                *detail = QStringLiteral("程序正在退出");
            return false;
        }
        return ForwardingPort::open(error, detail);
    }
    bool output(const QByteArray &bytes) override { return !m_stop.load() && ForwardingPort::output(bytes); }
    int inBufferCount() override { return m_stop.load() ? -1 : ForwardingPort::inBufferCount(); }
    QByteArray input(int maxBytes) override { return m_stop.load() ? QByteArray() : ForwardingPort::input(maxBytes); }

private:
    const std::atomic<bool> &m_stop;
};

// Sleeps in short slices so that a stop is noticed within a few milliseconds. The slices run to
// one deadline, so that a sleep overshoots by one wake-up at most, not by one per slice.
class StoppableClock : public Clock
{
public:
    explicit StoppableClock(const std::atomic<bool> &stop) : m_stop(stop) {}

    void sleep(std::chrono::milliseconds duration) override
    {
        using namespace std::chrono_literals;
        constexpr std::chrono::steady_clock::duration slice = 5ms;
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (!m_stop.load()) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= 0ms)
                break;
            std::this_thread::sleep_for(std::min(left, slice));
        }
    }

private:
    const std::atomic<bool> &m_stop;
};

} // namespace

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
        StoppableClock clock(*stop);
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
