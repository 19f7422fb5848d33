// Page 5 " 输出设置 ": per relay, switch output (stays on until switched off) or timed output (switches
// itself off after X seconds). One 24-byte frame, code 0x35: one 16-bit delay per relay, 0 for switch.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

struct RelayRow
{
    int offset;             // of the relay's delay word
    const char16_t *caption;
    const char16_t *secondsLabel; // what messages call the seconds box
    const char16_t *seconds;      // seconds box
    const char16_t *switchOption; // "开关状态输出"
    const char16_t *timedOption;  // "打开后自动延时"
    const char16_t *box;          // bordered box holding the options
    const char16_t *captionLabel;
    const char16_t *afterLabel;   // "秒后关闭"
    // Geometry in twips, as laid out on the page.
    int captionLeft;
    int boxLeft;
    int boxTop;
    int secondsLeft;
    int secondsTop;
};

const RelayRow relayRows[] = {
    {8, TABLE_TEXT_UTF16("第一路继电器输出状态："), TABLE_TEXT_UTF16("第一路继电器延时秒数"), u"Text39", u"Option9", u"Option10", u"Frame9", u"Label49", u"Label58", 450, 2460, 690, 5760, 930},
    {10, TABLE_TEXT_UTF16("第二路继电器输出状态："), TABLE_TEXT_UTF16("第二路继电器延时秒数"), u"Text40", u"Option11", u"Option12", u"Frame10", u"Label50", u"Label59", 420, 2475, 1485, 5730, 1710},
    {12, TABLE_TEXT_UTF16("第三路继电器输出状态："), TABLE_TEXT_UTF16("第三路继电器延时秒数"), u"Text41", u"Option13", u"Option14", u"Frame11", u"Label51", u"Label60", 420, 2430, 2295, 5715, 2520},
    {14, TABLE_TEXT_UTF16("第四路继电器输出状态："), TABLE_TEXT_UTF16("第四路继电器延时秒数"), u"Text42", u"Option15", u"Option16", u"Frame12", u"Label52", u"Label61", 420, 2430, 3150, 5730, 3390},
    {16, TABLE_TEXT_UTF16("第五路继电器输出状态："), TABLE_TEXT_UTF16("第五路继电器延时秒数"), u"Text43", u"Option17", u"Option18", u"Frame13", u"Label53", u"Label62", 420, 2430, 3990, 5730, 4260},
    {18, TABLE_TEXT_UTF16("第六路继电器输出状态："), TABLE_TEXT_UTF16("第六路继电器延时秒数"), u"Text44", u"Option19", u"Option20", u"Frame14", u"Label54", u"Label63", 420, 2430, 4860, 5730, 5130},
    {20, TABLE_TEXT_UTF16("第七路继电器输出状态："), TABLE_TEXT_UTF16("第七路继电器延时秒数"), u"Text45", u"Option21", u"Option22", u"Frame15", u"Label55", u"Label64", 420, 2430, 5760, 5730, 6000},
    {22, TABLE_TEXT_UTF16("第八路继电器输出状态："), TABLE_TEXT_UTF16("第八路继电器延时秒数"), u"Text46", u"Option23", u"Option24", u"Frame16", u"Label56", u"Label65", 420, 2430, 6600, 5730, 6840},
};

// A relay on switch output sends 00 00 and its seconds text is not looked at. Any other relay (timed,
// or neither option chosen) sends its seconds; a text that is no whole number from 1 to 65535
// refuses the write, since nobody typed the delay the device would otherwise get.
PackResult packRelayDelays(CommandFrame &frame, const ValueSet &values, const SettingList &settings)
{
    for (const RelayRow &relay : relayRows) {
        if (values.isChosen(QString::fromUtf16(relay.switchOption))) {
            frame.set(relay.offset, 0x00);
            frame.set(relay.offset + 1, 0x00);
            continue;
        }
        const QString control = QString::fromUtf16(relay.seconds);
        if (auto error = packSecondsWord(frame, relay.offset, values.text(control))) {
            const Setting *setting = findSetting(settings, control);
            return PackError{control, setting ? setting->label : QString(), *error, {}, {}};
        }
    }
    return std::nullopt;
}

// Where packRelayDelays writes, for the frame's byte map.
std::vector<RuleBytes> relayDelayBytes()
{
    std::vector<RuleBytes> bytes;
    for (const RelayRow &relay : relayRows) {
        const QString switchOption = QString::fromUtf16(relay.switchOption);
        const QString seconds = QString::fromUtf16(relay.seconds);
        QString caption = QString::fromUtf16(relay.caption);
        caption.replace(QStringLiteral("输出状态："), QStringLiteral("：0 为开关状态输出，否则为延时秒数"));
        bytes.push_back({relay.offset, SecondsWordWidth, {switchOption, seconds},
                         QStringLiteral("00 00 when %1 is chosen, else the seconds in %2").arg(switchOption, seconds),
                         Encoding::SecondsWord, caption});
    }
    return bytes;
}

QString helpText()
{
    return TABLE_TEXT("本页的功能是设置每一路继电器的输出状态形式。如果某路继电器被选中前面的“开关状态输出”，"
        "当用指令打开此路继电器后，继电器将始终保持打开状态，直到下一次指令关闭此路继电器后才关闭。"
        "如果选中后面的“打开后自动延时X秒后关闭”，当用指令打开此路继电器后，继电器将保持打开状态 X秒，"
        "X秒后自动关闭此路继电器。X的范围可在：1-65536秒之间由用户自己设定。"
        "                 "
        "前者“开关状态输出”可用于控制一些常开或常关的电器；后者可用于控制一段时间后需自动关闭的电器，"
        "比如：控制远处的抽水机工作，10分钟后自动关闭。后者还可用于控制按键或触发某种功能，"
        "比如：要遥控按下数字键1，先发指令使此键接通，再让它自动延时1秒后断开，就能达到遥控按键。");
}

// One relay's row: its caption, then a bordered box with the two options, the seconds box and
// "秒后关闭". The timed option's caption reads on through the seconds box. Each relay's two options
// are a group of their own.
ControlList relayControls(const RelayRow &relay, int number)
{
    const QString box = QString::fromUtf16(relay.box);
    const QString group = QStringLiteral("relay%1").arg(number);
    const QString secondsLabel = QString::fromUtf16(relay.secondsLabel);
    return {
        label(QString::fromUtf16(relay.captionLabel), QString::fromUtf16(relay.caption), {relay.captionLeft, relay.boxTop + 270, 1995, 240}),
        groupBox(box, {relay.boxLeft, relay.boxTop, 4755, 735}),
        option(QString::fromUtf16(relay.switchOption), TABLE_TEXT("开关状态输出"), {60, 270, 1500, 255})
            .inBox(box).stored().chosen().inGroup(group).captionedBy(QString::fromUtf16(relay.captionLabel)),
        option(QString::fromUtf16(relay.timedOption), TABLE_TEXT("打开后自动延时"), {1620, 270, 1635, 255})
            .inBox(box).stored().inGroup(group).captionedBy(QString::fromUtf16(relay.captionLabel)),
        textBox(QString::fromUtf16(relay.seconds), {relay.secondsLeft - relay.boxLeft, relay.secondsTop - relay.boxTop, 555, 255}, QStringLiteral("1"))
            .inBox(box).stored().byDefault(QStringLiteral("1")).labelled(secondsLabel).inSeconds()
            .usedOnlyWith({QString::fromUtf16(relay.timedOption)}).sentUnless(QString::fromUtf16(relay.switchOption)),
        label(QString::fromUtf16(relay.afterLabel), TABLE_TEXT("秒后关闭"), {3930, 285, 780, 240}).inBox(box),
    };
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("5");
    page.title = TABLE_TEXT("输出设置");
    page.displayName = TABLE_TEXT("第5页 输出设置");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第5页");
    page.writeButton = QStringLiteral("Command13");
    // Every byte from 8 to 23 comes from the relay rows: the switch option overrides the seconds.
    page.frames = {FrameSpec{CommandCode::RelayOutputs, FrameLength::RelayOutputs, {}, packRelayDelays, relayDelayBytes()}};
    page.view.container = QStringLiteral("Frame5");
    page.view.geometry = {30, 390, 11730, 8295};

    ControlList rows = {picture(QStringLiteral("Image3"), {180, 120, 480, 480})};
    int number = 1;
    for (const RelayRow &relay : relayRows) {
        const ControlList relayRow = relayControls(relay, number++);
        rows.insert(rows.end(), relayRow.begin(), relayRow.end());
    }
    rows.push_back(label(QStringLiteral("Label57"), helpText(), {8070, 1350, 3315, 3315}).colours(Colour::Red, Colour::Yellow));
    rows.push_back(button(QStringLiteral("Command13"), TABLE_TEXT("立即写入本页设置"), {9810, 7335, 1635, 465}).withRole(ButtonRole::WritePage));
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &relayOutputsPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
