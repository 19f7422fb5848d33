/*
 * Checks the field encodings byte for byte against worked examples. Most tests run a table through
 * packed(), which writes one field at offset 8 of a fresh frame and returns it as hex. Refusals
 * are tested on a frame of their own, so that the reason, the position and the untouched bytes can
 * all be seen. The input rules are tested apart from the packing because they are stricter:
 * packSecondsWord sends "0" as 00 00, while checkSeconds refuses it as OutOfRange.
 */
#include "frame/encodings.h"

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

// The bytes a single field writes, packed into a fresh frame at offset 8.
QString packed(const std::function<void(CommandFrame &)> &pack, int width)
{
    // Eight header bytes, the field and two guard bytes: a width of 3 gives 13 bytes with the
    // guards at 11 and 12. The pack function has to write at offset 8.
    CommandFrame frame(0x30, 8 + width + 2);
    pack(frame);
    // The two bytes past the field must stay 0xFF: no encoding writes outside its width.
    EXPECT_EQ(frame.at(8 + width), 0xFF);
    EXPECT_EQ(frame.at(8 + width + 1), 0xFF);
    return toHexPairs(frame.bytes().mid(8, width));
}

} // namespace

// The header is the ASCII letters COMSMSA followed by the command byte, here 0x36; the other 11 of
// the 19 bytes stay 0xFF.
TEST(CommandFrame, StartsAllFfWithHeader)
{
    const CommandFrame frame(0x36, 19);
    EXPECT_EQ(frame.toHex(), QStringLiteral("43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF FF FF FF"));
}

// Two characters share a byte, the first in the high half, and unused halves are F: "123" gives 12
// 3F. Hex letters count in either case. Eight bytes hold 16 characters, so the 18 of the fifth row
// lose their last two.
TEST(PackedPhone, WorkedExamples)
{
    const struct { const char16_t *text; const char *bytes; } cases[] = {
        {u"12345678905", "12 34 56 78 90 5F FF FF"},
        {u"123", "12 3F FF FF FF FF FF FF"},
        {u"5", "5F FF FF FF FF FF FF FF"},
        {u"", "FF FF FF FF FF FF FF FF"},
        {u"123456789055559999", "12 34 56 78 90 55 55 99"},
        {u"0Ab", "0A BF FF FF FF FF FF FF"},
        {u"ab", "AB FF FF FF FF FF FF FF"},
        {u"1234567890123456", "12 34 56 78 90 12 34 56"},
        {u"123456789012345", "12 34 56 78 90 12 34 5F"},
        // Characters after the 16th are never looked at, so they may be anything.
        {u"1234567890123456+x", "12 34 56 78 90 12 34 56"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(packed([&](CommandFrame &f) { EXPECT_FALSE(packPhone(f, 8, text)); }, 8), QLatin1String(c.bytes)) << text.toStdString();
    }
}

// Positions count from 1. The digits before the bad character must not reach the frame either:
// "138 0000" is refused at position 4 and all eight bytes are still 0xFF.
TEST(PackedPhone, RefusesNonHexCharactersAndWritesNothing)
{
    const struct { const char16_t *text; int position; char16_t character; } cases[] = {
        {u"+8613800000000", 1, u'+'},
        {u"138 0000", 4, u' '},
        {u"12*#", 3, u'*'},
        {u"1380000000一", 11, u'一'},
        {u"139-1234", 4, u'-'},
    };
    for (const auto &c : cases) {
        CommandFrame frame(0x30, 16);
        const auto error = packPhone(frame, 8, QString::fromUtf16(c.text));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason, EncodingError::Reason::NotHexDigit);
        EXPECT_EQ(error->position, c.position);
        EXPECT_EQ(error->character, QChar(c.character));
        EXPECT_EQ(frame.bytes().mid(8), QByteArray(8, char(0xFF)));
    }
}

// Each UTF-16 code unit takes two bytes, high byte first, and the cap counts bytes: a cap of 6
// holds three units. The cut goes by units, so with a cap of 4 only the first surrogate of the
// emoji in "A😀" is sent.
TEST(Ucs2Text, WorkedExamplesAndCaps)
{
    const struct { QString text; int cap; const char *bytes; } cases[] = {
        {QStringLiteral("ab"), 8, "00 61 00 62 FF FF FF FF"},
        {QStringLiteral("设防"), 4, "8B BE 96 32"},
        {QStringLiteral("打开第一路"), 10, "62 53 5F 00 7B 2C 4E 00 8D EF"},
        {QString(), 4, "FF FF FF FF"},
        {QStringLiteral("A"), 6, "00 41 FF FF FF FF"},
        // Exactly cap/2 characters fill the field; one more changes nothing.
        {QStringLiteral("ABC"), 6, "00 41 00 42 00 43"},
        {QStringLiteral("ABCD"), 6, "00 41 00 42 00 43"},
        // A character above U+FFFF is two code units, sent as its two surrogates.
        {QStringLiteral("😀A"), 6, "D8 3D DE 00 00 41"},
        {QStringLiteral("A😀"), 4, "00 41 D8 3D"},
        // Line breaks of a multi-line box are characters like any other.
        {QStringLiteral("a\r\nb"), 8, "00 61 00 0D 00 0A 00 62"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packed([&](CommandFrame &f) { packUcs2Text(f, 8, c.text, c.cap); }, c.cap), QLatin1String(c.bytes)) << c.text.toStdString();

    const QString eleven = QStringLiteral("一二三四五六七八九十壹");
    EXPECT_EQ(packed([&](CommandFrame &f) { packUcs2Text(f, 8, eleven + QStringLiteral("贰"), 22); }, 22),
              packed([&](CommandFrame &f) { packUcs2Text(f, 8, eleven, 22); }, 22));
}

// State 1 sends the ticked byte and 0 the clear byte, whichever way round the two are given; state
// 2 sends 0xFF in both arrangements.
TEST(FlagByte, CheckStates)
{
    const struct { int state; std::uint8_t ticked; std::uint8_t clear; const char *bytes; } cases[] = {
        {1, 0xFF, 0x00, "FF"}, {0, 0xFF, 0x00, "00"}, {2, 0xFF, 0x00, "FF"},
        {1, 0x00, 0xFF, "00"}, {0, 0x00, 0xFF, "FF"}, {2, 0x00, 0xFF, "FF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packed([&](CommandFrame &f) { packCheck(f, 8, c.state, c.ticked, c.clear); }, 1), QLatin1String(c.bytes));
}

// A 16-bit number, high byte first: 600 is 2 * 256 + 88, so 02 58. Values outside 0 to 65535 go to
// the nearer end, even one too big for 64 bits. Outer blanks and a plus sign are accepted.
TEST(SecondsWord, WorkedExamplesAndClamping)
{
    const struct { const char *text; const char *bytes; } cases[] = {
        {"1", "00 01"}, {"138", "00 8A"}, {"600", "02 58"}, {"3600", "0E 10"},
        {"65535", "FF FF"}, {"65536", "FF FF"}, {"70000", "FF FF"}, {"99999999999999999999999", "FF FF"},
        {"0", "00 00"}, {"-5", "00 00"}, {"+7", "00 07"}, {" 12 ", "00 0C"}, {"007", "00 07"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packed([&](CommandFrame &f) { EXPECT_FALSE(packSecondsWord(f, 8, QLatin1String(c.text))); }, 2), QLatin1String(c.bytes)) << c.text;
}

// Text of blanks only counts as empty, at position 0. Otherwise the position counts from 1 and
// includes leading blanks: in " x1" the x is at 2.
TEST(SecondsWord, RefusesWhatIsNotAWholeNumber)
{
    const struct { const char16_t *text; EncodingError::Reason reason; int position; char16_t character; } cases[] = {
        {u"", EncodingError::Reason::Empty, 0, 0},
        {u"   ", EncodingError::Reason::Empty, 0, 0},
        {u"1.5", EncodingError::Reason::NotWholeNumber, 2, u'.'},
        {u"10秒", EncodingError::Reason::NotWholeNumber, 3, u'秒'},
        {u"-", EncodingError::Reason::NotWholeNumber, 1, u'-'},
        {u" x1", EncodingError::Reason::NotWholeNumber, 2, u'x'},
        {u"1 2", EncodingError::Reason::NotWholeNumber, 2, u' '},
    };
    for (const auto &c : cases) {
        CommandFrame frame(0x30, 10);
        const auto error = packSecondsWord(frame, 8, QString::fromUtf16(c.text));
        ASSERT_TRUE(error) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error->reason, c.reason);
        EXPECT_EQ(error->position, c.position);
        // A 0 in the table marks the rows without an offending character.
        if (c.character) {
            EXPECT_EQ(error->character, QChar(c.character));
        }
        EXPECT_EQ(frame.bytes().mid(8), QByteArray(2, char(0xFF)));
    }
}

// Each character takes half a byte: the point is E, minus D, plus B, and a blank becomes 0. digits
// counts these halves, so "100.625" with 6 is cut to 10 0E 62, while a short text is filled up
// with F.
TEST(PackedNumber, WorkedExamples)
{
    const struct { const char16_t *text; int digits; const char *bytes; } cases[] = {
        {u"100.625", 6, "10 0E 62"}, {u"9999", 6, "99 99 FF"}, {u"5.000", 6, "5E 00 0F"},
        {u"0", 6, "0F FF FF"}, {u"-10", 6, "D1 0F FF"}, {u"", 6, "FF FF FF"},
        {u"+1 2", 6, "B1 02 FF"},
        {u"1.25", 4, "1E 25"}, {u"5", 4, "5F FF"}, {u"12.34", 4, "12 E3"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(packed([&](CommandFrame &f) { packNumber(f, 8, text, c.digits); }, c.digits / 2), QLatin1String(c.bytes)) << text.toStdString();
    }
}

// The input rules the window, the profile import and every write keep on top of the packing above:
// what a person gives is refused, never clamped or cut.
TEST(InputRules, SecondsAndNumbers)
{
    using R = EncodingError::Reason;
    // seconds selects checkSeconds, otherwise checkNumber runs with digits; a row without a reason
    // must be accepted. Errors about the whole text have position 0. The point counts towards the
    // length: "100.62" just fits 6 and "100.625" is TooLong.
    const struct { bool seconds; const char16_t *text; int digits; std::optional<R> reason; int position; } cases[] = {
        {true, u"1", 0, std::nullopt, 0},
        {true, u"65535", 0, std::nullopt, 0},
        {true, u"007", 0, std::nullopt, 0},
        {true, u"", 0, R::Empty, 0},
        {true, u"0", 0, R::OutOfRange, 0},
        {true, u"65536", 0, R::OutOfRange, 0},
        {true, u"99999999999999999999999", 0, R::OutOfRange, 0},
        {true, u"-5", 0, R::NotWholeNumber, 1},
        {true, u"+7", 0, R::NotWholeNumber, 1},
        {true, u" 12", 0, R::NotWholeNumber, 1},
        {true, u"10秒", 0, R::NotWholeNumber, 3},
        {false, u"", 6, std::nullopt, 0},
        {false, u"-10", 6, std::nullopt, 0},
        {false, u"-.5", 6, std::nullopt, 0},
        {false, u"100.62", 6, std::nullopt, 0},
        {false, u"12.3", 4, std::nullopt, 0},
        {false, u"abc", 6, R::NotNumber, 1},
        {false, u"12a", 6, R::NotNumber, 3},
        {false, u"+1 2", 6, R::NotNumber, 1},
        {false, u"1-2", 6, R::NotNumber, 2},
        {false, u"1.2.3", 6, R::NotNumber, 4},
        {false, u"-.", 6, R::NotNumber, 0},
        {false, u" ", 6, R::NotNumber, 1},
        {false, u"100.625", 6, R::TooLong, 0},
        {false, u"12.34", 4, R::TooLong, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto error = c.seconds ? checkSeconds(text) : checkNumber(text, c.digits);
        // Checked first and fatally, because the lines below read both the error and the expected
        // reason.
        ASSERT_EQ(error.has_value(), c.reason.has_value());
        if (!error)
            continue;
        EXPECT_EQ(error->reason, *c.reason);
        EXPECT_EQ(error->position, c.position);
        if (error->reason == R::TooLong) {
            EXPECT_EQ(error->limit, c.digits);
        }
    }
}

// J1 to J8 become the ASCII digits 1 to 8 (0x31 to 0x38). The match is exact, so a lower-case j1
// falls back to 0xFF.
TEST(RelayChoiceAndUnit, WorkedExamples)
{
    EXPECT_EQ(relayChoiceByte(QStringLiteral("无")), 0xFF);
    EXPECT_EQ(relayChoiceByte(QStringLiteral("J1")), 0x31);
    EXPECT_EQ(relayChoiceByte(QStringLiteral("J8")), 0x38);
    // Anything that is not one of the nine items is sent as "无".
    for (const char16_t *bogus : {u"J9", u"J0", u"j1", u"", u"J12", u"继电器1"})
        EXPECT_EQ(relayChoiceByte(QString::fromUtf16(bogus)), 0xFF);

    // Units are cut to three bytes and filled up with 0xFF: mmHg loses its g. ℃ is sent as the
    // single byte 03.
    const struct { const char16_t *text; const char *bytes; } units[] = {
        {u"V", "56 FF FF"}, {u"mA", "6D 41 FF"}, {u"kPa", "6B 50 61"}, {u"℃", "03 FF FF"}, {u"", "FF FF FF"}, {u"mmHg", "6D 6D 48"},
    };
    for (const auto &c : units)
        EXPECT_EQ(packed([&](CommandFrame &f) { packUnit(f, 8, QString::fromUtf16(c.text)); }, 3), QLatin1String(c.bytes));
}
