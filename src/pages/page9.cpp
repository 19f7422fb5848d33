// Page 9 "A/D转换板设置", the window Form6: the thirteen channels of the A/D converter board (L1-L5
// temperature, U1-U8 voltage), their limits, relays, units and addresses, and six alarm numbers.
// Two frames, both code 0x99, told apart by byte 8.
#include "pages/pages.h"
#include "text/text.h"

#include <algorithm>

namespace gsmalarm {

namespace {

constexpr int AddressCap = 16;
constexpr int FrameNumberOffset = 8;
constexpr int VoltageMaskOffset = 9;
constexpr std::uint8_t FirstFrameNumber = 0x01;
constexpr std::uint8_t SecondFrameNumber = 0x02;

QString comboName(int n)
{
    return QStringLiteral("Combo%1").arg(n);
}

// A box or drop-down and the offset of its field (F1 = frame 1, F2 = frame 2).
struct Slot
{
    int control;
    int offset;
};

struct TemperatureChannel
{
    const char *name;
    Slot address;    // F2, Ucs2Text
    Slot low;        // F1, PackedNumber
    Slot high;       // F1, PackedNumber
    Slot relayLow;   // F1, Combo
    Slot relayHigh;  // F1, Combo
};

const TemperatureChannel temperatureChannels[] = {
    //      address     low        high       relay low  relay high
    {"L1", {7, 9},   {8, 77},   {9, 74},   {2, 153},  {1, 152}},
    {"L2", {12, 25}, {11, 83},  {10, 80},  {3, 155},  {4, 154}},
    {"L3", {15, 41}, {14, 89},  {13, 86},  {5, 157},  {6, 156}},
    {"L4", {18, 57}, {17, 95},  {16, 92},  {7, 159},  {8, 158}},
    {"L5", {21, 73}, {20, 101}, {19, 98},  {9, 161},  {10, 160}},
};

struct VoltageChannel
{
    const char *name;
    Slot sensorMin;    // F2, PackedNumberShort
    Slot sensorMax;    // F2, PackedNumberShort
    Slot displayLow;   // F1, PackedNumber
    Slot displayHigh;  // F1, PackedNumber
    Slot unit;         // F1, UnitBytes
    Slot address;      // F2, Ucs2Text
    Slot low;          // F1, PackedNumber
    Slot high;         // F1, PackedNumber
    Slot relayLow;     // F1, Combo
    Slot relayHigh;    // F1, Combo
    std::uint8_t maskBit;
};

const VoltageChannel voltageChannels[] = {
    //      V min       V max       disp. low   disp. high  unit        address     low         high        relay low   relay high  mask
    {"U1", {22, 217}, {23, 233}, {24, 202}, {25, 226}, {26, 178}, {27, 89},  {28, 107}, {29, 104}, {11, 163}, {12, 162}, 0x01},
    {"U2", {37, 219}, {36, 235}, {35, 205}, {34, 229}, {33, 181}, {32, 105}, {31, 113}, {30, 110}, {14, 165}, {13, 164}, 0x02},
    {"U3", {45, 221}, {44, 237}, {43, 208}, {42, 232}, {41, 184}, {40, 121}, {39, 119}, {38, 116}, {16, 167}, {15, 166}, 0x04},
    {"U4", {53, 223}, {52, 239}, {51, 211}, {50, 235}, {49, 187}, {48, 137}, {47, 125}, {46, 122}, {18, 169}, {17, 168}, 0x08},
    {"U5", {61, 225}, {60, 241}, {59, 214}, {58, 238}, {57, 190}, {56, 153}, {55, 131}, {54, 128}, {20, 171}, {19, 170}, 0x10},
    {"U6", {69, 227}, {68, 243}, {67, 217}, {66, 241}, {65, 193}, {64, 169}, {63, 137}, {62, 134}, {22, 173}, {21, 172}, 0x20},
    {"U7", {77, 229}, {76, 245}, {75, 220}, {74, 244}, {73, 196}, {72, 185}, {71, 143}, {70, 140}, {24, 175}, {23, 174}, 0x40},
    {"U8", {85, 231}, {84, 247}, {83, 223}, {82, 247}, {81, 199}, {80, 201}, {79, 149}, {78, 146}, {26, 177}, {25, 176}, 0x80},
};

// The six alarm numbers, frame 1 from offset 10; then bytes 58 to 73 carry nothing.
constexpr int PhoneCount = 6;
constexpr int FirstPhoneOffset = 10;

// Where a text box's value goes: the alarm numbers and every channel's slots.
std::vector<FieldPlace> textPlaces(int control)
{
    std::vector<FieldPlace> places;
    auto add = [&](Slot slot, int frame, Encoding encoding) {
        if (slot.control == control)
            places.push_back(FieldPlace{frame, slot.offset, encoding, encoding == Encoding::Ucs2Text ? AddressCap : 0, 0});
    };
    if (control >= 1 && control <= PhoneCount)
        places.push_back(FieldPlace{0, FirstPhoneOffset + 8 * (control - 1), Encoding::PackedPhone, 0, 0});
    for (const TemperatureChannel &channel : temperatureChannels) {
        add(channel.address, 1, Encoding::Ucs2Text);
        add(channel.low, 0, Encoding::PackedNumber);
        add(channel.high, 0, Encoding::PackedNumber);
    }
    for (const VoltageChannel &channel : voltageChannels) {
        add(channel.sensorMin, 1, Encoding::PackedNumberShort);
        add(channel.sensorMax, 1, Encoding::PackedNumberShort);
        add(channel.displayLow, 0, Encoding::PackedNumber);
        add(channel.displayHigh, 0, Encoding::PackedNumber);
        add(channel.unit, 0, Encoding::UnitBytes);
        add(channel.address, 1, Encoding::Ucs2Text);
        add(channel.low, 0, Encoding::PackedNumber);
        add(channel.high, 0, Encoding::PackedNumber);
    }
    return places;
}

// Where a relay drop-down's choice goes: always the first frame.
std::vector<FieldPlace> comboPlaces(int control)
{
    std::vector<FieldPlace> places;
    auto add = [&](Slot slot) {
        if (slot.control == control)
            places.push_back(FieldPlace{0, slot.offset, Encoding::RelayChoice, 0, 0});
    };
    for (const TemperatureChannel &channel : temperatureChannels) {
        add(channel.relayLow);
        add(channel.relayHigh);
    }
    for (const VoltageChannel &channel : voltageChannels) {
        add(channel.relayLow);
        add(channel.relayHigh);
    }
    return places;
}

// A voltage channel counts as set up, and its bit is 1, when none of its four range texts is
// empty; a text of blanks counts as set.
std::uint8_t voltageChannelMask(const ValueSet &values)
{
    std::uint8_t mask = 0;
    for (const VoltageChannel &channel : voltageChannels) {
        const bool complete = !values.text(textName(channel.sensorMin.control)).isEmpty()
            && !values.text(textName(channel.sensorMax.control)).isEmpty()
            && !values.text(textName(channel.displayLow.control)).isEmpty()
            && !values.text(textName(channel.displayHigh.control)).isEmpty();
        if (complete)
            mask |= channel.maskBit;
    }
    return mask;
}

PackResult firstFrameRule(CommandFrame &frame, const ValueSet &values, const SettingList &)
{
    frame.set(FrameNumberOffset, FirstFrameNumber);
    frame.set(VoltageMaskOffset, voltageChannelMask(values));
    return std::nullopt;
}

PackResult secondFrameRule(CommandFrame &frame, const ValueSet &, const SettingList &)
{
    frame.set(FrameNumberOffset, SecondFrameNumber);
    return std::nullopt;
}

// Where the two rules write, for the frames' byte maps.
RuleBytes frameNumberBytes(std::uint8_t number)
{
    return {FrameNumberOffset, 1, {}, QStringLiteral("frame number %1").arg(number, 2, 16, QLatin1Char('0')), std::nullopt,
            TABLE_TEXT("帧序号")};
}

RuleBytes voltageMaskBytes()
{
    QStringList controls;
    for (const VoltageChannel &channel : voltageChannels) {
        for (const Slot &slot : {channel.sensorMin, channel.sensorMax, channel.displayLow, channel.displayHigh})
            controls << textName(slot.control);
    }
    return {VoltageMaskOffset, 1, controls,
            QStringLiteral("voltage channels set up: bit 01 for U1 up to 80 for U8, set when none of the channel's "
                           "four range texts (sensor minimum, maximum, display low, high) is empty"),
            std::nullopt, TABLE_TEXT("已设定量程的电压通道（01 为 U1，02 为 U2 … 80 为 U8）")};
}

// Page 9's load list: keys and defaults in the order the page loads them.
struct LoadGroup
{
    bool combo;
    const char16_t *defaultValue;
    std::vector<int> numbers;
};

const LoadGroup loadGroups[] = {
    {false, u"", {1, 2, 3, 4, 5, 6}},
    {false, u"大庆1号油井", {7}},
    {false, u"", {12, 15, 18, 21}},
    {false, u"大庆6号油井", {27}},
    {false, u"", {32, 40, 48, 56, 64, 72, 80}},
    {false, u"", {8, 11, 14, 17, 20, 28, 31, 39, 47, 55, 63, 71, 79}},
    {false, u"", {9, 10, 13, 16, 19, 29, 30, 38, 46, 54, 62, 70, 78}},
    {true, u"无", {2, 3, 5, 7, 9, 11, 14, 16, 18, 20, 22, 24, 26}},
    {true, u"无", {1, 4, 6, 8, 10, 12, 13, 15, 17, 19, 21, 23, 25}},
    {false, u"0", {22, 37, 45, 53, 61, 69, 77, 85}},
    {false, u"5", {23, 36, 44, 52, 60, 68, 76, 84}},
    {false, u"0", {24, 35, 43, 51, 59, 67, 75, 83}},
    {false, u"5.000", {25, 34, 42, 50, 58, 66, 74, 82}},
    {false, u"V", {26, 33, 41, 49, 57, 65, 73, 81}},
};

QString defaultOf(bool combo, int control)
{
    for (const LoadGroup &group : loadGroups) {
        if (group.combo == combo && std::find(group.numbers.begin(), group.numbers.end(), control) != group.numbers.end())
            return QString::fromUtf16(group.defaultValue);
    }
    return {};
}

QStringList loadOrder()
{
    QStringList names;
    for (const LoadGroup &group : loadGroups) {
        for (int n : group.numbers)
            names << (group.combo ? comboName(n) : textName(n));
    }
    return names;
}

// Layout, in twips: a top band with L1 to L5, a middle band with U1 to U4 and a lower band with U5
// to U8, the bottom row with the alarm numbers, the note and the write button; blue lines frame the
// page and part the bands.
constexpr int Margin = 105;
constexpr int RowHeight = 240;   // a caption line, a text box
constexpr int RowPitch = 255;
constexpr int ComboHeight = 270;
constexpr int ComboPitch = 285;
constexpr int TemperatureColumnPitch = 2280;
constexpr int VoltageColumnPitch = 2865;
constexpr int AddressCaptionWidth = 660;
constexpr int AddressBoxWidth = 1515;
constexpr int FrameLeft = 60;
constexpr int FrameTop = 60;
constexpr int FrameRight = 11580;
constexpr int FrameBottom = 8250;
constexpr int TopBandTop = 120;
constexpr int MiddleBandTop = 1665;
constexpr int LowerBandTop = 4410;
constexpr int BottomRowTop = 7170;
constexpr int BandSeparators[] = {1590, 4335, 7095};

QStringList relayItems()
{
    QStringList items{TABLE_TEXT("无")};
    for (int n = 1; n <= 8; ++n)
        items << QStringLiteral("J%1").arg(n);
    return items;
}

// What messages call the n-th number that the out-of-range alarms go to.
QString alarmNumberLabel(int n)
{
    return TABLE_TEXT("第%1个上下限超限短信报警号码").arg(n);
}

// The stored values are keyed Form6text<n> and Form6combo<n> as the load spells them; the save
// spells them in lower case.
class ViewBuilder
{
public:
    explicit ViewBuilder(ControlList &rows) : m_rows(rows) {}

    static QString captionName(const QString &forControl) { return forControl + QStringLiteral("Caption"); }
    void caption(const QString &forControl, const QString &text, Twips geometry)
    {
        m_rows.push_back(label(captionName(forControl), text, geometry));
    }
    void unit(const QString &forControl, const QString &text, Twips geometry)
    {
        m_rows.push_back(label(forControl + QStringLiteral("Unit"), text, geometry));
    }
    // captionFor: the box whose caption row names this one (a temperature channel's two limit boxes
    // share the low one's); 0 for a box named by a label of its own.
    // label: what the box holds, in the page's words, for messages and traces.
    void box(int control, Twips geometry, int captionFor = 0, const QString &label = {})
    {
        Control row = textBox(textName(control), geometry)
                          .storedAs(QStringLiteral("Form6text%1").arg(control))
                          .savedAs(QStringLiteral("form6text%1").arg(control))
                          .byDefault(defaultOf(false, control));
        if (captionFor != 0)
            row = std::move(row).captionedBy(captionName(textName(captionFor)));
        if (control <= PhoneCount)
            row = std::move(row).labelled(alarmNumberLabel(control));
        else if (!label.isEmpty())
            row = std::move(row).labelled(label);
        row.fields = textPlaces(control);
        m_rows.push_back(row);
    }
    void combo(int control, Twips geometry, const QString &label)
    {
        Control row = comboBox(comboName(control), geometry, relayItems())
                          .storedAs(QStringLiteral("Form6combo%1").arg(control))
                          .savedAs(QStringLiteral("form6combo%1").arg(control))
                          .byDefault(defaultOf(true, control))
                          .captionedBy(captionName(comboName(control)))
                          .labelled(label);
        row.fields = comboPlaces(control);
        m_rows.push_back(row);
    }
    // A caption with its box (and the unit after it) on one row.
    void boxRow(int left, int top, int captionWidth, int boxWidth, int control, const QString &text, const QString &unitText = {})
    {
        caption(textName(control), text, {left, top, captionWidth, RowHeight});
        box(control, {left + captionWidth + 15, top, boxWidth, RowHeight}, control, text);
        if (!unitText.isEmpty())
            unit(textName(control), unitText, {left + captionWidth + 15 + boxWidth + 15, top, 135, RowHeight});
    }
    // The box control counts only beside the others (see Control::usedWith).
    void usedOnlyWith(int control, const QStringList &others)
    {
        const QString name = textName(control);
        for (Control &row : m_rows) {
            if (row.name == name)
                row.usedWith = others;
        }
    }
    void comboRow(int left, int top, int captionWidth, int control, const QString &text)
    {
        caption(comboName(control), text, {left, top, captionWidth, RowHeight});
        combo(control, {left + captionWidth + 15, top - 15, 645, ComboHeight}, text);
    }

private:
    ControlList &m_rows;
};

void addTemperatureColumn(ViewBuilder &builder, const TemperatureChannel &channel, int left)
{
    const QString name = QLatin1String(channel.name);
    int top = TopBandTop;
    builder.boxRow(left, top, AddressCaptionWidth, AddressBoxWidth, channel.address.control, TABLE_TEXT("%1地址").arg(name));
    top += RowPitch + 30;
    // One caption in two lines beside the two boxes, the low one above the high one.
    builder.caption(textName(channel.low.control), TABLE_TEXT("%1下限报警值%1上限报警值").arg(name),
                    {left, top, 1170, RowPitch + RowHeight});
    for (const Slot &slot : {channel.low, channel.high}) {
        builder.box(slot.control, {left + 1185, top, 720, RowHeight}, channel.low.control,
                    (slot.control == channel.low.control ? TABLE_TEXT("%1下限报警值") : TABLE_TEXT("%1上限报警值")).arg(name));
        builder.unit(textName(slot.control), QStringLiteral("℃"), {left + 1920, top, 240, RowHeight});
        top += RowPitch;
    }
    top += 30;
    builder.comboRow(left, top + 15, 1530, channel.relayLow.control, TABLE_TEXT("%1下限报警时打开").arg(name));
    top += ComboPitch;
    builder.comboRow(left, top + 15, 1530, channel.relayHigh.control, TABLE_TEXT("%1上限报警时打开").arg(name));
}

void addVoltageColumn(ViewBuilder &builder, const VoltageChannel &channel, int left, int top)
{
    const QString name = QLatin1String(channel.name);
    constexpr int CaptionWidth = 2070;
    constexpr int NumberWidth = 585;
    const struct { Slot slot; const char16_t *caption; const char16_t *unit; int captionWidth; int boxWidth; } rows[] = {
        {channel.sensorMin, TABLE_TEXT_UTF16("传感器输出电压最小值"), u"V", CaptionWidth, NumberWidth},
        {channel.sensorMax, TABLE_TEXT_UTF16("传感器输出电压最大值"), u"V", CaptionWidth, NumberWidth},
        {channel.displayLow, TABLE_TEXT_UTF16("传感器下限显示量程"), u"", CaptionWidth, NumberWidth},
        {channel.displayHigh, TABLE_TEXT_UTF16("传感器上限显示量程"), u"", CaptionWidth, NumberWidth},
        {channel.unit, TABLE_TEXT_UTF16("显示的单位符号"), u"", CaptionWidth, NumberWidth},
        {channel.address, TABLE_TEXT_UTF16("地址"), u"", AddressCaptionWidth, AddressBoxWidth},
        {channel.low, TABLE_TEXT_UTF16("下限报警值"), u"", CaptionWidth, NumberWidth},
        {channel.high, TABLE_TEXT_UTF16("上限报警值"), u"", CaptionWidth, NumberWidth},
    };
    for (const auto &row : rows) {
        builder.boxRow(left, top, row.captionWidth, row.boxWidth, row.slot.control, name + QString::fromUtf16(row.caption),
                       QString::fromUtf16(row.unit));
        top += RowPitch;
    }
    builder.comboRow(left, top + 15, CaptionWidth, channel.relayLow.control, TABLE_TEXT("%1下限报警时打开").arg(name));
    top += ComboPitch;
    builder.comboRow(left, top + 15, CaptionWidth, channel.relayHigh.control, TABLE_TEXT("%1上限报警时打开").arg(name));
    // A channel's range and unit have factory values on every channel; they tell something only
    // about a channel that is named, has a limit or switches a relay.
    const QStringList inUse = {textName(channel.address.control), textName(channel.low.control), textName(channel.high.control),
                               comboName(channel.relayLow.control), comboName(channel.relayHigh.control)};
    for (const Slot &slot : {channel.sensorMin, channel.sensorMax, channel.displayLow, channel.displayHigh, channel.unit})
        builder.usedOnlyWith(slot.control, inUse);
}

ControlList controls()
{
    ControlList rows;
    ViewBuilder builder(rows);

    int left = Margin;
    for (const TemperatureChannel &channel : temperatureChannels) {
        addTemperatureColumn(builder, channel, left);
        left += TemperatureColumnPitch;
    }
    for (int i = 0; i < 8; ++i)
        addVoltageColumn(builder, voltageChannels[i], Margin + (i % 4) * VoltageColumnPitch, i < 4 ? MiddleBandTop : LowerBandTop);

    // Alarm numbers: two rows of three under their caption.
    rows.push_back(label(QStringLiteral("Label1"), TABLE_TEXT("上下限超限短信报警号码"), {Margin, BottomRowTop, 2400, RowHeight}));
    constexpr int PhoneWidth = 1380;
    for (int k = 1; k <= PhoneCount; ++k) {
        const int column = (k - 1) % 3;
        const int row = (k - 1) / 3;
        builder.box(k, {Margin + column * (PhoneWidth + 60), BottomRowTop + 300 + row * 300, PhoneWidth, RowHeight + 30});
    }
    rows.push_back(label(QStringLiteral("Label6"),
                         TABLE_TEXT("本页是对GSM报警器外接的测量A/D转换板参数设置。增配了A/D转换板可以短信遥测13路温度、湿度、压力、流量、电压、电流等物理量。并具有上下限超限短信报警。"),
                         {4560, BottomRowTop + 30, 5160, 960})
                       .colours(Colour::Red, Colour::Yellow));
    rows.push_back(button(QStringLiteral("Command1"), TABLE_TEXT("立即写入本页设置"), {9870, 7620, 1635, 510}).withRole(ButtonRole::WritePage));

    int lineNumber = 1;
    auto addLine = [&](Twips geometry) { rows.push_back(line(QStringLiteral("Line%1").arg(lineNumber++), geometry, Colour::Blue, 2)); };
    addLine({FrameLeft, FrameTop, FrameRight - FrameLeft, 0});
    addLine({FrameLeft, FrameBottom, FrameRight - FrameLeft, 0});
    addLine({FrameLeft, FrameTop, 0, FrameBottom - FrameTop});
    addLine({FrameRight, FrameTop, 0, FrameBottom - FrameTop});
    for (int y : BandSeparators)
        addLine({FrameLeft, y, FrameRight - FrameLeft, 0});
    return rows;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("9");
    page.title = TABLE_TEXT("A/D转换板设置");
    page.displayName = TABLE_TEXT("第9页 A/D转换板设置");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第9页");
    page.writeButton = QStringLiteral("Command1");
    // The board answers each frame with a whole frame's worth of bytes, and needs about two
    // seconds after the first before it takes the second.
    FrameSpec first{CommandCode::AdBoard, FrameLength::AdBoardFirst, {}, firstFrameRule, {frameNumberBytes(FirstFrameNumber), voltageMaskBytes()}};
    first.replyBytes = FrameLength::AdBoardFirst;
    first.pauseSleeps = 200;
    first.pauseInterval = std::chrono::milliseconds(10);
    FrameSpec second{CommandCode::AdBoard, FrameLength::AdBoardSecond, {}, secondFrameRule, {frameNumberBytes(SecondFrameNumber)}};
    second.replyBytes = FrameLength::AdBoardSecond;
    page.frames = {first, second};
    page.pollInterval = std::chrono::milliseconds(12);
    page.pollLimit = 200;
    page.view.container = QStringLiteral("Form6");
    // Placed 105 twips right of and 800 below the main window's top-left corner.
    page.view.geometry = {105, 800, 11640, 8295};
    derivePage(page, controls(), loadOrder());
    return page;
}

} // namespace

const PageSpec &adBoardPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
