#pragma once

#include "port/serialport.h"

#include <chrono>
#include <functional>

namespace gsmalarm {

enum class ReplyWait { Answered, Unanswered, LineLost };

// The one wait for a device's reply, shared by the page writes, the identity query and the
// station's probe. It lasts pollLimit steps of pollInterval from its start (a deadline, not a sum
// of sleeps) and looks at the count at every step, and at once whenever bytes arrive in between.
// A step's look tests the count read just before it (so without bytes arriving, the count is read
// pollLimit + 1 times and tested pollLimit times, and the wait ends unanswered at the deadline).
// count holds the last count read (the one that passed the test when answered). giveUp, asked
// before each wait, ends it early as unanswered.
ReplyWait waitForReply(SerialPort &port, Clock &clock, int replyBytes, std::chrono::milliseconds pollInterval,
                       int pollLimit, int *count, const std::function<bool()> &giveUp = {});

} // namespace gsmalarm
