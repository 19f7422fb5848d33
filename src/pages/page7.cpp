// Page 7 "报警设置 1": where and how the device raises an alarm (six SMS numbers, six dial numbers,
// the alarm mode, the siren on relay 1), the pin-12 alarm text and the over-the-air passphrase.
// One 274-byte frame, code 0x37.
#include "pages/pages.h"

namespace gsmalarm {

namespace {

constexpr int AlarmTextCap = 120; // 60 characters
constexpr int PassphraseCap = 8;  // 4 characters

QString passphraseHelp()
{
    return QStringLiteral("使用上面的四个字作为安全密语，用户不用电脑，直接用手机发送短信，就能改写GSM报警器中“报警设置（1）”、"
                          "“报警设置（2）”和“短信数传设置”的参数。安全密语可以是任意汉字，但必须正好是四个字，多于或少于四个字都无效。"
                          "也可以用字母或数字，但少数手机发送纯字母、数字的短信时采用英文编码，GSM报警器无法识别，"
                          "所以四个字中最好至少有一个汉字。空中改写设置的方法，详见光盘中的用户说明书。");
}

ViewItem heading(const QString &name, const QString &caption, Twips geometry)
{
    ViewItem item{name, WidgetKind::Label, caption, geometry, Colour::Blue};
    item.fontPoints = 10.5;
    return item;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("7");
    page.title = QStringLiteral("报警设置 1");
    page.writeButton = QStringLiteral("Command19");
    page.settings.push_back(textSetting(QStringLiteral("Text48"), QStringLiteral("12脚报警：室内有人进入，请查看！"),
                                        QStringLiteral("12脚报警短信内容")));
    for (int n = 1; n <= 6; ++n)
        page.settings.push_back(textSetting(QStringLiteral("Text%1").arg(48 + n), {}, QStringLiteral("短信报警号码%1").arg(n)));
    for (int n = 1; n <= 6; ++n)
        page.settings.push_back(textSetting(QStringLiteral("Text%1").arg(54 + n), {}, QStringLiteral("拨号报警号码%1").arg(n)));
    page.settings.push_back(optionSetting(QStringLiteral("Option27"), false, QStringLiteral("alarmMode")));
    page.settings.push_back(optionSetting(QStringLiteral("Option28"), false, QStringLiteral("alarmMode")));
    page.settings.push_back(optionSetting(QStringLiteral("Option29"), true, QStringLiteral("alarmMode")));
    page.settings.push_back(checkSetting(QStringLiteral("Check5"), true, QStringLiteral("报警喇叭")));
    for (const Setting &setting : page.settings)
        page.saveKeys << setting.storeKey;
    // The passphrase is never saved by the page: every run starts from the tool's initial passphrase.
    page.initialValues = {keyedText(QStringLiteral("Text61"), QStringLiteral("InitialPassphrase"), QStringLiteral("青松明月"),
                                    QStringLiteral("安全密语"))};

    // Bytes 128 to 167 are never written.
    FrameSpec frame{CommandCode::Alarm1, FrameLength::Alarm1, {}};
    frame.fields = {
        textField(8, QStringLiteral("Text48"), AlarmTextCap),
        phoneField(168, QStringLiteral("Text49")),
        phoneField(176, QStringLiteral("Text50")),
        phoneField(184, QStringLiteral("Text51")),
        phoneField(192, QStringLiteral("Text52")),
        phoneField(200, QStringLiteral("Text53")),
        phoneField(208, QStringLiteral("Text54")),
        phoneField(216, QStringLiteral("Text55")),
        phoneField(224, QStringLiteral("Text56")),
        phoneField(232, QStringLiteral("Text57")),
        phoneField(240, QStringLiteral("Text58")),
        phoneField(248, QStringLiteral("Text59")),
        phoneField(256, QStringLiteral("Text60")),
        choiceField(264, {{QStringLiteral("Option27"), 0x00}, {QStringLiteral("Option28"), 0x80}, {QStringLiteral("Option29"), 0xFF}}),
        textField(265, QStringLiteral("Text61"), PassphraseCap),
        // Ticked (siren on) is 0x00 on the wire.
        {273, Encoding::InvertedCheckFlag, QStringLiteral("Check5")},
    };
    page.frames = {frame};
    page.pollInterval = std::chrono::milliseconds(14);
    page.pollLimit = 100;

    page.view.container = QStringLiteral("Frame7");
    page.view.geometry = {30, 360, 11715, 8295};
    // Left half: the two number blocks, the alarm mode and the siren. Right half: the pin-12 text and
    // the passphrase. Number boxes read left to right, then top to bottom.
    page.view.items = {
        heading(QStringLiteral("Label72"), QStringLiteral("防盗短信报警号码"), {360, 300, 2400, 285}),
        {QStringLiteral("Label43"), WidgetKind::Label, QStringLiteral("所有防区报警时，都向以下1-6个用户手机或小灵通发送报警短信"),
         {360, 645, 5400, 240}},
        {QStringLiteral("Text49"), WidgetKind::TextBox, {}, {600, 960, 1575, 285}},
        {QStringLiteral("Text50"), WidgetKind::TextBox, {}, {2400, 960, 1575, 285}},
        {QStringLiteral("Text51"), WidgetKind::TextBox, {}, {600, 1350, 1575, 285}},
        {QStringLiteral("Text52"), WidgetKind::TextBox, {}, {2400, 1350, 1575, 285}},
        {QStringLiteral("Text53"), WidgetKind::TextBox, {}, {600, 1740, 1575, 285}},
        {QStringLiteral("Text54"), WidgetKind::TextBox, {}, {2400, 1740, 1575, 285}},
        heading(QStringLiteral("Label4"), QStringLiteral("防盗拨号报警号码"), {360, 2250, 2400, 285}),
        {QStringLiteral("Label44"), WidgetKind::Label, QStringLiteral("所有防区报警时，都向以下1-6个用户手机或小灵通拨号报警"),
         {360, 2610, 5400, 240}},
        {QStringLiteral("Text55"), WidgetKind::TextBox, {}, {600, 2940, 1575, 285}},
        {QStringLiteral("Text56"), WidgetKind::TextBox, {}, {2400, 2940, 1575, 285}},
        {QStringLiteral("Text57"), WidgetKind::TextBox, {}, {600, 3330, 1575, 285}},
        {QStringLiteral("Text58"), WidgetKind::TextBox, {}, {2400, 3330, 1575, 285}},
        {QStringLiteral("Text59"), WidgetKind::TextBox, {}, {600, 3720, 1575, 285}},
        {QStringLiteral("Text60"), WidgetKind::TextBox, {}, {2400, 3720, 1575, 285}},
        heading(QStringLiteral("Label47"), QStringLiteral("报警方式选择"), {360, 4230, 2400, 285}),
        {QStringLiteral("Option27"), WidgetKind::OptionButton, QStringLiteral("所有防区报警时，只发短消息，不拨打电话。"),
         {480, 4590, 5280, 255}},
        {QStringLiteral("Option28"), WidgetKind::OptionButton,
         QStringLiteral("12管脚报警时，只拨打电话，不发短消息。其它防区报警时，只发短消息，不拨打电话。"), {480, 4920, 5280, 480}},
        {QStringLiteral("Option29"), WidgetKind::OptionButton, QStringLiteral("所有防区报警时，既发短消息，又拨打电话。"),
         {480, 5460, 5280, 255}},
        heading(QStringLiteral("Label70"), QStringLiteral("报警声音设置"), {360, 5910, 2400, 285}),
        {QStringLiteral("Check5"), WidgetKind::CheckBox,
         QStringLiteral("所有防区报警时，吸合第1路继电器驱动外接高响度报警喇叭发出报警声音。此外，设防/解防状态变换时会有短音提示。"),
         {480, 6270, 5280, 480}},
        heading(QStringLiteral("Label66"), QStringLiteral("有线报警防区设置"), {6120, 300, 2400, 285}),
        {QStringLiteral("Label71"), WidgetKind::Label,
         QStringLiteral("GSM报警器的12管脚有线报警传感器被触发时，需发送的短消息报警内容（最多60个汉字）："), {6120, 645, 5280, 480}},
        {QStringLiteral("Text48"), WidgetKind::MultiLineTextBox, {}, {6120, 1200, 5280, 1335}},
        {QStringLiteral("Label99"), WidgetKind::Label, QStringLiteral("免电脑空中改写设置的安全密语："), {6120, 2865, 2760, 240}},
        {QStringLiteral("Text61"), WidgetKind::TextBox, {}, {8940, 2835, 1455, 285}},
        {QStringLiteral("Label100"), WidgetKind::Label, passphraseHelp(), {6120, 3300, 5280, 1800}, Colour::Red},
        withRole({QStringLiteral("Command19"), WidgetKind::Button, QStringLiteral("立即写入本页设置"), {9720, 7335, 1635, 510}}, ButtonRole::WritePage),
    };
    return page;
}

} // namespace

const PageSpec &alarm1Page()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
