#pragma once

#include <QByteArray>

namespace gsmalarm {

// The nine bytes the tool shows as the IMEI (123456789055559999) unless told otherwise.
QByteArray defaultImeiBytes();

// The identity reply: the IMEI bytes, then seven bytes the tool does not show.
QByteArray identityReply(const QByteArray &imeiBytes = defaultImeiBytes());

// What the device answers: the identity for the query, the frame's own length for the A/D board,
// one byte for every other write.
QByteArray normalReply(const QByteArray &frame, const QByteArray &imeiBytes = defaultImeiBytes());

} // namespace gsmalarm
