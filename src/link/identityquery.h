#pragma once

#include "link/serialport.h"

#include <QString>

#include <functional>

namespace gsmalarm {

// What the user sees of an identity query. Nothing by default: the command line and the port
// finder show only part of it, and read the outcome from the result.
class IdentityFeedback
{
public:
    virtual ~IdentityFeedback() = default;
    virtual void setQueryButtonEnabled(bool) {}
    virtual void openProgress() {}               // shown without its timer
    virtual void setProgressValue(int) {}
    virtual void closeProgress() {}
    virtual void setModel(const QString &) {}    // page 1's Text1
    virtual void setImei(const QString &) {}     // page 1's Text2
    virtual void showFailure(const QString &, const QString &) {} // returns when closed
    virtual void showError(const QString &, const QString &) {}
};

struct IdentityResult
{
    bool answered = false;
    bool portError = false;
    QString model;
    QString imei;
    QString message;
    PortOpenError openError = PortOpenError::None; // why the port did not open
    QString openDetail;                            // who holds it, the group that may use it
    QByteArray reply;                              // the bytes read
};

QString identityFailureTitle();
QString identityFailureText();
// The IMEI field's text for a reply: every byte but the last 7, two uppercase hex digits each.
QString identityDigits(const QByteArray &reply);

// The identity reply of a correctly connected device: 16 bytes, of which the first 9 are the IMEI
// as 18 decimal digits (two a byte, high digit first) and the last 7 are not shown.
constexpr int IdentityReplyLength = 16;
constexpr int IdentityImeiBytes = 9;
// The IMEI every correctly connected device shows; another number means a wrong port or cable.
QString expectedImei();

enum class IdentityShape {
    Identity,    // 16 bytes, the first 9 decimal digits
    Echo,        // our own request came back: a loopback plug or an echoing line
    WrongLength, // not 16 bytes
    NotDigits,   // 16 bytes, but the first 9 are not decimal digits
};

struct IdentityReading
{
    IdentityShape shape = IdentityShape::WrongLength;
    QString imei; // the digits, when the shape is Identity
};

// The one reader of an identity reply, for everything that has to decide whether a device answered.
IdentityReading readIdentityReply(const QByteArray &reply);

// What one identity request finds on a line.
enum class LineState {
    NoPort,        // the port is not there (an adapter or a device's own USB line unplugged)
    PortProblem,   // the port is there but cannot be used; message says why
    Silent,        // nothing came back
    NotADevice,    // bytes came back, but no identity reply: an echo, line noise, another shape
    WrongIdentity, // an identity reply with another number than expectedImei()
    Device,        // the identity of a correctly connected device
};

struct IdentityProbe
{
    LineState state = LineState::Silent;
    IdentityReading reading;
    QByteArray received; // every byte that came back
    QString message;     // for PortProblem
};

// A quick look for a device, for the production line: opens the port, sends the identity request,
// waits at most about 120 ms for 16 bytes and 10 ms more for the line to stay quiet (a chattering
// line sends on), reads what came and closes the port (left open for a device when asked, for
// writing it at once). giveUp ends the wait early.
IdentityProbe probeIdentity(const QString &portName, SerialPort &port, Clock &clock,
                            const std::function<bool()> &giveUp = {}, bool keepOpenForDevice = false);

IdentityResult runIdentityQuery(const QString &portName, SerialPort &port, Clock &clock, IdentityFeedback &feedback);

} // namespace gsmalarm
