#pragma once

// Asking the device who it is: page 1's identity query (with its progress steps) and the production
// line's quick probe. Both end in the one identity verdict.
#include "exchange/writetransaction.h"
#include "frame/identityreply.h"

#include <functional>

namespace gsmalarm {

// Page 1's identity query: open the port, send the query, wait for the first byte of the reply as a
// write waits, let the rest arrive, read it, step the progress bar, close the port. The IMEI field
// shows the reply's digits whatever they are; the verdict says whether this is the device.
IdentityResult queryIdentity(ExchangeContext &context);

// What one quick look finds on a line.
enum class LineState {
    NoPort,      // the port is not there (an adapter or a device's own USB line unplugged)
    PortProblem, // the port is there but cannot be used; message says why
    Silent,      // nothing came back
    Answered,    // something came back: the verdict says whether it is the device
};

struct IdentityProbe
{
    LineState state = LineState::Silent;
    IdentityVerdict verdict = IdentityVerdict::NoAnswer;
    QString imei;        // the digits, for an identity reply
    QByteArray received; // every byte that came back
    PortOpenError openError = PortOpenError::None;
    QString openDetail;

    bool isDevice() const { return state == LineState::Answered && verdict == IdentityVerdict::Correct; }
};

// A quick look for a device, for the production line: opens the port, sends the identity request,
// waits at most about 120 ms for 16 bytes and 10 ms more for the line to stay quiet (a chattering
// line sends on), reads what came and closes the port (left open for a device when asked, for
// writing it at once). Reports nothing; context.stopRequested ends the wait early.
IdentityProbe probeIdentity(ExchangeContext &context, bool keepOpenForDevice = false);

} // namespace gsmalarm
