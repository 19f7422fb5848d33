#pragma once

#include <QByteArray>
#include <QString>

namespace gsmalarm {

// The identity reply of a correctly connected device: 16 bytes, of which the first 9 are the IMEI
// as 18 decimal digits (two a byte, high digit first) and the last 7 are not shown.
constexpr int IdentityReplyLength = 16;
constexpr int IdentityImeiBytes = 9;

// The IMEI every correctly connected device shows; another number means a wrong port or cable.
QString expectedImei();

// The IMEI field's text for a reply: every byte but the last 7, two uppercase hex digits each.
QString identityDigits(const QByteArray &reply);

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

} // namespace gsmalarm
