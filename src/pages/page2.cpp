// Page 2 "短信遥控设置": the 18 SMS command texts, whose messages the device obeys, and six numbers
// for that rule. Two frames: 0x32 (relays 1-5) and, only after the device answered it, 0x42.
#include "pages/pages.h"

namespace gsmalarm {

namespace {

// Each command text goes into a 24-byte slot; only 22 bytes (11 characters) of it are sent.
constexpr int CommandCap = 22;

struct CommandRow
{
    const char16_t *label;   // caption label
    const char16_t *caption;
    const char16_t *control; // text box
    const char16_t *storeKey;
    const char16_t *factoryText;
};

// Top to bottom as the page shows them.
const CommandRow commandRows[] = {
    {u"Label5", u"1-8路继电器全开：", u"Text3", u"qk", u"全部打开"},
    {u"Label6", u"1-8路继电器全关：", u"Text4", u"qg", u"全部关闭"},
    {u"Label7", u"第一路继电器打开：", u"Text5", u"k1", u"打开第一路"},
    {u"Label15", u"第一路继电器关闭：", u"Text6", u"g1", u"关闭第一路"},
    {u"Label8", u"第二路继电器打开：", u"Text7", u"k2", u"打开第二路"},
    {u"Label16", u"第二路继电器关闭：", u"Text8", u"g2", u"关闭第二路"},
    {u"Label9", u"第三路继电器打开：", u"Text9", u"k3", u"打开第三路"},
    {u"Label17", u"第三路继电器关闭：", u"Text10", u"g3", u"关闭第三路"},
    {u"Label10", u"第四路继电器打开：", u"Text11", u"k4", u"打开第四路"},
    {u"Label18", u"第四路继电器关闭：", u"Text12", u"g4", u"关闭第四路"},
    {u"Label11", u"第五路继电器打开：", u"Text13", u"k5", u"打开第五路"},
    {u"Label19", u"第五路继电器关闭：", u"Text14", u"g5", u"关闭第五路"},
    {u"Label12", u"第六路继电器打开：", u"Text15", u"k6", u"打开第六路"},
    {u"Label20", u"第六路继电器关闭：", u"Text16", u"g6", u"关闭第六路"},
    {u"Label13", u"第七路继电器打开：", u"Text17", u"k7", u"打开第七路"},
    {u"Label21", u"第七路继电器关闭：", u"Text18", u"g7", u"关闭第七路"},
    // Relay 8 carries the disarm and arm words by default.
    {u"Label14", u"第八路继电器打开：", u"Text19", u"k8", u"解防"},
    {u"Label22", u"第八路继电器关闭：", u"Text20", u"g8", u"设防"},
};

QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("2");
    page.title = QStringLiteral("短信遥控设置");
    page.writeButton = QStringLiteral("Command2");

    for (const CommandRow &row : commandRows) {
        QString label = str(row.caption);
        label.chop(1); // without the colon
        page.settings.push_back(keyedText(str(row.control), str(row.storeKey), str(row.factoryText), label));
    }
    for (int m = 1; m <= 6; ++m) {
        page.settings.push_back(keyedText(QStringLiteral("Text%1").arg(20 + m), QStringLiteral("tel%1").arg(m), {},
                                          QStringLiteral("短信遥控号码%1").arg(m)));
    }
    page.settings.push_back(optionSetting(QStringLiteral("Option1"), true, QStringLiteral("sender")));
    page.settings.push_back(optionSetting(QStringLiteral("Option2"), false, QStringLiteral("sender")));
    for (const Setting &setting : page.settings)
        page.saveKeys << setting.storeKey;

    // Relays 1 to 5; no progress window after its reply, the second frame follows at once.
    FrameSpec first{CommandCode::SmsCommandsFirst, FrameLength::SmsCommandsFirst, {}};
    first.fields = {
        textField(8, QStringLiteral("Text5"), CommandCap),
        textField(32, QStringLiteral("Text6"), CommandCap),
        textField(56, QStringLiteral("Text7"), CommandCap),
        textField(80, QStringLiteral("Text8"), CommandCap),
        textField(104, QStringLiteral("Text9"), CommandCap),
        textField(128, QStringLiteral("Text10"), CommandCap),
        textField(152, QStringLiteral("Text11"), CommandCap),
        textField(176, QStringLiteral("Text12"), CommandCap),
        textField(200, QStringLiteral("Text13"), CommandCap),
        textField(224, QStringLiteral("Text14"), CommandCap),
    };
    first.progress = ProgressAfterReply::None;

    // Relays 6 to 8, the all-relay commands, the six numbers and the sender rule.
    FrameSpec second{CommandCode::SmsCommandsSecond, FrameLength::SmsCommandsSecond, {}};
    second.fields = {
        textField(8, QStringLiteral("Text15"), CommandCap),
        textField(32, QStringLiteral("Text16"), CommandCap),
        textField(56, QStringLiteral("Text17"), CommandCap),
        textField(80, QStringLiteral("Text18"), CommandCap),
        textField(104, QStringLiteral("Text19"), CommandCap),
        textField(128, QStringLiteral("Text20"), CommandCap),
        textField(152, QStringLiteral("Text3"), CommandCap),
        textField(176, QStringLiteral("Text4"), CommandCap),
        phoneField(200, QStringLiteral("Text21")),
        phoneField(208, QStringLiteral("Text22")),
        phoneField(216, QStringLiteral("Text23")),
        phoneField(224, QStringLiteral("Text24")),
        phoneField(232, QStringLiteral("Text25")),
        phoneField(240, QStringLiteral("Text26")),
        choiceField(248, {{QStringLiteral("Option1"), 0xFF}, {QStringLiteral("Option2"), 0x00}}),
    };
    second.progress = ProgressAfterReply::ShowAndStart;
    page.frames = {first, second};
    page.pollInterval = std::chrono::milliseconds(12);
    page.pollLimit = 100;

    page.view.container = QStringLiteral("Frame2");
    page.view.geometry = {60, 360, 11775, 8295};
    page.view.items.push_back({QStringLiteral("Image7"), WidgetKind::Picture, {}, {180, 120, 480, 480}});
    // The left column: one row per command, caption then box.
    int top = 720;
    for (const CommandRow &row : commandRows) {
        page.view.items.push_back({str(row.label), WidgetKind::Label, str(row.caption), {480, top + 22, 1800, 240}});
        page.view.items.push_back({str(row.control), WidgetKind::TextBox, str(row.factoryText), {2340, top, 2625, 285}});
        top += 405;
    }
    const std::vector<ViewItem> items = {
        {QStringLiteral("Label24"), WidgetKind::Label, QStringLiteral("八路继电器状态查询：  状态查询"), {5490, 540, 2760, 240}},
        {QStringLiteral("Label88"), WidgetKind::Label, QStringLiteral("遥控结果查询：  ？"), {6030, 900, 1725, 240}},
        {QStringLiteral("Label74"), WidgetKind::Label, QStringLiteral("请求监听：  用XXXXXXXXXXX监听"), {6390, 1260, 2670, 240}},
        {QStringLiteral("Label76"), WidgetKind::Label,
         QStringLiteral("本页内容输入完成后，按“立即写入本页设置”按钮，写入GSM报警器。需要本页帮助，请点击帮助按钮。"),
         {6255, 2565, 3390, 915}, Colour::Red, Colour::Yellow},
        withRole({QStringLiteral("Command3"), WidgetKind::Button, QStringLiteral("帮 助"), {8400, 3015, 1095, 420}}, ButtonRole::Help),
        {QStringLiteral("Label83"), WidgetKind::Label,
         QStringLiteral("使用小技巧：手机都有常用短语存储功能。我们可以把本页写入GSM报警器的短信遥控指令，作为18条常用短语储存在手机里。"
                        "当遥控时，把相对应的短语提取出来，就能减少输入操作。"),
         {6255, 3600, 3390, 960}, Colour::Red, Colour::Yellow},
        {QStringLiteral("Option1"), WidgetKind::OptionButton,
         QStringLiteral("本页的短信指令，所有手机号码或网络号码发来，都有效。"), {5250, 5490, 5355, 465}},
        {QStringLiteral("Option2"), WidgetKind::OptionButton,
         QStringLiteral("本页的短信指令，只有以下1-6个手机和12个报警号码发送来，才有效。"), {5250, 5865, 6090, 270}},
        {QStringLiteral("Text21"), WidgetKind::TextBox, {}, {5580, 6255, 1305, 285}},
        {QStringLiteral("Text22"), WidgetKind::TextBox, {}, {5580, 6660, 1305, 285}},
        {QStringLiteral("Text23"), WidgetKind::TextBox, {}, {5580, 7110, 1305, 285}},
        {QStringLiteral("Text24"), WidgetKind::TextBox, {}, {7380, 6255, 1305, 285}},
        {QStringLiteral("Text25"), WidgetKind::TextBox, {}, {7380, 6660, 1305, 285}},
        {QStringLiteral("Text26"), WidgetKind::TextBox, {}, {7380, 7110, 1305, 285}},
        {QStringLiteral("Label95"), WidgetKind::Label, QStringLiteral("注意！"), {9000, 6390, 615, 225}, Colour::Red},
        {QStringLiteral("Label96"), WidgetKind::Label, QStringLiteral("手机号码前不能加“0”。"), {9000, 6615, 2190, 240}, Colour::Red},
        withRole({QStringLiteral("Command2"), WidgetKind::Button, QStringLiteral("立即写入本页设置"), {9720, 7335, 1635, 510}}, ButtonRole::WritePage),
    };
    page.view.items.insert(page.view.items.end(), items.begin(), items.end());
    return page;
}

} // namespace

const PageSpec &smsCommandsPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
