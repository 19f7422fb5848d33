#pragma once

#include "port/serialport.h"

#include <chrono>
#include <functional>

namespace gsmalarm {

enum class ReplyWait { Answered, Unanswered, LineLost };

// The one wait for a device's reply, shared by the page writes, the identity query and the
// station's probe. The count is read once, then up to pollLimit times it is tested, read again and
// slept on; the count read just before the last sleep is never tested. count holds the last count
// read (the one that passed the test when answered). giveUp, asked before each sleep, ends the
// wait early as unanswered.
ReplyWait waitForReply(SerialPort &port, Clock &clock, int replyBytes, std::chrono::milliseconds pollInterval,
                       int pollLimit, int *count, const std::function<bool()> &giveUp = {});

} // namespace gsmalarm
