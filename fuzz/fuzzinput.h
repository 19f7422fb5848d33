#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace gsmalarm::fuzz {

// Reads an input from the front; past its end every read gives zero, so any input is complete.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_position >= m_size; }

    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_position++]; }

    std::uint16_t word()
    {
        const std::uint16_t high = byte();
        return std::uint16_t(high << 8 | byte());
    }

    // A text of up to about 750 UTF-16 code units, so that lengths beyond every field and beyond a
    // one-byte count occur. Most bytes pick a character that matters to some encoding (digits, hex
    // letters, signs, blanks, line breaks, Chinese, a relay item's letter, full-width and other
    // scripts' digits); 0xF0 and above take the next two bytes as a raw code unit, lone surrogates
    // and NUL included.
    QString text()
    {
        static const char16_t alphabet[] = u"0123456789ABCDEFabcdef +-*#.,\r\n\tJV无设防打开第一路０١²\u3000\u00A0\uFFFF";
        constexpr int alphabetSize = int(sizeof alphabet / sizeof alphabet[0]) - 1;
        const int lengthByte = byte();
        const int length = lengthByte < 200 ? lengthByte : 200 + (lengthByte - 200) * 10;
        QString result;
        result.reserve(length);
        for (int i = 0; i < length && !atEnd(); ++i) {
            const std::uint8_t b = byte();
            if (b >= 0xF0)
                result.append(QChar(word()));
            else
                result.append(QChar(alphabet[b % alphabetSize]));
        }
        return result;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace gsmalarm::fuzz
