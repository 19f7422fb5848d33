// Pages 2, 3, 4, 5, 7 and the ring-control window: values in, bytes out; their load and save lists.
// Their frames of a first run stand in tests/transcripts/*.txt.
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace gsmalarm {
namespace {

// Pairs are separated by one space with none at either end, so an expected string that runs on
// into ff() brings its own space, as in "00 78 " + ff(22).
QString ff(int count)
{
    return toHexPairs(QByteArray(count, char(0xFF)));
}

// QByteArray::mid stops at the end of the data, so a frame shorter than offset + count yields a
// shorter string and a failed comparison, not a read out of bounds.
QString hexAt(const CommandFrame &frame, int offset, int count)
{
    return toHexPairs(frame.bytes().mid(offset, count));
}

// The values a page starts with on a first run: factory defaults and initial values.
ValueSet startValues(const PageSpec &page)
{
    ValueSet values = ValueSet::defaults(page.settings);
    // These go in second and under the control name. Text61 on page 7 is such a value: it is
    // absent from page.settings, so defaults() alone would give it no start value.
    for (const Setting &setting : page.initialValues)
        values.setText(setting.control, setting.defaultValue);
    return values;
}

// The check inside is an EXPECT because gtest's ASSERT macros leave the function with a plain
// return, which does not compile in one that returns a value. After a refusal the test is marked
// failed but runs on with whatever packPage left in the list, which is nothing for a refused page.
std::vector<CommandFrame> pack(const PageSpec &page, const ValueSet &values)
{
    std::vector<CommandFrame> frames;
    const PackResult error = packPage(page, values, &frames);
    EXPECT_FALSE(error.has_value()) << (error ? error->message().toStdString() : std::string());
    return frames;
}

// For pages that send a single frame; further frames would be dropped here. The empty frame stands
// for a failed pack, since front() on an empty vector is undefined, and the caller's comparisons
// then fail in the normal way.
CommandFrame packOne(const PageSpec &page, const ValueSet &values)
{
    const std::vector<CommandFrame> frames = pack(page, values);
    return frames.empty() ? CommandFrame(0, 0) : frames.front();
}

// Seven of the eight bytes ahead of the first field. The eighth is compared separately, as 92 for
// the ring window.
const QString Header = QStringLiteral("43 4F 4D 53 4D 53 41");

// The pointers stay usable because each page function returns a reference to an object that
// outlives the call. A page added here is picked up by TablesAreConsistent.
std::vector<const PageSpec *> ownPages()
{
    return {&smsCommandsPage(), &dtmfPage(), &ringRelay8Page(), &relayOutputsPage(), &alarm1Page(), &ringRelays1To7Window()};
}

// Command texts take 24-byte slots holding two bytes per character, high byte first, with the rest
// filled with FF. At most 11 characters fit the rule: 11 * 2 = 22 bytes plus two FF. In the first
// frame Text5 sits at 8 and Text14 nine slots on, at 8 + 9 * 24 = 224. Text3 and Text4 come after
// Text20 in the second frame, so slot order is not control order.
TEST(PagesMain, Page2SlotsAndSenderRule)
{
    const PageSpec &page = smsCommandsPage();
    const ValueSet base = startValues(page);
    const std::vector<CommandFrame> baseFrames = pack(page, base);

    const QString eleven = QStringLiteral("ABCDEFGHIJK");
    const QString elevenHex = QStringLiteral("00 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00 49 00 4A 00 4B");
    const struct {
        const char *control;
        QString text;
        int frame;
        int slot;
        QString bytes; // the whole 24-byte slot
    } cases[] = {
        {"Text5", eleven, 0, 8, elevenHex + QStringLiteral(" FF FF")},
        {"Text5", eleven + u'L', 0, 8, elevenHex + QStringLiteral(" FF FF")},
        {"Text14", QString(), 0, 224, ff(24)},
        {"Text3", eleven + u'L', 1, 152, elevenHex + QStringLiteral(" FF FF")},
        {"Text19", QStringLiteral("x"), 1, 104, QStringLiteral("00 78 ") + ff(22)},
        {"Text4", QStringLiteral("关"), 1, 176, QStringLiteral("51 73 ") + ff(22)},
        {"Text20", QStringLiteral("a\r\nb"), 1, 128, QStringLiteral("00 61 00 0D 00 0A 00 62 ") + ff(16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // Each case starts again from the untouched start values, so one case's edit cannot show
        // up in the next one's frames.
        ValueSet values = base;
        values.setText(QString::fromLatin1(c.control), c.text);
        const std::vector<CommandFrame> frames = pack(page, values);
        // Stops the test before frames[1] is indexed, which would be undefined if fewer frames
        // came back.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(hexAt(frames[c.frame], c.slot, 24), c.bytes);
        // Nothing else moves.
        const CommandFrame &other = frames[1 - c.frame];
        // With two frames numbered 0 and 1, 1 - c.frame picks the one the edited text does not
        // belong to; it must match the base run byte for byte.
        EXPECT_EQ(other.bytes(), baseFrames[1 - c.frame].bytes());
    }

    // Numbers and the sender rule live in the second frame only.
    ValueSet values = base;
    values.setText(QStringLiteral("Text21"), QStringLiteral("12345678905"));
    values.setText(QStringLiteral("Text26"), QStringLiteral("5"));
    // The page's settings are passed so that the other options of the group can be found: choosing
    // Option2 also clears Option1, which starts as chosen. The last check of this test relies on
    // that.
    values.setChosen(QStringLiteral("Option2"), true, page.settings);
    const std::vector<CommandFrame> frames = pack(page, values);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes(), baseFrames[0].bytes());
    // Two digits go into each byte. Eleven digits fill five bytes and half of the sixth, whose low
    // half becomes F, hence 5F; the remaining two bytes of the 8-byte slot stay FF.
    EXPECT_EQ(hexAt(frames[1], 200, 8), QStringLiteral("12 34 56 78 90 5F FF FF"));
    // The four boxes between Text21 and Text26 are empty and still keep their places: 4 * 8 = 32
    // bytes of FF. Closing the gap would shift Text26 away from 240.
    EXPECT_EQ(hexAt(frames[1], 208, 32), ff(32));
    // Nine bytes, so that Text26's slot and the sender rule right behind it, at 240 + 8 = 248, are
    // checked together. With Option2 chosen the rule byte is 00.
    EXPECT_EQ(hexAt(frames[1], 240, 9), QStringLiteral("5F FF FF FF FF FF FF FF 00"));
    EXPECT_FALSE(values.isChosen(QStringLiteral("Option1")));
}

// Its frames, replies and waits stand in tests/transcripts/page2*.txt.
TEST(PagesMain, Page2TransactionShape)
{
    const PageSpec &page = smsCommandsPage();
    // Must hold before the two entries are indexed. Their order is the order of the packed frames,
    // so the progress step is tied to the frame with the phone numbers, not to the one sent first.
    ASSERT_EQ(page.frames.size(), 2u);
    EXPECT_EQ(page.frames[0].progress, ProgressAfterReply::None);
    EXPECT_EQ(page.frames[1].progress, ProgressAfterReply::ShowAndStart);
    EXPECT_TRUE(page.clearsIdentity);
}

// The filter byte follows six 8-byte numbers, 8 + 6 * 8 = 56, on both pages. With no option chosen
// the byte is FF, the same as for everybody, so a store without a valid choice does not block
// callers.
TEST(PagesMain, CallerFilterBytes)
{
    // Pages 3 and 4 share the filter mapping: disabled 00, everybody FF, listed numbers 80.
    const struct {
        const PageSpec *page;
        const char *chosen; // nullptr: the store held "False" for all three
        std::uint8_t expected;
    } cases[] = {
        {&dtmfPage(), "Option3", 0x00},  {&dtmfPage(), "Option4", 0xFF},  {&dtmfPage(), "Option5", 0x80},
        {&dtmfPage(), nullptr, 0xFF},    {&ringRelay8Page(), "Option6", 0x00}, {&ringRelay8Page(), "Option7", 0xFF},
        {&ringRelay8Page(), "Option8", 0x80}, {&ringRelay8Page(), nullptr, 0xFF},
    };
    for (const auto &c : cases) {
        // The null case needs its own word here, because building a std::string from a null
        // pointer is undefined.
        SCOPED_TRACE(c.page->id.toStdString() + " " + (c.chosen ? c.chosen : "none"));
        ValueSet values = startValues(*c.page);
        if (c.chosen) {
            values.setChosen(QString::fromLatin1(c.chosen), true, c.page->settings);
        } else {
            // Choosing one option clears its siblings, but the "none chosen" state can be reached
            // only by setting every option of the page to false.
            for (const Setting &setting : c.page->settings) {
                if (setting.kind == ValueKind::Option)
                    values.setChosen(setting.control, false, c.page->settings);
            }
        }
        const CommandFrame frame = packOne(*c.page, values);
        const CommandFrame base = packOne(*c.page, startValues(*c.page));
        EXPECT_EQ(frame.at(56), c.expected);
        // Comparing what lies before byte 56 and what lies after it proves that the option changes
        // that one byte and neither moves nor resizes anything else.
        EXPECT_EQ(frame.bytes().left(56), base.bytes().left(56));
        EXPECT_EQ(frame.bytes().mid(57), base.bytes().mid(57));
    }
}

// Slots are 8 bytes apart in control order. Pages 3 and 4 start theirs at 8, so Text30, the fourth
// box from Text27, lands at 8 + 3 * 8 = 32. On page 7 the 160-byte alarm text comes first, so
// Text49 starts at 8 + 160 = 168 and Text60 at 168 + 11 * 8 = 256.
TEST(PagesMain, NumberBoxesLandAtTheirOffsets)
{
    const struct {
        const PageSpec *page;
        const char *control;
        int offset;
    } cases[] = {
        {&dtmfPage(), "Text27", 8},        {&dtmfPage(), "Text30", 32},       {&dtmfPage(), "Text32", 48},
        {&ringRelay8Page(), "Text34", 16}, {&ringRelay8Page(), "Text38", 48}, {&alarm1Page(), "Text49", 168},
        {&alarm1Page(), "Text54", 208},    {&alarm1Page(), "Text55", 216},    {&alarm1Page(), "Text60", 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        ValueSet values = startValues(*c.page);
        values.setText(QString::fromLatin1(c.control), QStringLiteral("12345678905"));
        const CommandFrame frame = packOne(*c.page, values);
        const CommandFrame base = packOne(*c.page, startValues(*c.page));
        EXPECT_EQ(hexAt(frame, c.offset, 8), QStringLiteral("12 34 56 78 90 5F FF FF"));
        EXPECT_EQ(frame.bytes().left(c.offset), base.bytes().left(c.offset));
        // Resumes right behind the 8-byte slot, so a number that spilled into its neighbour would
        // be caught here.
        EXPECT_EQ(frame.bytes().mid(c.offset + 8), base.bytes().mid(c.offset + 8));
    }
}

// The two bytes follow the caller filter at 56. States are 0 for clear, 1 for ticked and 2 for
// grey. The inversion makes a clear Check1 look like a grey one (FF), while for Check4 it is the
// ticked state that shares FF with grey.
TEST(PagesMain, Page4CheckBoxes)
{
    // Check1 ("关闭本机的振铃声响") is inverted, Check4 is not; the grey state leaves 0xFF.
    const struct {
        int check1;
        int check4;
        QString tail; // bytes 57 and 58
    } cases[] = {
        {0, 0, QStringLiteral("FF 00")}, {1, 0, QStringLiteral("00 00")}, {0, 1, QStringLiteral("FF FF")},
        {1, 1, QStringLiteral("00 FF")}, {2, 2, QStringLiteral("FF FF")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.check1 << c.check4);
        ValueSet values = startValues(ringRelay8Page());
        values.setChecked(QStringLiteral("Check1"), c.check1);
        values.setChecked(QStringLiteral("Check4"), c.check4);
        EXPECT_EQ(hexAt(packOne(ringRelay8Page(), values), 57, 2), c.tail);
    }
}

// Page 5: the switch option sends 00 00 whatever the seconds text holds; otherwise the seconds count.
TEST(PagesMain, Page5RelayDelays)
{
    // Switch needs no action in the loop, because the start values already have each relay's
    // switch option chosen. Neither clears that option without choosing the timed one, and the
    // seconds are then sent as if Timed had been picked.
    enum Mode { Switch, Timed, Neither };
    const struct {
        int relay;
        Mode mode;
        QString seconds;
        // Seconds as a 16-bit number, high byte first: 600 is 0x0258, so "02 58", and 65535 fills
        // both bytes.
        QString bytes;
    } cases[] = {
        {1, Timed, QStringLiteral("1"), QStringLiteral("00 01")},
        {8, Timed, QStringLiteral("600"), QStringLiteral("02 58")},
        {3, Timed, QStringLiteral("3600"), QStringLiteral("0E 10")},
        {4, Timed, QStringLiteral("65535"), QStringLiteral("FF FF")},
        {2, Switch, QStringLiteral("600"), QStringLiteral("00 00")},
        {2, Switch, QStringLiteral("abc"), QStringLiteral("00 00")},
        {2, Switch, QString(), QStringLiteral("00 00")},
        {6, Neither, QStringLiteral("138"), QStringLiteral("00 8A")},
    };
    const PageSpec &page = relayOutputsPage();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "relay " << c.relay << " " << c.seconds.toStdString());
        ValueSet values = startValues(page);
        // Relay r owns two neighbouring options and one text: relay 1 has Option9, Option10 and
        // Text39, relay 8 has Option23, Option24 and Text46.
        const QString switchOption = QStringLiteral("Option%1").arg(7 + 2 * c.relay);
        const QString timedOption = QStringLiteral("Option%1").arg(8 + 2 * c.relay);
        if (c.mode == Timed)
            values.setChosen(timedOption, true, page.settings);
        if (c.mode == Neither)
            values.setChosen(switchOption, false, page.settings);
        values.setText(QStringLiteral("Text%1").arg(38 + c.relay), c.seconds);
        const CommandFrame frame = packOne(page, values);
        // Two bytes per relay after the 8-byte header: relay 1 at 8, relay 8 at 8 + 2 * 7 = 22.
        const int offset = 8 + 2 * (c.relay - 1);
        EXPECT_EQ(hexAt(frame, offset, 2), c.bytes);
        // The other relays stay on switch output.
        QByteArray others = frame.bytes().mid(8);
        // Eight relays take 16 bytes, so 14 are left once the tested pair is cut out. As mid(8)
        // runs to the end of the frame, the comparison also pins its total length to 24 bytes.
        others.remove(offset - 8, 2);
        EXPECT_EQ(others, QByteArray(14, char(0)));
    }
}

// One input rule per encoding: the write refuses what breaks it, naming the page, the field and what
// the field may hold, and sends nothing; checkInput (the window's and the import's check) agrees.
TEST(PagesMain, InputRulesRefuseTheWriteWithTheFieldPageAndRange)
{
    enum Mode { Switch, Timed, Neither };
    const struct {
        const PageSpec *page;
        // Read for page 5 rows only; rows of other pages carry a value that the loop ignores.
        Mode mode; // page 5: relay 3's options
        QString control;
        QString text;
        // The reason separates a text that is no whole number from one outside the range. "-5" and
        // "1.5" count as NotWholeNumber, while "0" and "70000" are whole numbers and give
        // OutOfRange. In Switch mode the seconds are not examined at all, so an empty text or
        // "70000" passes.
        std::optional<EncodingError::Reason> reason; // nothing: accepted
        QString field;
        QString allowed;
    } cases[] = {
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("0"), EncodingError::Reason::OutOfRange, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("-5"), EncodingError::Reason::NotWholeNumber, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("70000"), EncodingError::Reason::OutOfRange, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Neither, QStringLiteral("Text41"), QStringLiteral("1.5"), EncodingError::Reason::NotWholeNumber, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("十"), EncodingError::Reason::NotWholeNumber, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Neither, QStringLiteral("Text41"), QString(), EncodingError::Reason::Empty, QStringLiteral("第三路继电器延时秒数"), QStringLiteral("1-65535")},
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("65535"), std::nullopt, {}, {}},
        {&relayOutputsPage(), Timed, QStringLiteral("Text41"), QStringLiteral("1"), std::nullopt, {}, {}},
        {&relayOutputsPage(), Switch, QStringLiteral("Text41"), QString(), std::nullopt, {}, {}},
        {&relayOutputsPage(), Switch, QStringLiteral("Text41"), QStringLiteral("70000"), std::nullopt, {}, {}},
        {&adBoardPage(), Switch, QStringLiteral("Text8"), QStringLiteral("abc"), EncodingError::Reason::NotNumber, QStringLiteral("L1下限报警值"), QStringLiteral("小数点")},
        {&adBoardPage(), Switch, QStringLiteral("Text8"), QStringLiteral("12a"), EncodingError::Reason::NotNumber, QStringLiteral("L1下限报警值"), QStringLiteral("小数点")},
        {&adBoardPage(), Switch, QStringLiteral("Text8"), QStringLiteral("100.625"), EncodingError::Reason::TooLong, QStringLiteral("L1下限报警值"), QStringLiteral("最多6个字符")},
        {&adBoardPage(), Switch, QStringLiteral("Text22"), QStringLiteral("12.34"), EncodingError::Reason::TooLong, QStringLiteral("U1传感器输出电压最小值"), QStringLiteral("最多4个字符")},
        {&adBoardPage(), Switch, QStringLiteral("Text8"), QStringLiteral("1.5"), std::nullopt, {}, {}},
        {&adBoardPage(), Switch, QStringLiteral("Text8"), QStringLiteral("-10"), std::nullopt, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.control.toStdString() << " \"" << c.text.toStdString() << "\"");
        const PageSpec &page = *c.page;
        ValueSet values = startValues(page);
        // Comparing addresses works because each page function hands out the same object on every
        // call. Relay 3 is the one under test, hence Option13 and Option14 (7 + 2 * 3 and 8 + 2 *
        // 3) and Text41.
        if (&page == &relayOutputsPage()) {
            if (c.mode == Timed)
                values.setChosen(QStringLiteral("Option14"), true, page.settings);
            if (c.mode == Neither)
                values.setChosen(QStringLiteral("Option13"), false, page.settings);
        }
        values.setText(c.control, c.text);
        std::vector<CommandFrame> frames;
        const PackResult error = packPage(page, values, &frames);
        // checkInput gets the whole value set and not just the text, because whether relay seconds
        // are checked depends on the options chosen beside them.
        const PackResult checked = checkInput(page, c.control, values);
        // Both results must agree with the table before anything is read through them: past this
        // point error, checked and c.reason are either all set or all empty.
        ASSERT_EQ(error.has_value(), c.reason.has_value()) << (error ? error->message().toStdString() : std::string());
        ASSERT_EQ(checked.has_value(), c.reason.has_value());
        if (!c.reason) {
            // An accepted page yields one packed frame for each entry in its table.
            EXPECT_EQ(frames.size(), page.frames.size());
            continue;
        }
        // Refusal is all or nothing: no partly packed frame may be left for a caller to send.
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(error->control, c.control);
        EXPECT_EQ(error->error.reason, *c.reason);
        const QString message = error->message();
        for (const QString &part : {pageDisplayName(page), c.field, c.allowed, QStringLiteral("本页设置未写入")})
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
        // The write's message is the check's text plus one closing sentence saying that nothing
        // was written. The check leaves that sentence out, since it runs without a write; changing
        // the wording in one place alone breaks this.
        EXPECT_EQ(checked->problem() + QStringLiteral("本页设置未写入。"), message);
    }
}

// The alarm text owns 160 bytes but takes no more than 60 characters, so 120 bytes are used at
// most and the last 40 stay FF even when a 61st character is typed. The passphrase has 8 bytes,
// thus four characters, and "abcdef" is cut to "abcd". An overlong text here is shortened
// silently, not refused.
TEST(PagesMain, Page7Fields)
{
    const PageSpec &page = alarm1Page();
    const QString sixty = QString(60, QChar(u'报'));
    const struct {
        const char *control;
        QString value;
        int offset;
        QString bytes;
    } cases[] = {
        {"Text48", QString(), 8, ff(160)},
        {"Text48", QStringLiteral("A"), 8, QStringLiteral("00 41 ") + ff(158)},
        {"Text48", QStringLiteral("报"), 8, QStringLiteral("62 A5 ") + ff(158)},
        {"Text48", QStringLiteral("甲\r\n乙"), 8, QStringLiteral("75 32 00 0D 00 0A 4E 59 ") + ff(152)},
        {"Text48", sixty, 8, QString(QStringLiteral("62 A5 ")).repeated(60) + ff(40)},
        {"Text48", sixty + u'X', 8, QString(QStringLiteral("62 A5 ")).repeated(60) + ff(40)},
        {"Text61", QStringLiteral("甲乙"), 265, QStringLiteral("75 32 4E 59 FF FF FF FF")},
        {"Text61", QStringLiteral("abcdef"), 265, QStringLiteral("00 61 00 62 00 63 00 64")},
        {"Text61", QString(), 265, ff(8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value.size()));
        ValueSet values = startValues(page);
        values.setText(QString::fromLatin1(c.control), c.value);
        const CommandFrame frame = packOne(page, values);
        // Derives the byte count from the expected text: n pairs take 3n - 1 characters. "00 61 00
        // 62 00 63 00 64" has 23, and (23 + 1) / 3 = 8.
        const int count = int(c.bytes.size() + 1) / 3;
        EXPECT_EQ(hexAt(frame, c.offset, count), c.bytes);
    }
}

// The mode byte at 264 follows the last phone slot (256 + 8), and the siren byte at 273 follows
// the passphrase (265 + 8). Check5 is inverted like Check1 on page 4: ticked gives 00, clear and
// grey give FF.
TEST(PagesMain, Page7ModeAndSiren)
{
    const PageSpec &page = alarm1Page();
    const struct {
        const char *option;
        int check5;
        QString mode;
        QString siren;
    } cases[] = {
        {"Option27", 1, QStringLiteral("00"), QStringLiteral("00")},
        {"Option28", 0, QStringLiteral("80"), QStringLiteral("FF")},
        {"Option29", 2, QStringLiteral("FF"), QStringLiteral("FF")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        ValueSet values = startValues(page);
        values.setChosen(QString::fromLatin1(c.option), true, page.settings);
        values.setChecked(QStringLiteral("Check5"), c.check5);
        const CommandFrame frame = packOne(page, values);
        EXPECT_EQ(hexAt(frame, 264, 1), c.mode);
        EXPECT_EQ(hexAt(frame, 273, 1), c.siren);
    }
    EXPECT_EQ(page.pollInterval, std::chrono::milliseconds(14));
}

TEST(PagesMain, RingWindowNumbersAtEightTimesN)
{
    const PageSpec &page = ringRelays1To7Window();
    EXPECT_FALSE(page.clearsIdentity);
    EXPECT_EQ(page.id, QStringLiteral("ring"));
    EXPECT_EQ(page.writeButton, QStringLiteral("Command1"));

    // Every box its own number: n as two decimal digits, so bytes 8n..8n+7 read "nn FF ...".
    ValueSet values = startValues(page);
    // The zero padding matters: "02" fills a whole byte, whereas a bare "2" would be packed with
    // an F in its low half and the expected strings below would not match.
    for (int n = 1; n <= 21; ++n)
        values.setText(QStringLiteral("Text%1").arg(n), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    values.setText(QStringLiteral("Text14"), QString()); // a gap between filled boxes keeps its place
    // These overrides have to follow the loop, which would otherwise write over them.
    values.setText(QStringLiteral("Text1"), QStringLiteral("13912345678"));
    values.setText(QStringLiteral("Text21"), QStringLiteral("12345678901234567890"));
    const CommandFrame frame = packOne(page, values);
    // 8 header bytes plus 21 slots of 8 give 176.
    ASSERT_EQ(frame.size(), 176);
    EXPECT_EQ(hexAt(frame, 0, 8), Header + QStringLiteral(" 92"));
    EXPECT_EQ(hexAt(frame, 8, 8), QStringLiteral("13 91 23 45 67 8F FF FF"));
    // Boxes 1 and 21 hold longer numbers and are compared on their own, before and after this
    // loop.
    for (int n = 2; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const QString expected = n == 14 ? ff(8) : QStringLiteral("%1 ").arg(n, 2, 10, QLatin1Char('0')) + ff(7);
        EXPECT_EQ(hexAt(frame, 8 * n, 8), expected);
    }
    // An 8-byte slot has room for 16 digits; of the 20 typed, the last four are dropped without an
    // error.
    EXPECT_EQ(hexAt(frame, 168, 8), QStringLiteral("12 34 56 78 90 12 34 56"));
}

// A space in the middle is enough to refuse the whole page, on every page that has phone boxes
// here. This differs from a number that is merely too long, which is cut.
TEST(PagesMain, PhoneTextsThatAreNotNumbersRefuseTheWrite)
{
    const struct {
        const PageSpec *page;
        const char *control;
    } cases[] = {
        {&smsCommandsPage(), "Text23"}, {&dtmfPage(), "Text29"},  {&ringRelay8Page(), "Text35"},
        {&alarm1Page(), "Text57"},      {&ringRelays1To7Window(), "Text16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        ValueSet values = startValues(*c.page);
        values.setText(QString::fromLatin1(c.control), QStringLiteral("139 1234"));
        std::vector<CommandFrame> frames;
        const PackResult error = packPage(*c.page, values, &frames);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->control, QString::fromLatin1(c.control));
        // Positions count from 1: in "139 1234" the space is the fourth character.
        EXPECT_EQ(error->error.position, 4);
        EXPECT_FALSE(error->label.isEmpty());
        EXPECT_TRUE(frames.empty());
    }
}

// Gives one line per setting as storeKey=control|kind|default, with "=control" left out when both
// names are equal. tel1 for Text21 becomes "tel1=Text21|text|", and an empty default leaves the
// line ending in a bar.
QString describe(const Setting &setting)
{
    // Indexed by the numeric value of ValueKind, so the order here must follow the enumerators,
    // and a new kind needs an entry before it can be described.
    static const char *const kinds[] = {"text", "option", "check"};
    QString line = setting.storeKey;
    if (setting.control != setting.storeKey)
        line += u'=' + setting.control;
    return line + u'|' + QString::fromLatin1(kinds[int(setting.kind)]) + u'|' + setting.defaultValue;
}

QStringList describeAll(const SettingList &settings)
{
    QStringList lines;
    for (const Setting &setting : settings)
        lines << describe(setting);
    return lines;
}

// Both ends are included. The suffix is added after arg() has run, so its text is not searched for
// place markers.
QStringList numbered(const QString &pattern, int first, int last, const QString &suffix)
{
    QStringList lines;
    for (int n = first; n <= last; ++n)
        lines << pattern.arg(n) + suffix;
    return lines;
}

TEST(PagesMain, MainWindowLoadListIsTheNinetyEightValuesInOrder)
{
    // The expected list is written out by hand rather than built from the page tables, since a
    // list derived from them would change along with them and prove nothing. Order counts, as the
    // two lists are compared element by element.
    QStringList expected = {QStringLiteral("Option30|option|True")};
    expected << numbered(QStringLiteral("Option%1"), 31, 35, QStringLiteral("|option|False"));
    const char16_t *commands[][3] = {
        {u"qk", u"Text3", u"全部打开"},   {u"qg", u"Text4", u"全部关闭"},   {u"k1", u"Text5", u"打开第一路"},
        {u"g1", u"Text6", u"关闭第一路"}, {u"k2", u"Text7", u"打开第二路"}, {u"g2", u"Text8", u"关闭第二路"},
        {u"k3", u"Text9", u"打开第三路"}, {u"g3", u"Text10", u"关闭第三路"}, {u"k4", u"Text11", u"打开第四路"},
        {u"g4", u"Text12", u"关闭第四路"}, {u"k5", u"Text13", u"打开第五路"}, {u"g5", u"Text14", u"关闭第五路"},
        {u"k6", u"Text15", u"打开第六路"}, {u"g6", u"Text16", u"关闭第六路"}, {u"k7", u"Text17", u"打开第七路"},
        {u"g7", u"Text18", u"关闭第七路"}, {u"k8", u"Text19", u"解防"},      {u"g8", u"Text20", u"设防"},
    };
    // Store keys and controls run side by side from Text3 to Text20. The k8 and g8 texts do not
    // follow the open and close pattern of relays 1 to 7.
    for (const auto &row : commands) {
        expected << QString::fromUtf16(row[0]) + u'=' + QString::fromUtf16(row[1]) + QStringLiteral("|text|")
                        + QString::fromUtf16(row[2]);
    }
    // tel1 to tel6 belong to Text21 to Text26, hence 20 + m.
    for (int m = 1; m <= 6; ++m)
        expected << QStringLiteral("tel%1=Text%2|text|").arg(m).arg(20 + m);
    expected << QStringLiteral("Option1|option|True") << QStringLiteral("Option2|option|False");
    expected << numbered(QStringLiteral("Text%1"), 27, 32, QStringLiteral("|text|"));
    expected << QStringLiteral("Option3|option|False") << QStringLiteral("Option4|option|True") << QStringLiteral("Option5|option|False");
    expected << numbered(QStringLiteral("Text%1"), 33, 38, QStringLiteral("|text|"));
    expected << QStringLiteral("Option6|option|False") << QStringLiteral("Option7|option|True") << QStringLiteral("Option8|option|False");
    expected << QStringLiteral("Check1|check|0") << QStringLiteral("Check4|check|0");
    expected << numbered(QStringLiteral("Text%1"), 39, 46, QStringLiteral("|text|1"));
    // Odd numbers are the switch options and even ones the timed options, so each of the eight
    // relays starts on switch output.
    for (int n = 9; n <= 24; ++n)
        expected << QStringLiteral("Option%1|option|%2").arg(n).arg(n % 2 ? QStringLiteral("True") : QStringLiteral("False"));
    // These five values, like Option30 to Option35 at the top, are in none of the save lists that
    // the next test checks.
    expected << QStringLiteral("Text47|text|") << QStringLiteral("Option25|option|True") << QStringLiteral("Option26|option|False")
             << QStringLiteral("Check2|check|0") << QStringLiteral("Check3|check|0");
    expected << QStringLiteral("Text48|text|12脚报警：室内有人进入，请查看！");
    expected << numbered(QStringLiteral("Text%1"), 49, 60, QStringLiteral("|text|"));
    expected << QStringLiteral("Option27|option|False") << QStringLiteral("Option28|option|False")
             << QStringLiteral("Option29|option|True") << QStringLiteral("Check5|check|1");
    // Checks the hand-written list itself before it is used: 6 options, 18 commands, 6 numbers and
    // so on must add up to 98. A slip in it then shows up apart from a fault in the load list.
    ASSERT_EQ(expected.size(), 98);
    EXPECT_EQ(describeAll(mainWindowLoadList()), expected);
}

TEST(PagesMain, SaveListsInTheWritesOrder)
{
    // Page 2 saves by store key, not by control name: the two all-relay commands, then k and g
    // alternating for relays 1 to 8, then the numbers and the sender options.
    QStringList page2 = {QStringLiteral("qk"), QStringLiteral("qg")};
    for (int r = 1; r <= 8; ++r)
        page2 << QStringLiteral("k%1").arg(r) << QStringLiteral("g%1").arg(r);
    page2 << numbered(QStringLiteral("tel%1"), 1, 6, {}) << QStringLiteral("Option1") << QStringLiteral("Option2");
    const struct {
        const PageSpec *page;
        QStringList keys;
    } cases[] = {
        {&smsCommandsPage(), page2},
        {&dtmfPage(), numbered(QStringLiteral("Text%1"), 27, 32, {}) + numbered(QStringLiteral("Option%1"), 3, 5, {})},
        {&ringRelay8Page(), numbered(QStringLiteral("Text%1"), 33, 38, {}) + numbered(QStringLiteral("Option%1"), 6, 8, {})
                                + QStringList{QStringLiteral("Check1"), QStringLiteral("Check4")}},
        {&relayOutputsPage(), numbered(QStringLiteral("Text%1"), 39, 46, {}) + numbered(QStringLiteral("Option%1"), 9, 24, {})},
        {&alarm1Page(), numbered(QStringLiteral("Text%1"), 48, 60, {}) + numbered(QStringLiteral("Option%1"), 27, 29, {})
                            + QStringList{QStringLiteral("Check5")}},
        {&ringRelays1To7Window(), numbered(QStringLiteral("WWWW%1"), 1, 21, {})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page->id.toStdString());
        // Being a list comparison, this fails on a changed order as well as on a missing or extra
        // key.
        EXPECT_EQ(c.page->saveKeys, c.keys);
    }
    // The ring window's load list: WWWW<n> into Text<n>, all empty.
    QStringList ring;
    // The window's boxes Text1 to Text21 share names with controls of the main window, such as
    // Text3 for qk. Keys of their own keep the two sets of values apart in the store.
    for (int n = 1; n <= 21; ++n)
        ring << QStringLiteral("WWWW%1=Text%1|text|").arg(n);
    EXPECT_EQ(describeAll(ringRelays1To7Window().settings), ring);
}

TEST(PagesMain, OptionGroups)
{
    // Page 5: each relay's pair is a group of its own, so timing relay 1 leaves relay 2 alone.
    const PageSpec &page = relayOutputsPage();
    ValueSet values = startValues(page);
    values.setChosen(QStringLiteral("Option10"), true, page.settings);
    EXPECT_FALSE(values.isChosen(QStringLiteral("Option9")));
    // The odd options 11 to 23 are the switch options of relays 2 to 8; all must still be chosen
    // after relay 1 went to timed.
    for (int n = 11; n <= 23; n += 2)
        EXPECT_TRUE(values.isChosen(QStringLiteral("Option%1").arg(n))) << n;

    const PageSpec &page7 = alarm1Page();
    ValueSet alarm = startValues(page7);
    alarm.setChosen(QStringLiteral("Option27"), true, page7.settings);
    // On page 7 the three mode options form one group, so choosing Option27 has to clear Option29,
    // the one chosen at the start.
    EXPECT_FALSE(alarm.isChosen(QStringLiteral("Option29")));
}

TEST(PagesMain, PassphraseStartsFromTheStoreAndIsNeverSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsStore store(dir.path());
    ASSERT_TRUE(store.prepare());
    const PageSpec &page = alarm1Page();
    // Text61 is kept out of both the settings and the save list. Putting it in either would let an
    // edited passphrase reach the store and return on the next run.
    EXPECT_EQ(findSetting(page.settings, QStringLiteral("Text61")), nullptr);
    EXPECT_FALSE(page.saveKeys.contains(QStringLiteral("Text61"), Qt::CaseInsensitive));

    ValueSet values = loadPageValues(store, page).value;
    EXPECT_EQ(values.text(QStringLiteral("Text61")), QStringLiteral("青松明月"));
    QFile file(QDir(dir.path()).filePath(QStringLiteral("InitialPassphrase.cck")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read before this test saves anything, so it holds the first-run default. It has
    // two bytes per character and ends in CR LF, and its encoding is not the one used in frames,
    // where 甲乙 becomes 75 32 4E 59.
    EXPECT_EQ(file.readAll(), QByteArray("\xC7\xE0\xCB\xC9\xC3\xF7\xD4\xC2\r\n"));
    file.close();

    // A changed initial passphrase is what the next run starts with; an edited one is not saved.
    ASSERT_TRUE(store.save(QStringLiteral("InitialPassphrase"), ValueKind::Text, QStringLiteral("天王盖地")));
    values = loadPageValues(store, page).value;
    EXPECT_EQ(values.text(QStringLiteral("Text61")), QStringLiteral("天王盖地"));
    // Two edits go into one save: Text61, which must be lost, and Text48, which must survive with
    // its line break. The second shows that the save really ran, so the first is not lost merely
    // because nothing was written.
    values.setText(QStringLiteral("Text61"), QStringLiteral("别的密语"));
    values.setText(QStringLiteral("Text48"), QStringLiteral("第一行\r\n第二行"));
    ASSERT_TRUE(savePageValues(store, page, values));
    const ValueSet again = loadPageValues(store, page).value;
    EXPECT_EQ(again.text(QStringLiteral("Text61")), QStringLiteral("天王盖地"));
    EXPECT_EQ(again.text(QStringLiteral("Text48")), QStringLiteral("第一行\r\n第二行"));
    // Checks the directory as well, because a stray file would not show in the loaded value, which
    // comes from InitialPassphrase.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Text61.cck"))));
}

TEST(PagesMain, StoreRoundTripUsesTheShortKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsStore store(dir.path());
    ASSERT_TRUE(store.prepare());
    for (const PageSpec *page : {&smsCommandsPage(), &relayOutputsPage(), &ringRelays1To7Window()}) {
        SCOPED_TRACE(page->id.toStdString());
        ValueSet values = loadPageValues(store, *page).value;
        // On a fresh store, loading has to give exactly the start values the packing tests work
        // with, so those tests also stand for a first run.
        EXPECT_EQ(values.all(), startValues(*page).all());
        const Setting &first = page->settings.front();
        // The spaces at both ends must come back unchanged. In the ring window the first setting
        // is Text1, a phone box, so this also shows that saving takes text that is not a number;
        // the check belongs to the write.
        values.setText(first.control, QStringLiteral(" 改过的 "));
        ASSERT_TRUE(savePageValues(store, *page, values));
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(first.storeKey + QStringLiteral(".cck"))));
        EXPECT_EQ(loadPageValues(store, *page).value.text(first.control), QStringLiteral(" 改过的 "));
    }
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("qk.cck"))));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("tel6.cck"))));
    // Files are named after the store key. Text3 is kept as qk, so a file under the control name
    // would mean the mapping was skipped.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Text3.cck"))));
}

// The tables hang together: fields in offset order inside the frame without overlap, every source a
// value of the page, every value a control of the view, and the view inside its container.
TEST(PagesMain, TablesAreConsistent)
{
    for (const PageSpec *page : ownPages()) {
        SCOPED_TRACE(page->id.toStdString());
        // Collects controls from both lists, because a field may draw on a value that is not a
        // stored setting, as the passphrase field does.
        QSet<QString> values;
        for (const Setting &setting : page->settings)
            values.insert(setting.control);
        for (const Setting &setting : page->initialValues)
            values.insert(setting.control);
        for (const FrameSpec &frame : page->frames) {
            // Holds the first free offset. Each field must start at or after it and then moves it
            // behind itself: an 8-byte field at 8 sets it to 16. Gaps are allowed, while an
            // overlap or a field out of order fails.
            int end = FrameHeaderLength;
            for (const Field &field : frame.fields) {
                EXPECT_GE(field.offset, end) << field.source.toStdString();
                end = field.offset + fieldWidth(field);
                EXPECT_LE(end, frame.length);
                // A Choice field takes its byte from whichever option is chosen, so its options
                // are looked up instead of field.source.
                if (field.encoding == Encoding::Choice) {
                    for (const OptionByte &option : field.options)
                        EXPECT_TRUE(values.contains(option.control)) << option.control.toStdString();
                } else {
                    EXPECT_TRUE(values.contains(field.source)) << field.source.toStdString();
                }
            }
        }
        // Points into the page's own item list, which is not changed while the map is in use.
        // Every item enters by name before any parent is looked up, so a child may be listed ahead
        // of its group box.
        QHash<QString, const ViewItem *> items;
        for (const ViewItem &item : page->view.items) {
            EXPECT_FALSE(items.contains(item.name)) << "twice: " << item.name.toStdString();
            items.insert(item.name, &item);
        }
        for (const QString &control : values)
            EXPECT_TRUE(items.contains(control)) << control.toStdString();
        // Must stop the test on a missing button: value() returns a null pointer for an unknown
        // name, and the next line reads through it.
        ASSERT_TRUE(items.contains(page->writeButton));
        EXPECT_EQ(items.value(page->writeButton)->kind, WidgetKind::Button);
        for (const ViewItem &item : page->view.items) {
            if (item.kind == WidgetKind::Line)
                continue;
            // Positions are relative to the container, so the area begins at 0, 0 whether it is
            // the view or a group box. A box is itself an item and gets the same check against its
            // own container.
            Twips area{0, 0, page->view.geometry.width, page->view.geometry.height};
            if (!item.parent.isEmpty()) {
                ASSERT_TRUE(items.contains(item.parent)) << item.name.toStdString();
                EXPECT_EQ(items.value(item.parent)->kind, WidgetKind::GroupBox);
                area = {0, 0, items.value(item.parent)->geometry.width, items.value(item.parent)->geometry.height};
            }
            const Twips &g = item.geometry;
            // Touching the right or bottom edge is allowed: an item at left 100 with width 50 fits
            // a container 150 wide.
            EXPECT_TRUE(g.left >= 0 && g.top >= 0 && g.left + g.width <= area.width && g.top + g.height <= area.height)
                << item.name.toStdString();
        }
    }
}

} // namespace
} // namespace gsmalarm
