#include "port/replywait.h"

namespace gsmalarm {

ReplyWait waitForReply(SerialPort &port, Clock &clock, int replyBytes, std::chrono::milliseconds pollInterval,
                       int pollLimit, int *count, const std::function<bool()> &giveUp)
{
    *count = port.inBufferCount();
    if (*count < 0)
        return ReplyWait::LineLost;
    int attempts = 0;
    for (;;) {
        if (*count >= replyBytes)
            return ReplyWait::Answered;
        *count = port.inBufferCount();
        if (*count < 0)
            return ReplyWait::LineLost;
        if (giveUp && giveUp())
            return ReplyWait::Unanswered;
        clock.sleep(pollInterval);
        ++attempts;
        if (attempts >= pollLimit)
            return ReplyWait::Unanswered;
    }
}

} // namespace gsmalarm
