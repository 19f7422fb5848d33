// The two windows laid over the page area: page 8 (alarm texts, four frames of records) and page 9
// (the A/D converter board, two frames of code 0x99).
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace gsmalarm;

namespace {

// Expected bytes are written as hex digits, two to a byte, so a string built from parts needs an
// even number of them: "5" + digit + "FFFF" is six digits and gives three bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text); // blanks between the pairs are skipped
}

// Offsets count from the frame's first byte, so the signature and the code are included.
// QByteArray::mid stops at the end of the data: a frame that is too short gives a shorter slice,
// and the comparison fails instead of reading past the end.
QByteArray slice(const CommandFrame &frame, int offset, int length)
{
    return frame.bytes().mid(offset, length);
}

// 0xFF is what a field holds where its text has ended, and what an empty field holds throughout.
QByteArray filled(int length)
{
    return QByteArray(length, char(0xFF));
}

// For pages that must pack. A refusal is recorded with its message but does not end the test,
// since a gtest ASSERT cannot be used in a function that returns a value. Tests that expect a
// refusal call packPage themselves.
std::vector<CommandFrame> pack(const PageSpec &page, const ValueSet &values)
{
    std::vector<CommandFrame> frames;
    const PackResult error = packPage(page, values, &frames);
    EXPECT_FALSE(error.has_value()) << (error ? error->message().toStdString() : std::string());
    return frames;
}

// Each call builds a fresh set, so a test can change one control and leave the others at the
// defaults that the neighbouring bytes are checked against.
ValueSet defaults(const PageSpec &page)
{
    return ValueSet::defaults(page.settings);
}

// Gives the control's name, not its store key: control Text7 is stored under Tttt7 on page 8 and
// under Form6text7 on page 9.
QString text(int n)
{
    return QStringLiteral("Text%1").arg(n);
}

QString combo(int n)
{
    return QStringLiteral("Combo%1").arg(n);
}

// Keeps the list's order, because the load order is part of what is compared.
QStringList keysOf(const SettingList &settings)
{
    QStringList keys;
    for (const Setting &setting : settings)
        keys << setting.storeKey;
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Page 8 (its frames of a first run stand in tests/transcripts/page8.txt)

// Where each alarm text goes: frame (1-4) and record (1-5).
struct RecordPlace
{
    // The number n in the control name Textn; frame and record count from 1 as well, so frame is
    // lowered by one before it indexes the packed frames.
    int control;
    int frame;
    int record;
};

// The control numbers skip 5, 10, 15 and 20, so a text's place cannot be worked out from its
// number and has to be listed. The fourth frame has two texts where the others have five.
const RecordPlace alarmTextPlaces[] = {
    {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}, {6, 1, 5},
    {7, 2, 1}, {8, 2, 2}, {9, 2, 3}, {11, 2, 4}, {12, 2, 5},
    {13, 3, 1}, {14, 3, 2}, {16, 3, 3}, {17, 3, 4}, {18, 3, 5},
    {19, 4, 1}, {21, 4, 2},
};

// A record is 48 bytes: 40 for the text and 8 behind it, which hold a phone number in two records
// of frame 3. Record 1 starts at 8, record 2 at 56 and record 5 at 200, so five records end at
// byte 247.
int recordOffset(int record)
{
    return 8 + 48 * (record - 1);
}

// All 17 texts are set at once, each to its own letter from a to q, so two texts that changed
// places would both show up. A letter goes out as two bytes, high byte first: "a" is 00 61.
TEST(Alarm2Page, EachTextGoesToItsRecord)
{
    ValueSet values = defaults(alarm2Page());
    // The letter follows the position in the table, not the control number; the checking loop
    // below must count in the same way.
    for (int i = 0; i < int(std::size(alarmTextPlaces)); ++i)
        values.setText(text(alarmTextPlaces[i].control), QString(QChar(u'a' + i)));
    const auto frames = pack(alarm2Page(), values);
    ASSERT_EQ(frames.size(), 4u);
    for (int i = 0; i < int(std::size(alarmTextPlaces)); ++i) {
        const RecordPlace &place = alarmTextPlaces[i];
        SCOPED_TRACE(text(place.control).toStdString());
        const CommandFrame &frame = frames[place.frame - 1];
        const int offset = recordOffset(place.record);
        EXPECT_EQ(frame.at(offset), 0x00);
        EXPECT_EQ(frame.at(offset + 1), std::uint8_t(u'a' + i));
        // The remaining 46 bytes are 38 of the text and the 8 behind it. They are blank in frame 3
        // too, because both emergency numbers are empty by default.
        EXPECT_EQ(slice(frame, offset + 2, 46), filled(46));
    }
}

// The numbers fill the last 8 bytes of records 3 and 4 of frame 3: 104 + 40 = 144 for Text46 and
// 152 + 40 = 192 for Text47. Two digits share a byte, so the 11 digits of the first number end in
// 5F, the F filling the odd half, and FF follows.
TEST(Alarm2Page, EmergencyNumbersFollowTheirTextsInFrameThree)
{
    ValueSet values = defaults(alarm2Page());
    values.setText(QStringLiteral("Text46"), QStringLiteral("12345678905"));
    auto frames = pack(alarm2Page(), values);
    EXPECT_EQ(slice(frames[2], 144, 8), hex("12 34 56 78 90 5F FF FF"));
    EXPECT_EQ(slice(frames[2], 192, 8), filled(8));

    // 19 digits for a field of 16: the last three, 678, are dropped without an error. This differs
    // from page 9's number fields, which refuse a text that is too long.
    values.setText(QStringLiteral("Text47"), QStringLiteral("1380013800012345678"));
    frames = pack(alarm2Page(), values);
    EXPECT_EQ(slice(frames[2], 192, 8), hex("13 80 01 38 00 01 23 45"));
}

// One bad character refuses the whole page: the error names the control and the character's
// position, counted from 1, and no frame is handed out, not even those that come before the bad
// field.
TEST(Alarm2Page, NumberThatIsNotAHexDigitStopsTheWrite)
{
    ValueSet values = defaults(alarm2Page());
    values.setText(QStringLiteral("Text47"), QStringLiteral("+8613800138000"));
    std::vector<CommandFrame> frames;
    const PackResult error = packPage(alarm2Page(), values, &frames);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->control, QStringLiteral("Text47"));
    EXPECT_EQ(error->error.position, 1);
    EXPECT_TRUE(frames.empty());
}

// 20 characters of two bytes each fill the 40 bytes of text exactly. A 21st must neither reach the
// 8 bytes behind the text, at 48, nor the next record at 56.
TEST(Alarm2Page, TextsAreCutAtTwentyCharacters)
{
    struct Case { QString text; QByteArray bytes; };
    const QString twenty(20, QChar(0x8B66));
    const Case cases[] = {
        {QStringLiteral("A"), hex("0041") + filled(38)},
        {twenty, hex("8B66").repeated(20)},
        {twenty + QStringLiteral("X"), hex("8B66").repeated(20)},
        {QString(), filled(40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ValueSet values = defaults(alarm2Page());
        values.setText(QStringLiteral("Text1"), c.text);
        const auto frames = pack(alarm2Page(), values);
        EXPECT_EQ(slice(frames[0], 8, 40), c.bytes);
        EXPECT_EQ(slice(frames[0], 48, 8), filled(8));
        // The default of the next text begins with the digit 0, U+0030, whose high byte is 00. An
        // overrun or a blanked record would leave another value here.
        EXPECT_EQ(frames[0].at(56), 0x00); // the next record is untouched: "02号…"
    }
}

// Every control of the page gets 30 sevens, more than its field carries, so a text that strayed
// past its record would be seen. Sevens are also valid digits, so the two number boxes accept
// them.
TEST(Alarm2Page, FourthFrameCarriesOnlyTwoRecords)
{
    ValueSet values = defaults(alarm2Page());
    for (const Setting &setting : alarm2Page().settings)
        values.setText(setting.control, QString(30, QLatin1Char('7')));
    const auto frames = pack(alarm2Page(), values);
    EXPECT_EQ(slice(frames[3], 8, 2), hex("0037"));
    EXPECT_EQ(slice(frames[3], 56, 2), hex("0037"));
    // 144 bytes are the places of records 3 to 5, which stay blank in this frame: 104 + 3 * 48 =
    // 248.
    EXPECT_EQ(slice(frames[3], 104, 144), filled(144));
}

// Checks the values in the page's table; no exchange is run. Page 8 expects a reply of one byte
// per frame, while page 9 expects as many bytes as it sent.
TEST(Alarm2Page, ExchangeWaitsAsThePageNeeds)
{
    const PageSpec &page = alarm2Page();
    EXPECT_EQ(page.pollInterval, std::chrono::milliseconds(12));
    EXPECT_EQ(page.pollLimit, 100);
    const ProgressAfterReply expected[] = {ProgressAfterReply::ShowOnly, ProgressAfterReply::None, ProgressAfterReply::None,
                                           ProgressAfterReply::ShowAndStart};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(page.frames[f].progress, expected[f]) << f + 1;
        EXPECT_EQ(page.frames[f].replyBytes, 1);
        EXPECT_EQ(page.frames[f].pauseSleeps, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Page 9 (its frames of a first run stand in tests/transcripts/page9.txt)

// Every byte from 9 on belongs to exactly one field, except 58-73 of frame 1; byte 9 of frame 1 is
// the mask. Every box and drop-down of the page is sent exactly once.
TEST(AdBoardPage, FieldsCoverBothFramesWithoutOverlap)
{
    // A multiset, because a control that feeds two fields has to be counted twice; a plain set
    // would hide it.
    std::multiset<QString> sources;
    for (const FrameSpec &frame : adBoardPage().frames) {
        std::vector<int> owners(frame.length, 0);
        for (const Field &field : frame.fields) {
            sources.insert(field.source);
            for (int b = field.offset; b < field.offset + fieldWidth(field); ++b) {
                // Must stop the test: the next line would otherwise count outside the vector for a
                // field that runs past its frame.
                ASSERT_LT(b, frame.length) << field.source.toStdString();
                ++owners[b];
            }
        }
        for (int b = 9; b < frame.length; ++b) {
            // The length tells the two frames apart: frame 1 has 250 bytes, frame 2 has 249. The
            // mask byte has no field because a rule writes it, and bytes 58 to 73 stay FF.
            const bool mask = frame.length == 250 && b == 9;
            const bool unused = frame.length == 250 && b >= 58 && b <= 73;
            EXPECT_EQ(owners[b], mask || unused ? 0 : 1) << "frame of " << frame.length << " bytes, byte " << b;
        }
    }
    for (int n = 1; n <= 85; ++n)
        EXPECT_EQ(sources.count(text(n)), 1u) << n;
    for (int n = 1; n <= 26; ++n)
        EXPECT_EQ(sources.count(combo(n)), 1u) << n;
}

// The channel tables give each channel's boxes; the frame tables give the offsets by channel
// index (L1..L5 = 1..5, U1..U8 = 6..13). Every box gets its own value, and each must show up
// where the offset formulas put it.
TEST(AdBoardPage, ChannelTablesMatchTheFrameLayout)
{
    // address, low and high are Text numbers; relayLow and relayHigh are Combo numbers. The two
    // series overlap, so 7 is L1's address box and also L4's lower relay.
    struct Temperature { int address, low, high, relayLow, relayHigh; };
    // The numbering does not follow one formula: L1's boxes count up (7, 8, 9) while L2 to L5
    // count down (12, 11, 10), and L1's two relays are the other way round from the rest. Hence a
    // written-out table.
    const Temperature temperature[5] = {
        {7, 8, 9, 2, 1}, {12, 11, 10, 3, 4}, {15, 14, 13, 5, 6}, {18, 17, 16, 7, 8}, {21, 20, 19, 9, 10},
    };
    struct Voltage { int sensorMin, sensorMax, displayLow, displayHigh, unit, address, low, high, relayLow, relayHigh; };
    // The same turn as above: U1 counts up from 22 to 29, U2 to U8 count down, as in 37 to 30, and
    // their relay pairs are swapped against U1's.
    const Voltage voltage[8] = {
        {22, 23, 24, 25, 26, 27, 28, 29, 11, 12}, {37, 36, 35, 34, 33, 32, 31, 30, 14, 13},
        {45, 44, 43, 42, 41, 40, 39, 38, 16, 15}, {53, 52, 51, 50, 49, 48, 47, 46, 18, 17},
        {61, 60, 59, 58, 57, 56, 55, 54, 20, 19}, {69, 68, 67, 66, 65, 64, 63, 62, 22, 21},
        {77, 76, 75, 74, 73, 72, 71, 70, 24, 23}, {85, 84, 83, 82, 81, 80, 79, 78, 26, 25},
    };
    // There are 8 relays for 13 channels, so the numbers wrap round: 8 gives J8, 9 gives J1 and 14
    // gives J6.
    const auto relay = [](int n) { return QStringLiteral("J%1").arg((n - 1) % 8 + 1); };
    // The byte on the wire is the ASCII digit of the relay, 0x31 for J1, not the number 1. It must
    // wrap in the same way as the lambda above.
    const auto relayByte = [](int n) { return QByteArray(1, char('0' + (n - 1) % 8 + 1)); };
    // A one-character address that differs for each channel: channel 1 is U+4E01, sent as 4E 01
    // and followed by 14 bytes of FF.
    const auto address = [](int i) { return QString(QChar(char16_t(0x4E00 + i))); };
    const auto addressBytes = [](int i) { return QByteArray("\x4E", 1) + QByteArray(1, char(i)) + filled(14); };

    ValueSet values = defaults(adBoardPage());
    for (int k = 1; k <= 6; ++k)
        values.setText(text(k), QStringLiteral("1390000000%1").arg(k));
    // Index 1 to 5 reads row i - 1 of the temperature table, 6 to 13 reads row i - 6 of the
    // voltage table. Within a channel the values differ as well: channel 7 gets low -07, high 107,
    // lower relay J8 and upper relay J7, so a swap of low and high is caught.
    for (int i = 1; i <= 13; ++i) {
        const bool isTemperature = i <= 5;
        const int address_ = isTemperature ? temperature[i - 1].address : voltage[i - 6].address;
        const int low = isTemperature ? temperature[i - 1].low : voltage[i - 6].low;
        const int high = isTemperature ? temperature[i - 1].high : voltage[i - 6].high;
        values.setText(text(address_), address(i));
        values.setText(text(low), QStringLiteral("-%1").arg(i, 2, 10, QLatin1Char('0')));
        values.setText(text(high), QString::number(100 + i));
        values.setText(combo(isTemperature ? temperature[i - 1].relayLow : voltage[i - 6].relayLow), relay(i + 1));
        values.setText(combo(isTemperature ? temperature[i - 1].relayHigh : voltage[i - 6].relayHigh), relay(i));
    }
    // The first digit names the box and the second the channel: 3 for sensor minimum, 4 for sensor
    // maximum, 5 and 6 for display low and high. U2 gets 32, 42, 52, 62 and the unit "uc".
    for (int c = 1; c <= 8; ++c) {
        values.setText(text(voltage[c - 1].sensorMin), QStringLiteral("3%1").arg(c));
        values.setText(text(voltage[c - 1].sensorMax), QStringLiteral("4%1").arg(c));
        values.setText(text(voltage[c - 1].displayLow), QStringLiteral("5%1").arg(c));
        values.setText(text(voltage[c - 1].displayHigh), QStringLiteral("6%1").arg(c));
        values.setText(text(voltage[c - 1].unit), QStringLiteral("u") + QChar(char16_t(u'a' + c)));
    }
    const auto frames = pack(adBoardPage(), values);
    ASSERT_EQ(frames.size(), 2u);
    const CommandFrame &first = frames[0];
    const CommandFrame &second = frames[1];

    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(slice(first, 10 + 8 * (k - 1), 8), hex("13 90 00 00 00") + QByteArray(1, char(k << 4 | 0xF)) + filled(2)) << "phone " << k;
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        // Six bytes a channel, the high value first and then the low one. L1 to L5 start at 74 to
        // 98 and U1 to U8 at 104 to 146, without a gap between the two groups.
        const int alarms = i <= 5 ? 74 + 6 * (i - 1) : 104 + 6 * (i - 6);
        const QByteArray high = QByteArray::number(100 + i);
        EXPECT_EQ(slice(first, alarms, 3), hex(high.leftJustified(6, 'F')));
        // A minus sign is sent as the nibble D: "-07" becomes D07FFF, the bytes D0 7F FF.
        EXPECT_EQ(slice(first, alarms + 3, 3), hex(QByteArray("D") + QByteArray::number(i).rightJustified(2, '0') + "FFF"));
        // The upper limit's relay comes first, as the high value does. Thirteen pairs take bytes
        // 152 to 177, and the units follow at 178.
        EXPECT_EQ(slice(first, 152 + 2 * (i - 1), 2), relayByte(i) + relayByte(i + 1));
        EXPECT_EQ(slice(second, 9 + 16 * (i - 1), 16), addressBytes(i));
    }
    // The same two digits are padded to the width of their field: three bytes for the display
    // range in frame 1, two for the sensor range in frame 2. The last fields end at 249 and 248,
    // the last bytes of their frames.
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        const QByteArray digit = QByteArray::number(c);
        EXPECT_EQ(slice(first, 178 + 3 * (c - 1), 3), QByteArray("u") + char('a' + c) + filled(1));
        EXPECT_EQ(slice(first, 202 + 3 * (c - 1), 3), hex("5" + digit + "FFFF"));
        EXPECT_EQ(slice(first, 226 + 3 * (c - 1), 3), hex("6" + digit + "FFFF"));
        EXPECT_EQ(slice(second, 217 + 2 * (c - 1), 2), hex("3" + digit + "FF"));
        EXPECT_EQ(slice(second, 233 + 2 * (c - 1), 2), hex("4" + digit + "FF"));
    }
    EXPECT_EQ(first.at(9), 0xFF);
    EXPECT_EQ(slice(first, 58, 16), filled(16));
}

// A number is sent as one nibble per character, with E for the point, D for the minus sign and F
// for the rest. "5.000" is 5 E 0 0 0 F, or 5E 00 0F. Three bytes therefore hold six characters and
// two bytes hold four, which is why "12.34" fits L1 but not U1, and the seven characters of
// "100.625" fit neither.
TEST(AdBoardPage, NumberTexts)
{
    // Three bytes in frame 1 (L1 high, offset 74), two in frame 2 (U1 sensor V min, offset 217). A
    // text that breaks the number rule (a letter, a sign the board does not read, more characters
    // than the field carries) is refused, the page not written, rather than cut or sent as nibbles.
    // Each case sets L1 high and U1 sensor V min alike, or only L1 where the text does not fit U1.
    const struct { const char16_t *text; const char *frameOne; const char *frameTwo; } cases[] = {
        {u"9999", "99 99 FF", "99 99"},
        {u"5.000", "5E 00 0F", nullptr},
        {u"0", "0F FF FF", "0F FF"},
        {u"-10", "D1 0F FF", "D1 0F"},
        {u"1.25", "1E 25 FF", "1E 25"},
        {u"12.34", "12 E3 4F", nullptr},
        {u"", "FF FF FF", "FF FF"},
        {u"100.625", nullptr, nullptr},
        {u"+1 5", nullptr, nullptr},
        {u"abc", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromUtf16(c.text);
        SCOPED_TRACE(value.toStdString());
        ValueSet values = defaults(adBoardPage());
        values.setText(text(9), value);
        // A row with frameOne but no frameTwo has a text too long for U1, which would refuse the
        // page and hide L1's bytes, so U1 keeps its default there.
        if (c.frameTwo || !c.frameOne)
            values.setText(text(22), value);
        if (!c.frameOne) {
            std::vector<CommandFrame> frames;
            const PackResult refused = packPage(adBoardPage(), values, &frames);
            ASSERT_TRUE(refused);
            EXPECT_TRUE(frames.empty());
            continue;
        }
        const auto frames = pack(adBoardPage(), values);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(slice(frames[0], 74, 3), hex(c.frameOne));
        EXPECT_EQ(frames[0].at(77), 0xFF); // L1 low, empty
        if (c.frameTwo) {
            EXPECT_EQ(slice(frames[1], 217, 2), hex(c.frameTwo));
        }
        EXPECT_EQ(slice(frames[1], 219, 2), hex("0F FF")); // U2 sensor V min keeps its default
    }
}

// Units are sent as one byte per character, at most three: "mmHg" loses its g. The degree sign is
// a single character and has a byte of its own, 03.
TEST(AdBoardPage, UnitTexts)
{
    const struct { const char16_t *text; const char *bytes; } cases[] = {
        {u"V", "56 FF FF"}, {u"mA", "6D 41 FF"}, {u"kPa", "6B 50 61"}, {u"℃", "03 FF FF"}, {u"mmHg", "6D 6D 48"}, {u"", "FF FF FF"},
    };
    for (const auto &c : cases) {
        ValueSet values = defaults(adBoardPage());
        values.setText(text(26), QString::fromUtf16(c.text));
        const auto frames = pack(adBoardPage(), values);
        EXPECT_EQ(slice(frames[0], 178, 3), hex(c.bytes)) << QString::fromUtf16(c.text).toStdString();
        // U2's unit keeps its default V, so a unit longer than three bytes has not run into it.
        EXPECT_EQ(slice(frames[0], 181, 3), hex("56 FF FF"));
    }
}

// The item is matched as a whole. Taking just the digit would send 0x39 for "J9", and taking just
// the first two characters would send 0x33 for "J33"; both have to give FF, as does the lower-case
// "j3".
TEST(AdBoardPage, RelayChoices)
{
    const struct { const char16_t *item; std::uint8_t byte; } cases[] = {
        {u"J1", 0x31}, {u"J8", 0x38}, {u"无", 0xFF},
        // Not one of the nine items (a store file edited by hand): sent as "无".
        {u"J9", 0xFF}, {u"J0", 0xFF}, {u"j3", 0xFF}, {u"J33", 0xFF}, {u"", 0xFF}, {u"继电器1", 0xFF},
    };
    for (const auto &c : cases) {
        ValueSet values = defaults(adBoardPage());
        values.setText(combo(1), QString::fromUtf16(c.item));
        const auto frames = pack(adBoardPage(), values);
        EXPECT_EQ(frames[0].at(152), c.byte) << QString::fromUtf16(c.item).toStdString();
        // Byte 153 belongs to L1's other relay, Combo2, which stays at its default.
        EXPECT_EQ(frames[0].at(153), 0xFF);
    }
}

// Nine characters are given and eight go out, two bytes each with the high byte first. Unlike a
// number that is too long, an address that is too long does not refuse the page.
TEST(AdBoardPage, AddressesAreCutAtEightCharacters)
{
    ValueSet values = defaults(adBoardPage());
    values.setText(text(7), QStringLiteral("一二三四五六七八九"));
    auto frames = pack(adBoardPage(), values);
    EXPECT_EQ(slice(frames[1], 9, 16), hex("4E00 4E8C 4E09 56DB 4E94 516D 4E03 516B"));
    EXPECT_EQ(slice(frames[1], 25, 16), filled(16)); // L2's address, empty

    // Text7 has a default that is not empty, so this shows that a cleared box is sent as blank and
    // is not replaced by its default.
    values.setText(text(7), QString());
    frames = pack(adBoardPage(), values);
    EXPECT_EQ(slice(frames[1], 9, 16), filled(16));
}

// Bit k-1 of frame-1 byte 9 is channel Uk; it clears when any of the channel's four range texts
// (sensor V min, sensor V max, display low, display high) is empty.
TEST(AdBoardPage, VoltageChannelMask)
{
    // One row per channel U1 to U8, the row index being the bit number. These are the first four
    // columns of the voltage table in ChannelTablesMatchTheFrameLayout and must change together
    // with it.
    const int rangeTexts[8][4] = {
        {22, 23, 24, 25}, {37, 36, 35, 34}, {45, 44, 43, 42}, {53, 52, 51, 50},
        {61, 60, 59, 58}, {69, 68, 67, 66}, {77, 76, 75, 74}, {85, 84, 83, 82},
    };
    for (int channel = 0; channel < 8; ++channel) {
        for (int control : rangeTexts[channel]) {
            SCOPED_TRACE(text(control).toStdString());
            // A fresh set for each box, so that exactly one text is empty and each of the 32 boxes
            // is shown to clear its channel's bit alone.
            ValueSet values = defaults(adBoardPage());
            values.setText(text(control), QString());
            auto frames = pack(adBoardPage(), values);
            EXPECT_EQ(frames[0].at(9), std::uint8_t(0xFF & ~(1 << channel)));

            values.setText(text(control), QStringLiteral("0")); // any value sets it; a blank is refused by the number rule
            frames = pack(adBoardPage(), values);
            EXPECT_EQ(frames[0].at(9), 0xFF);
        }
    }

    // The channel's other fields are still sent: emptying U3's display high leaves its display
    // low and unit in frame 1.
    ValueSet values = defaults(adBoardPage());
    // Text42 is U3's display high, so bit 2 clears: FF without 04 is FB. U3's entries are the
    // third of their groups: 202 + 6 = 208, 226 + 6 = 232 and 178 + 6 = 184.
    values.setText(text(42), QString());
    const auto frames = pack(adBoardPage(), values);
    EXPECT_EQ(frames[0].at(9), 0xFB);
    EXPECT_EQ(slice(frames[0], 208, 3), hex("0F FF FF"));
    EXPECT_EQ(slice(frames[0], 232, 3), filled(3));
    EXPECT_EQ(slice(frames[0], 184, 3), hex("56 FF FF"));

    // Units, addresses and alarm values are no part of it; nor are the temperature channels.
    for (int control : {26, 27, 28, 29, 7, 8, 9}) {
        // 26 to 29 are U1's unit, address, low and high alarm; 7 to 9 are the same for L1, which
        // has no unit and no bit in the mask.
        ValueSet other = defaults(adBoardPage());
        other.setText(text(control), QString());
        EXPECT_EQ(pack(adBoardPage(), other)[0].at(9), 0xFF) << control;
    }

    // With every range text empty the mask is 0.
    ValueSet empty = defaults(adBoardPage());
    for (const auto &channel : rangeTexts)
        for (int control : channel)
            empty.setText(text(control), QString());
    EXPECT_EQ(pack(adBoardPage(), empty)[0].at(9), 0x00);
}

// Each reply is as long as the frame it answers, so a change of a frame's length has to be made
// here too.
TEST(AdBoardPage, ExchangeWaitsAsTheBoardNeeds)
{
    // The polls and the pause between the frames stand in tests/transcripts/page9*.txt.
    const PageSpec &page = adBoardPage();
    ASSERT_EQ(page.frames.size(), 2u);
    EXPECT_EQ(page.frames[0].replyBytes, 250);
    EXPECT_EQ(page.frames[1].replyBytes, 249);
    EXPECT_EQ(page.frames[0].progress, ProgressAfterReply::ShowAndStart);
    EXPECT_EQ(page.frames[1].progress, ProgressAfterReply::ShowAndStart);
}

// ---------------------------------------------------------------------------------------------
// Load and save lists

TEST(FormLists, Page8LoadsAndSavesTheTtttKeys)
{
    // 17 alarm texts and two emergency numbers, with the same gaps in the numbering as the
    // controls. The order counts, since both lists are compared as lists.
    const QStringList expected = {
        QStringLiteral("Tttt1"), QStringLiteral("Tttt2"), QStringLiteral("Tttt3"), QStringLiteral("Tttt4"),
        QStringLiteral("Tttt6"), QStringLiteral("Tttt7"), QStringLiteral("Tttt8"), QStringLiteral("Tttt9"),
        QStringLiteral("Tttt11"), QStringLiteral("Tttt12"), QStringLiteral("Tttt13"), QStringLiteral("Tttt14"),
        QStringLiteral("Tttt16"), QStringLiteral("Tttt17"), QStringLiteral("Tttt18"), QStringLiteral("Tttt19"),
        QStringLiteral("Tttt21"), QStringLiteral("Tttt46"), QStringLiteral("Tttt47"),
    };
    const PageSpec &page = alarm2Page();
    EXPECT_EQ(keysOf(page.settings), expected);
    EXPECT_EQ(page.saveKeys, expected);
    for (const Setting &setting : page.settings) {
        // mid(4) drops the four letters of "Tttt" and leaves the number: Tttt12 belongs to Text12.
        EXPECT_EQ(setting.control, QStringLiteral("Text") + setting.storeKey.mid(4));
        EXPECT_EQ(setting.kind, ValueKind::Text);
    }
    EXPECT_EQ(page.settings.front().defaultValue, QStringLiteral("01号：你家的东面窗户有人进入，请查看！"));
    EXPECT_EQ(findSetting(page.settings, QStringLiteral("Text17"))->defaultValue, QStringLiteral("和平路9号512室被抢劫，帮我打110！"));
    EXPECT_TRUE(findSetting(page.settings, QStringLiteral("Text46"))->defaultValue.isEmpty());
}

// The order is by meaning, not by number: phones, addresses, low and high alarms, relays, then the
// ranges and units. Within a group the numbers follow the channels, as in 22, 37, 45 for the
// sensor minimum of U1, U2, U3.
TEST(FormLists, Page9LoadOrderAndDefaults)
{
    // The load list, group by group: (prefix, default, numbers).
    const struct { const char *prefix; const char16_t *defaultValue; std::vector<int> numbers; } groups[] = {
        {"Form6text", u"", {1, 2, 3, 4, 5, 6}},
        {"Form6text", u"大庆1号油井", {7}},
        {"Form6text", u"", {12, 15, 18, 21}},
        {"Form6text", u"大庆6号油井", {27}},
        {"Form6text", u"", {32, 40, 48, 56, 64, 72, 80}},
        {"Form6text", u"", {8, 11, 14, 17, 20, 28, 31, 39, 47, 55, 63, 71, 79}},
        {"Form6text", u"", {9, 10, 13, 16, 19, 29, 30, 38, 46, 54, 62, 70, 78}},
        {"Form6combo", u"无", {2, 3, 5, 7, 9, 11, 14, 16, 18, 20, 22, 24, 26}},
        {"Form6combo", u"无", {1, 4, 6, 8, 10, 12, 13, 15, 17, 19, 21, 23, 25}},
        {"Form6text", u"0", {22, 37, 45, 53, 61, 69, 77, 85}},
        {"Form6text", u"5", {23, 36, 44, 52, 60, 68, 76, 84}},
        {"Form6text", u"0", {24, 35, 43, 51, 59, 67, 75, 83}},
        {"Form6text", u"5.000", {25, 34, 42, 50, 58, 66, 74, 82}},
        {"Form6text", u"V", {26, 33, 41, 49, 57, 65, 73, 81}},
    };
    const SettingList &settings = adBoardPage().settings;
    ASSERT_EQ(settings.size(), 111u);
    // Runs on across the groups, so each entry is checked at its exact place in the load list; one
    // setting moved or left out shifts the entries behind it.
    size_t i = 0;
    for (const auto &group : groups) {
        for (int n : group.numbers) {
            ASSERT_LT(i, settings.size());
            const Setting &setting = settings[i++];
            const bool isCombo = QLatin1String(group.prefix) == QLatin1String("Form6combo");
            EXPECT_EQ(setting.storeKey, QLatin1String(group.prefix) + QString::number(n));
            EXPECT_EQ(setting.control, (isCombo ? QStringLiteral("Combo") : QStringLiteral("Text")) + QString::number(n));
            EXPECT_EQ(setting.defaultValue, QString::fromUtf16(group.defaultValue)) << setting.storeKey.toStdString();
            // A drop-down is kept as the text of its item, not as an index, which is how a value
            // outside the list can reach the packer.
            EXPECT_EQ(setting.kind, ValueKind::Text);
        }
    }
}

// 85 texts and 26 drop-downs make 111. The keys begin with a small f here and with a capital F in
// the load list, so the lookup by key in the last loop has to ignore that difference.
TEST(FormLists, Page9SavesTextsThenCombosInNumberOrder)
{
    const QStringList &keys = adBoardPage().saveKeys;
    ASSERT_EQ(keys.size(), 111);
    EXPECT_EQ(keys.first(), QStringLiteral("form6text1"));
    EXPECT_EQ(keys.at(84), QStringLiteral("form6text85"));
    EXPECT_EQ(keys.at(85), QStringLiteral("form6combo1"));
    EXPECT_EQ(keys.last(), QStringLiteral("form6combo26"));
    // Each key is saved once and names a loaded value.
    EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()).size(), 111u);
    for (const QString &key : keys)
        EXPECT_NE(findSettingByKey(adBoardPage().settings, key), nullptr) << key.toStdString();
}

// gtest builds a new fixture for each test, so each starts with its own empty folder, removed
// again at the end. If an assertion in SetUp fails, the test body is not run.
class FormStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_store.prepare());
    }
    // Each stored value is one file, so this count shows whether a save or a load has added a
    // second file for a key.
    int fileCount() const { return int(QDir(m_dir.path()).entryList(QDir::Files).size()); }

    QTemporaryDir m_dir;
    // Built from m_dir's path, so m_dir must stay declared above it: members are initialised in
    // the order of their declaration.
    SettingsStore m_store{m_dir.path()};
};

// The save spells page 9's keys "form6text7", the load "Form6text7": one file, read back.
TEST_F(FormStore, Page9SaveIsReadBackByTheLoad)
{
    ValueSet values = defaults(adBoardPage());
    values.setText(text(7), QStringLiteral("胜利油田3号井"));
    values.setText(combo(1), QStringLiteral("J3"));
    // The blanks around the number are deliberate input: the store has to return the text as it
    // was typed, untrimmed.
    values.setText(text(25), QStringLiteral(" 12.5 "));
    ASSERT_TRUE(savePageValues(m_store, adBoardPage(), values)); // into an empty folder
    EXPECT_EQ(fileCount(), 111);

    const ValueSet loaded = loadPageValues(m_store, adBoardPage()).value;
    EXPECT_EQ(fileCount(), 111); // no second file under the load's spelling
    EXPECT_EQ(loaded.text(text(7)), QStringLiteral("胜利油田3号井"));
    EXPECT_EQ(loaded.text(combo(1)), QStringLiteral("J3"));
    EXPECT_EQ(loaded.text(text(25)), QStringLiteral(" 12.5 "));
    // A box that was not changed is saved with its default, so it comes back the same.
    EXPECT_EQ(loaded.text(text(27)), QStringLiteral("大庆6号油井"));

    // And the other way round: a load writes the defaults, a later save replaces them.
    values.setText(text(7), QStringLiteral("二号"));
    ASSERT_TRUE(savePageValues(m_store, adBoardPage(), values));
    EXPECT_EQ(fileCount(), 111);
    EXPECT_EQ(loadPageValues(m_store, adBoardPage()).value.text(text(7)), QStringLiteral("二号"));
}

TEST_F(FormStore, Page8LoadWritesDefaultsAndSaveIsReadBack)
{
    // Loading from an empty folder also writes: each of the 19 keys gets its file with the default
    // value.
    ValueSet values = loadPageValues(m_store, alarm2Page()).value;
    EXPECT_EQ(fileCount(), 19);
    EXPECT_EQ(values.text(text(12)), QStringLiteral("10号无线烟感或18脚有线烟感报警！"));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("Tttt12.cck"))));

    values.setText(text(46), QStringLiteral("13800138000"));
    // Text1 has a default that is not empty. Its saved empty text has to come back empty; a load
    // that took an empty file for a missing one would bring the default back.
    values.setText(text(1), QString());
    ASSERT_TRUE(savePageValues(m_store, alarm2Page(), values));
    const ValueSet loaded = loadPageValues(m_store, alarm2Page()).value;
    EXPECT_EQ(loaded.text(text(46)), QStringLiteral("13800138000"));
    EXPECT_EQ(loaded.text(text(1)), QString());
    EXPECT_EQ(fileCount(), 19);
}

// ---------------------------------------------------------------------------------------------
// The two windows' layouts: everything inside 11640 x 8295, no two widgets on top of each other,
// no line through a widget.

bool isWidget(const ViewItem &item)
{
    return item.kind != WidgetKind::Line;
}

// The comparisons are strict, so widgets that share an edge do not overlap: a box from 0 to 100
// and one starting at 100 pass.
bool overlaps(const Twips &a, const Twips &b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

// Tests 2001 points along the line, both ends included. Width and height may be negative or zero,
// which gives the line's direction. A line across the full 11640 is sampled every 5.82 units. A
// point on the box's edge does not count, so a line may end at a widget or run along its border.
bool lineCrosses(const Twips &line, const Twips &box)
{
    const int steps = 2000;
    for (int s = 0; s <= steps; ++s) {
        const double x = line.left + double(line.width) * s / steps;
        const double y = line.top + double(line.height) * s / steps;
        if (x > box.left && x < box.left + box.width && y > box.top && y < box.top + box.height)
            return true;
    }
    return false;
}

// Shared by the two window tests. A failed ASSERT in here ends this function but not the test that
// called it.
void checkLayout(const PageSpec &page, const QString &container)
{
    const PageView &view = page.view;
    EXPECT_EQ(view.container, container);
    EXPECT_EQ(view.geometry.width, 11640);
    EXPECT_EQ(view.geometry.height, 8295);
    std::set<QString> names;
    for (const ViewItem &item : view.items) {
        SCOPED_TRACE(item.name.toStdString());
        // Names must be unique because controls are looked up by name, and a search returns the
        // first match.
        EXPECT_TRUE(names.insert(item.name).second) << "name used twice";
        // With no parent set, the positions can be compared with each other directly, as the
        // overlap checks below do.
        EXPECT_TRUE(item.parent.isEmpty());
        const Twips &g = item.geometry;
        const int right = g.left + g.width;
        const int bottom = g.top + g.height;
        // A line drawn to the left or upwards has a negative width or height, so its far end may
        // be the smaller coordinate; min and max cover both directions.
        EXPECT_GE(std::min(g.left, right), 0);
        EXPECT_GE(std::min(g.top, bottom), 0);
        EXPECT_LE(std::max(g.left, right), view.geometry.width);
        EXPECT_LE(std::max(g.top, bottom), view.geometry.height);
        if (isWidget(item)) {
            EXPECT_GT(g.width, 0);
            EXPECT_GT(g.height, 0);
        }
    }
    for (size_t i = 0; i < view.items.size(); ++i) {
        const ViewItem &a = view.items[i];
        // Starting at i + 1 visits each pair once and never compares an item with itself. Two
        // lines fall through both branches: they may cross or meet.
        for (size_t j = i + 1; j < view.items.size(); ++j) {
            const ViewItem &b = view.items[j];
            if (isWidget(a) && isWidget(b))
                EXPECT_FALSE(overlaps(a.geometry, b.geometry)) << a.name.toStdString() << " / " << b.name.toStdString();
            else if (isWidget(a) != isWidget(b)) {
                // Puts the pair in order, as lineCrosses needs the line first and either of the
                // two may be it.
                const ViewItem &line = isWidget(a) ? b : a;
                const ViewItem &widget = isWidget(a) ? a : b;
                EXPECT_FALSE(lineCrosses(line.geometry, widget.geometry)) << line.name.toStdString() << " / " << widget.name.toStdString();
            }
        }
    }
    // Every stored value has its control, and the write button sits at the lower right.
    for (const Setting &setting : page.settings) {
        const auto found = std::find_if(view.items.begin(), view.items.end(), [&](const ViewItem &item) { return item.name == setting.control; });
        EXPECT_NE(found, view.items.end()) << setting.control.toStdString();
    }
    const auto button = std::find_if(view.items.begin(), view.items.end(), [](const ViewItem &item) { return item.name == QLatin1String("Command1"); });
    ASSERT_NE(button, view.items.end());
    EXPECT_EQ(button->kind, WidgetKind::Button);
    EXPECT_EQ(button->caption, QStringLiteral("立即写入本页设置"));
    // The button's own corner has to lie beyond three quarters of the window: left above 8730, top
    // above 6221.
    EXPECT_GT(button->geometry.left, view.geometry.width * 3 / 4);
    EXPECT_GT(button->geometry.top, view.geometry.height * 3 / 4);
}

// Returns the first item of that name, or null if there is none. The pointer refers into the
// page's own list and is valid as long as that list is.
const ViewItem *viewItem(const PageSpec &page, const QString &name)
{
    for (const ViewItem &item : page.view.items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

TEST(FormViews, Page8Layout)
{
    checkLayout(alarm2Page(), QStringLiteral("Form2"));
    for (const Setting &setting : alarm2Page().settings) {
        // The two phone numbers get one-line boxes; the 17 alarm texts get boxes of several lines.
        const bool number = setting.control == QLatin1String("Text46") || setting.control == QLatin1String("Text47");
        EXPECT_EQ(viewItem(alarm2Page(), setting.control)->kind, number ? WidgetKind::TextBox : WidgetKind::MultiLineTextBox)
            << setting.control.toStdString();
    }
    // The two pointer lines start at Label22's right edge.
    const ViewItem *pointer = viewItem(alarm2Page(), QStringLiteral("Label22"));
    ASSERT_NE(pointer, nullptr);
    int pointerLines = 0;
    for (const ViewItem &item : alarm2Page().view.items) {
        // Colour is what tells the two pointer lines from the page's other lines, so another
        // purple line would change the count below.
        if (item.kind == WidgetKind::Line && item.foreground == Colour::Purple) {
            ++pointerLines;
            EXPECT_EQ(item.geometry.left, pointer->geometry.left + pointer->geometry.width);
            EXPECT_GT(item.lineWidth, 1);
        }
    }
    EXPECT_EQ(pointerLines, 2);
}

TEST(FormViews, Page9Layout)
{
    checkLayout(adBoardPage(), QStringLiteral("Form6"));
    // The list and its order are compared in full. These are the nine items that RelayChoices
    // accepts, with the one for no relay first.
    const QStringList items = {QStringLiteral("无"), QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3"), QStringLiteral("J4"),
                               QStringLiteral("J5"), QStringLiteral("J6"), QStringLiteral("J7"), QStringLiteral("J8")};
    for (int n = 1; n <= 26; ++n) {
        const ViewItem *item = viewItem(adBoardPage(), combo(n));
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(item->kind, WidgetKind::ComboBox);
        EXPECT_EQ(item->items, items);
    }
    // Captions are the page's own texts.
    QStringList captions;
    // Captions are gathered from all items, whatever their kind. The search below matches a whole
    // caption, so a label that holds the texts of two boxes has to be listed as one string, as for
    // L5's alarms.
    for (const ViewItem &item : adBoardPage().view.items)
        captions << item.caption;
    for (const char16_t *caption : {u"L1地址", u"L5下限报警值L5上限报警值", u"L3上限报警时打开", u"U1传感器输出电压最小值", u"U8传感器上限显示量程",
                                    u"U4显示的单位符号", u"U6地址", u"U7下限报警值", u"U2上限报警时打开", u"上下限超限短信报警号码", u"℃"})
        EXPECT_TRUE(captions.contains(QString::fromUtf16(caption))) << QString::fromUtf16(caption).toStdString();
}

} // namespace
