#pragma once

#include "frame/commandframe.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace gsmalarm {

// Why a text could not be packed. Errors are values: the window turns them into a message box,
// the command line into an exit status.
struct EncodingError
{
    enum class Reason {
        NotHexDigit,    // a phone text holds a character that is not 0-9, A-F or a-f
        NotWholeNumber, // a seconds text is not a whole decimal number
        Empty,          // a seconds text is empty
        OutOfRange,     // a seconds text is a whole number outside 1..65535 (input rule)
        NotNumber,      // a number text holds a character other than digits, one point and a leading minus (input rule)
        TooLong,        // a number text has more characters than its field carries (input rule)
    };
    Reason reason;
    int position = 0; // 1-based character position of the offending character, 0 when none
    QChar character;
    int limit = 0; // TooLong: the characters the field carries
};

inline constexpr int PackedPhoneWidth = 8;
inline constexpr int PackedPhoneDigits = 16;
inline constexpr int SecondsWordWidth = 2;
inline constexpr int SecondsWordDigits = 5; // 65535
inline constexpr int MinSeconds = 1;
inline constexpr int MaxSeconds = 65535;
inline constexpr int PackedNumberWidth = 3;
inline constexpr int PackedNumberDigits = 6;
inline constexpr int PackedNumberShortDigits = 4;
inline constexpr int UnitBytesWidth = 3;
inline constexpr int UnitCharacters = 3;
inline constexpr std::uint8_t FlagOn = 0xFF;
inline constexpr std::uint8_t FlagOff = 0x00;

// Each encoding packs a text or state into a frame and decodes it back from the frame's bytes; a
// byte beyond the frame's end reads as 0xFF.

// Phone text as 16 hexadecimal nibbles in reading order; a missing character counts as F.
// Only the first 16 characters are looked at; any of them that is not a hexadecimal digit refuses
// the whole field, since the device would otherwise receive a number nobody typed.
std::optional<EncodingError> packPhone(CommandFrame &frame, int offset, const QString &text);
// The nibbles as upper-case hexadecimal digits, trailing F (the unused places) dropped.
QString decodePhone(const QByteArray &bytes, int offset);

// Free text as 16-bit codes, high byte first, at most capBytes / 2 code units; the rest stays 0xFF.
void packUcs2Text(CommandFrame &frame, int offset, const QString &text, int capBytes);
// The code units up to the first 0xFFFF or the cap.
QString decodeUcs2Text(const QByteArray &bytes, int offset, int capBytes);

// A check box: ticked (1) gives onValue, clear (0) offValue, the grey state (2) leaves 0xFF.
void packCheck(CommandFrame &frame, int offset, int checkState, std::uint8_t tickedValue, std::uint8_t clearValue);
// 1 for tickedValue, 0 for clearValue, -1 for any other byte.
int decodeCheck(std::uint8_t byte, std::uint8_t tickedValue, std::uint8_t clearValue);

// Seconds as an unsigned 16-bit word, high byte first, clamped to 0..65535.
std::optional<EncodingError> packSecondsWord(CommandFrame &frame, int offset, const QString &text);
std::optional<EncodingError> parseSeconds(const QString &text, int *clampedSeconds);
int decodeSecondsWord(const QByteArray &bytes, int offset);
// What a person may give as seconds: decimal digits only (no sign, no blanks), a value from 1 to
// 65535. The word itself carries 0, but a delay of 0 is what switch output is for. The window, the
// profile import and every write keep this rule, so the clamping above is never what a user meets.
std::optional<EncodingError> checkSeconds(const QString &text);

// Number text of the A/D board: characters 1..digits as nibbles (low four bits of each code),
// a missing position gives F. digits is 6 (three bytes) or 4 (two bytes).
void packNumber(CommandFrame &frame, int offset, const QString &text, int digits);
// What a person may give as an A/D number: empty, or an optional leading minus, then digits with at
// most one decimal point ("-10", "5.000", ".5"), at most digits characters in all. The minus reaches
// the board as nibble D and the point as E; a letter would reach it as a nibble nobody meant, and a
// character beyond the field would be cut.
std::optional<EncodingError> checkNumber(const QString &text, int digits);
// The nibbles as hexadecimal digits, trailing F dropped: a text of decimal digits comes back as it
// was; any other character comes back as the hexadecimal digit of its low four bits.
QString decodeNumber(const QByteArray &bytes, int offset, int digits);

// Relay drop-down item: "无" (or anything that is not one of the nine items) gives 0xFF,
// "J1".."J8" the low byte of the second character's code.
std::uint8_t relayChoiceByte(const QString &item);
bool isRelayChoiceItem(const QString &item);
// "无" for 0xFF, else "J" and the byte's character.
QString decodeRelayChoice(std::uint8_t byte);

// Unit text: characters 1..3 as the low byte of their codes, missing positions 0xFF.
void packUnit(CommandFrame &frame, int offset, const QString &text);
// The bytes that are not 0xFF, as characters.
QString decodeUnit(const QByteArray &bytes, int offset);

} // namespace gsmalarm
