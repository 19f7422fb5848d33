#pragma once

#include "port/serialport.h"

#include <atomic>

namespace gsmalarm {

// The port an exchange sees when it can be stopped: the real one until a stop is asked for, then a
// line that is gone, so that the exchange ends down its own error path (port closed, values saved).
class StoppablePort : public ForwardingPort
{
public:
    StoppablePort(SerialPort &port, const std::atomic<bool> &stop) : ForwardingPort(port), m_stop(stop) {}

    bool open(PortOpenError *error, QString *detail) override;
    bool output(const QByteArray &bytes) override;
    int inBufferCount() override;
    QByteArray input(int maxBytes) override;
    bool waitForInput(std::chrono::milliseconds timeout) override;

private:
    const std::atomic<bool> &m_stop;
};

// Another clock's waits in short slices, so that a stop is noticed within a few milliseconds. The
// slices run to one deadline, so that a wait overshoots by one wake-up at most, not by one per
// slice. After a stop every wait ends at once. Safe to share between threads when the clock it
// wraps is.
class StoppableClock : public Clock
{
public:
    StoppableClock(Clock &inner, const std::atomic<bool> &stop) : m_inner(inner), m_stop(stop) {}

    TimePoint now() const override { return m_inner.now(); }
    QDateTime wallTime() const override { return m_inner.wallTime(); }
    void sleepUntil(TimePoint moment) override;
    // True once stopped: the port then reports its line as gone.
    bool waitForInput(SerialPort &port, TimePoint moment) override;

private:
    Clock &m_inner;
    const std::atomic<bool> &m_stop;
};

} // namespace gsmalarm
