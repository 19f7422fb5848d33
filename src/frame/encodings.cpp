/*
 * Converts field texts and check states to frame bytes and back. Packers write through
 * CommandFrame::set into a frame already filled with 0xFF, so places they leave alone stay unused;
 * decoders read plain bytes through byteAt, which gives the same 0xFF past the end. A packer that
 * can refuse a text finds the error before its first write, so a refused field leaves the frame
 * unchanged. checkSeconds and checkNumber hold the narrower input rules; no packer calls them, so
 * callers have to.
 */
#include "frame/encodings.h"

#include <QStringList>

#include <limits>

namespace gsmalarm {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

std::uint8_t byteAt(const QByteArray &bytes, int offset)
{
    // The cast keeps a byte such as 0xFF from widening to a negative int where char is signed.
    return offset >= 0 && offset < bytes.size() ? std::uint8_t(bytes.at(offset)) : 0xFF;
}

QString nibbles(const QByteArray &bytes, int offset, int width)
{
    QString digits;
    for (int i = 0; i < width; ++i) {
        const std::uint8_t byte = byteAt(bytes, offset + i);
        digits += QString::number(byte >> 4, 16).toUpper();
        digits += QString::number(byte & 0x0F, 16).toUpper();
    }
    // Bytes 12 34 5F FF give "12345FFF" and come out as "12345"; an F before another digit stays.
    while (digits.endsWith(QLatin1Char('F')))
        digits.chop(1);
    return digits;
}

} // namespace

std::optional<EncodingError> packPhone(CommandFrame &frame, int offset, const QString &text)
{
    int nibbles[PackedPhoneDigits];
    for (int i = 0; i < PackedPhoneDigits; ++i) {
        if (i >= text.size()) {
            nibbles[i] = 0xF;
            continue;
        }
        const int value = hexValue(text.at(i));
        if (value < 0)
            return EncodingError{EncodingError::Reason::NotHexDigit, i + 1, text.at(i)};
        nibbles[i] = value;
    }
    // Reached only when all 16 places are valid. "12345" becomes 12 34 5F followed by five bytes
    // of FF.
    for (int k = 0; k < PackedPhoneWidth; ++k)
        frame.set(offset + k, std::uint8_t((nibbles[2 * k] << 4) | nibbles[2 * k + 1]));
    return std::nullopt;
}

QString decodePhone(const QByteArray &bytes, int offset)
{
    return nibbles(bytes, offset, PackedPhoneWidth);
}

void packUcs2Text(CommandFrame &frame, int offset, const QString &text, int capBytes)
{
    // An odd cap rounds down, so no half code unit is written. U+4E2D goes out as 4E 2D.
    const int characters = qMin(int(text.size()), capBytes / 2);
    for (int k = 0; k < characters; ++k) {
        const char16_t code = text.at(k).unicode();
        frame.set(offset + 2 * k, std::uint8_t(code >> 8));
        frame.set(offset + 2 * k + 1, std::uint8_t(code & 0xFF));
    }
}

QString decodeUcs2Text(const QByteArray &bytes, int offset, int capBytes)
{
    QString text;
    for (int i = 0; i + 1 < capBytes; i += 2) {
        const auto code = char16_t(byteAt(bytes, offset + i) << 8 | byteAt(bytes, offset + i + 1));
        // 0xFFFF is the filler packUcs2Text leaves and is no Unicode character, so it can mark the
        // end; through byteAt a short frame ends here too.
        if (code == 0xFFFF)
            break;
        text += QChar(code);
    }
    return text;
}

void packCheck(CommandFrame &frame, int offset, int checkState, std::uint8_t tickedValue, std::uint8_t clearValue)
{
    if (checkState == 1)
        frame.set(offset, tickedValue);
    else if (checkState == 0)
        frame.set(offset, clearValue);
}

int decodeCheck(std::uint8_t byte, std::uint8_t tickedValue, std::uint8_t clearValue)
{
    // tickedValue is tested first and wins if both values are equal.
    if (byte == tickedValue)
        return 1;
    if (byte == clearValue)
        return 0;
    return -1;
}

std::optional<EncodingError> parseSeconds(const QString &text, int *clampedSeconds)
{
    // Surrounding blanks are tolerated; inside, an optional sign and decimal digits only.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return EncodingError{EncodingError::Reason::Empty, 0, QChar()};
    // Blanks cut from the front still count in the reported position: in " 12x" leading is 1 and
    // the x sits at i = 2, which gives position 4.
    const int leading = int(text.indexOf(trimmed.at(0)));
    int i = 0;
    bool negative = false;
    if (trimmed.at(0) == u'-' || trimmed.at(0) == u'+') {
        negative = trimmed.at(0) == u'-';
        i = 1;
        if (trimmed.size() == 1)
            return EncodingError{EncodingError::Reason::NotWholeNumber, leading + 1, trimmed.at(0)};
    }
    qint64 value = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return EncodingError{EncodingError::Reason::NotWholeNumber, leading + i + 1, c};
        // The value can reach 65535 * 10 + 9 = 655359 at most, so a long run of digits cannot
        // overflow it, while the characters after that are still checked.
        if (value <= 65535) // beyond that the value is clamped anyway
            value = value * 10 + (c.unicode() - u'0');
    }
    // The clamp below turns "-5" into 0 and "70000" into 65535.
    if (negative)
        value = -value;
    *clampedSeconds = int(qBound(qint64(0), value, qint64(65535)));
    return std::nullopt;
}

std::optional<EncodingError> packSecondsWord(CommandFrame &frame, int offset, const QString &text)
{
    int seconds = 0;
    if (auto error = parseSeconds(text, &seconds))
        return error;
    // 300 is 0x012C and goes out as 01 2C.
    frame.set(offset, std::uint8_t(seconds >> 8));
    frame.set(offset + 1, std::uint8_t(seconds & 0xFF));
    return std::nullopt;
}

std::optional<EncodingError> checkSeconds(const QString &text)
{
    if (text.isEmpty())
        return EncodingError{EncodingError::Reason::Empty, 0, QChar()};
    qint64 value = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return EncodingError{EncodingError::Reason::NotWholeNumber, i + 1, c};
        if (value <= MaxSeconds) // beyond that it is out of range whatever follows
            value = value * 10 + (c.unicode() - u'0');
    }
    // The position is 0 because the whole value is refused, not one character: "0" and "70000"
    // both end here.
    if (value < MinSeconds || value > MaxSeconds)
        return EncodingError{EncodingError::Reason::OutOfRange, 0, QChar()};
    return std::nullopt;
}

int decodeSecondsWord(const QByteArray &bytes, int offset)
{
    // A word that was never packed, or lies past the end, reads as 65535, the same as the longest
    // delay.
    return byteAt(bytes, offset) << 8 | byteAt(bytes, offset + 1);
}

void packNumber(CommandFrame &frame, int offset, const QString &text, int digits)
{
    for (int k = 0; k < digits / 2; ++k) {
        // "-10" in 6 digits becomes D1 0F FF, since the minus is 0x2D and only its low four bits
        // are kept; decodeNumber then gives "D10".
        const int high = 2 * k < text.size() ? text.at(2 * k).unicode() & 0x0F : 0xF;
        const int low = 2 * k + 1 < text.size() ? text.at(2 * k + 1).unicode() & 0x0F : 0xF;
        frame.set(offset + k, std::uint8_t((high << 4) | low));
    }
}

std::optional<EncodingError> checkNumber(const QString &text, int digits)
{
    bool point = false;
    bool digit = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (!(c == u'-' && i == 0))
            return EncodingError{EncodingError::Reason::NotNumber, i + 1, c};
    }
    if (!text.isEmpty() && !digit) // "-", ".", "-."
        return EncodingError{EncodingError::Reason::NotNumber, 0, QChar()};
    // Tested last, so a wrong character is reported with its position even when the text is also
    // too long.
    if (text.size() > digits)
        return EncodingError{EncodingError::Reason::TooLong, 0, QChar(), digits};
    return std::nullopt;
}

QString decodeNumber(const QByteArray &bytes, int offset, int digits)
{
    return nibbles(bytes, offset, digits / 2);
}

bool isRelayChoiceItem(const QString &item)
{
    if (item == QStringLiteral("无"))
        return true;
    // The size test has to come first, as at(0) and at(1) need two characters to exist.
    return item.size() == 2 && item.at(0) == u'J' && item.at(1) >= u'1' && item.at(1) <= u'8';
}

std::uint8_t relayChoiceByte(const QString &item)
{
    // "J3" gives 0x33, the code of the character 3 and not the number 3; "J9" gives 0xFF just as
    // "无" does.
    if (!isRelayChoiceItem(item) || item == QStringLiteral("无"))
        return 0xFF;
    return std::uint8_t(item.at(1).unicode() & 0xFF);
}

QString decodeRelayChoice(std::uint8_t byte)
{
    return byte == 0xFF ? QStringLiteral("无") : QStringLiteral("J") + QChar(byte);
}

void packUnit(CommandFrame &frame, int offset, const QString &text)
{
    const int characters = qMin(int(text.size()), UnitBytesWidth);
    // "V" writes 56 and leaves the other two bytes at the frame's 0xFF.
    for (int k = 0; k < characters; ++k)
        frame.set(offset + k, std::uint8_t(text.at(k).unicode() & 0xFF));
}

QString decodeUnit(const QByteArray &bytes, int offset)
{
    QString unit;
    for (int i = 0; i < UnitBytesWidth; ++i) {
        const std::uint8_t byte = byteAt(bytes, offset + i);
        // Filler is skipped rather than taken as an end, so a character after an 0xFF byte is
        // still read.
        if (byte != 0xFF)
            unit += QChar(byte);
    }
    return unit;
}

} // namespace gsmalarm
