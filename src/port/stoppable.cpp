/*
 * Lets another thread stop a running exchange through one shared atomic flag: the port then
 * behaves like a lost line and the clock ends its waits, while close() still reaches the real
 * port.
 */
#include "port/stoppable.h"
#include "text/text.h"

#include <algorithm>

namespace gsmalarm {

namespace {

using namespace std::chrono_literals;

constexpr auto SleepSlice = 5ms;
constexpr auto WaitSlice = 10ms;

} // namespace

bool StoppablePort::open(PortOpenError *error, QString *detail)
{
    if (m_stop.load()) {
        if (error)
            *error = PortOpenError::Other;
        if (detail)
            *detail = Text::tr("程序正在退出");
        return false;
    }
    return ForwardingPort::open(error, detail);
}

bool StoppablePort::output(const QByteArray &bytes)
{
    return !m_stop.load() && ForwardingPort::output(bytes);
}

int StoppablePort::inBufferCount()
{
    return m_stop.load() ? -1 : ForwardingPort::inBufferCount();
}

QByteArray StoppablePort::input(int maxBytes)
{
    return m_stop.load() ? QByteArray() : ForwardingPort::input(maxBytes);
}

// True after a stop sends the caller to inBufferCount(), which then answers -1.
bool StoppablePort::waitForInput(std::chrono::milliseconds timeout)
{
    return m_stop.load() || ForwardingPort::waitForInput(timeout);
}

void StoppableClock::sleepUntil(TimePoint moment)
{
    while (!m_stop.load()) {
        const TimePoint now = m_inner.now();
        if (now >= moment)
            break;
        // Measured from a fresh now each time: 12 ms left are slept as 5, 5 and about 2.
        m_inner.sleepUntil(std::min(moment, now + SleepSlice));
    }
}

bool StoppableClock::waitForInput(SerialPort &port, TimePoint moment)
{
    while (!m_stop.load()) {
        const TimePoint now = m_inner.now();
        if (now >= moment)
            return false;
        // False here may only mean that the slice ran out, so the loop checks the flag and the
        // moment again.
        if (m_inner.waitForInput(port, std::min(moment, now + WaitSlice)))
            return true;
    }
    return true;
}

} // namespace gsmalarm
