/*
 * Sorts the bytes of an identity reply into one of four shapes and fills in the IMEI digits only
 * when the shape is valid.
 */
#include "frame/identityreply.h"

#include "frame/commandframe.h"

namespace gsmalarm {

namespace {

constexpr int HiddenTrailingBytes = 7;

} // namespace

QString expectedImei()
{
    return QStringLiteral("123456789055559999");
}

QString identityDigits(const QByteArray &reply)
{
    QString digits;
    // 16 bytes leave 9, hence 18 digits; for 7 or fewer the signed difference is not positive and
    // the text stays empty.
    for (qsizetype j = 0; j < reply.size() - HiddenTrailingBytes; ++j)
        digits += QStringLiteral("%1").arg(quint8(reply.at(j)), 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

IdentityReading readIdentityReply(const QByteArray &reply)
{
    IdentityReading reading;
    // Comes before the length test, which would report an 8-byte echo as WrongLength.
    if (reply.startsWith(identityQueryFrame().bytes())) {
        reading.shape = IdentityShape::Echo;
        return reading;
    }
    if (reply.size() != IdentityReplyLength) {
        reading.shape = IdentityShape::WrongLength;
        return reading;
    }
    for (int i = 0; i < IdentityImeiBytes; ++i) {
        const auto byte = quint8(reply.at(i));
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9) {
            reading.shape = IdentityShape::NotDigits;
            return reading;
        }
    }
    reading.shape = IdentityShape::Identity;
    reading.imei = identityDigits(reply);
    return reading;
}

} // namespace gsmalarm
