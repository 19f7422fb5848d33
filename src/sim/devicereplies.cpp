#include "devicereplies.h"

#include "frame/commandframe.h"

namespace gsmalarm {

QByteArray defaultImeiBytes()
{
    return QByteArray::fromHex("123456789055559999");
}

QByteArray identityReply(const QByteArray &imeiBytes)
{
    return imeiBytes + QByteArrayLiteral("SIM-1.0");
}

QByteArray normalReply(const QByteArray &frame, const QByteArray &imeiBytes)
{
    const auto code = std::uint8_t(frame.at(7));
    if (code == CommandCode::IdentityQuery)
        return identityReply(imeiBytes);
    // The A/D board's reply is as long as the frame it answers; the tool only counts it.
    if (code == CommandCode::AdBoard)
        return frame;
    return QByteArray(1, char(code));
}

} // namespace gsmalarm
