#include "port/replywait.h"

#include <algorithm>

namespace gsmalarm {

ReplyWait waitForReply(SerialPort &port, Clock &clock, int replyBytes, std::chrono::milliseconds pollInterval,
                       int pollLimit, int *count, const std::function<bool()> &giveUp)
{
    const Clock::TimePoint start = clock.now();
    const Clock::TimePoint deadline = start + pollInterval * pollLimit;
    *count = port.inBufferCount();
    if (*count < 0)
        return ReplyWait::LineLost;
    for (;;) {
        if (*count >= replyBytes)
            return ReplyWait::Answered;
        *count = port.inBufferCount();
        if (*count < 0)
            return ReplyWait::LineLost;
        if (giveUp && giveUp())
            return ReplyWait::Unanswered;
        // The looks stay on their steps from the start, however late a wake-up comes; bytes that
        // arrive in between are looked at as they come.
        const auto steps = (clock.now() - start) / pollInterval + 1;
        const Clock::TimePoint look = std::min(start + steps * pollInterval, deadline);
        if (clock.waitForInput(port, look)) {
            *count = port.inBufferCount();
            if (*count < 0)
                return ReplyWait::LineLost;
            continue;
        }
        if (clock.now() >= deadline)
            return ReplyWait::Unanswered;
    }
}

} // namespace gsmalarm
