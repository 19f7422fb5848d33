#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace gsmalarm {

// Command codes of the device protocol. A further frame of the same page adds 0x10 to the code of
// the frame before it.
namespace CommandCode {
inline constexpr std::uint8_t IdentityQuery = 0x31;
inline constexpr std::uint8_t SmsCommandsFirst = 0x32;
inline constexpr std::uint8_t SmsCommandsSecond = 0x42;
inline constexpr std::uint8_t Dtmf = 0x33;
inline constexpr std::uint8_t RingRelay8 = 0x34;
inline constexpr std::uint8_t RingRelays1To7 = 0x92;
inline constexpr std::uint8_t RelayOutputs = 0x35;
inline constexpr std::uint8_t SmsDataTransfer = 0x36;
inline constexpr std::uint8_t Alarm1 = 0x37;
inline constexpr std::uint8_t Alarm2First = 0x38;
inline constexpr std::uint8_t Alarm2Second = 0x48;
inline constexpr std::uint8_t Alarm2Third = 0x58;
inline constexpr std::uint8_t Alarm2Fourth = 0x68;
inline constexpr std::uint8_t AdBoard = 0x99;
} // namespace CommandCode

// Fixed frame length of each command, in bytes.
namespace FrameLength {
inline constexpr int IdentityQuery = 8;
inline constexpr int SmsCommandsFirst = 248;
inline constexpr int SmsCommandsSecond = 249;
inline constexpr int Dtmf = 57;
inline constexpr int RingRelay8 = 59;
inline constexpr int RingRelays1To7 = 176;
inline constexpr int RelayOutputs = 24;
inline constexpr int SmsDataTransfer = 19;
inline constexpr int Alarm1 = 274;
inline constexpr int Alarm2 = 248;
inline constexpr int AdBoardFirst = 250;
inline constexpr int AdBoardSecond = 249;
inline constexpr int Longest = Alarm1;
} // namespace FrameLength

inline constexpr int FrameHeaderLength = 8;
inline constexpr char FrameSignature[] = "COMSMSA";

// One command frame: a fixed-length byte array, every byte 0xFF until a field is packed, then the
// header "COMSMSA" and the command code. No length field, checksum or terminator.
class CommandFrame
{
public:
    CommandFrame(std::uint8_t commandCode, int length);

    std::uint8_t commandCode() const { return static_cast<std::uint8_t>(m_bytes.at(7)); }
    int size() const { return int(m_bytes.size()); }
    const QByteArray &bytes() const { return m_bytes; }

    std::uint8_t at(int offset) const { return static_cast<std::uint8_t>(m_bytes.at(offset)); }
    void set(int offset, std::uint8_t value);

    // Uppercase hexadecimal byte pairs separated by single spaces.
    QString toHex() const;

private:
    QByteArray m_bytes;
};

// The 8-byte identity query: the header alone.
CommandFrame identityQueryFrame();

// Uppercase hexadecimal byte pairs separated by single spaces.
QString toHexPairs(const QByteArray &bytes);

} // namespace gsmalarm
