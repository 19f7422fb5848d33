#include "serialport.h"

#include <thread>

namespace gsmalarm {

void SystemClock::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace gsmalarm
