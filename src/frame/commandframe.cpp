/*
 * Builds fixed-length command frames over a 0xFF filler for the field packers to write into, and
 * prints bytes as hexadecimal text.
 */
#include "frame/commandframe.h"

#include <QtGlobal>

namespace gsmalarm {

// A length below 8 is raised to 8 so that the header fits. The signature's terminating zero is not
// copied, since byte 7 holds the command code.
CommandFrame::CommandFrame(std::uint8_t commandCode, int length)
    : m_bytes(qMax(length, FrameHeaderLength), char(0xFF))
{
    for (int i = 0; i < 7; ++i)
        m_bytes[i] = FrameSignature[i];
    m_bytes[7] = char(commandCode);
}

void CommandFrame::set(int offset, std::uint8_t value)
{
    Q_ASSERT(offset >= 0 && offset < m_bytes.size());
    m_bytes[offset] = char(value);
}

QString CommandFrame::toHex() const
{
    return toHexPairs(m_bytes);
}

CommandFrame identityQueryFrame()
{
    return CommandFrame(CommandCode::IdentityQuery, FrameLength::IdentityQuery);
}

QString toHexPairs(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace gsmalarm
