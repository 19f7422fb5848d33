/*
 * Supplies the clocks' waits: the base one only sleeps, while the system clock lets the port cut a
 * wait short.
 */
#include "serialport.h"

#include <thread>

namespace gsmalarm {

bool Clock::waitForInput(SerialPort &, TimePoint moment)
{
    sleepUntil(moment);
    return false;
}

QDateTime Clock::wallTime() const
{
    return QDateTime::currentDateTime();
}

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

void SystemClock::sleepUntil(TimePoint moment)
{
    std::this_thread::sleep_until(moment);
}

bool SystemClock::waitForInput(SerialPort &port, TimePoint moment)
{
    // Rounded up, so 0.4 ms left asks the port for 1 ms and not for a timeout of zero.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now());
    if (left.count() <= 0)
        return false;
    if (port.waitForInput(left))
        return true;
    sleepUntil(moment); // a port that cannot wait returns at once
    return false;
}

} // namespace gsmalarm
