// Page 3 "DTMF遥控设置": who may key DTMF commands in a call, and six numbers for that filter.
// The command keys themselves are fixed in the device and only shown. One 57-byte frame, code 0x33.
#include "pages/pages.h"

namespace gsmalarm {

namespace {

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("3");
    page.title = QStringLiteral("DTMF遥控设置");
    page.writeButton = QStringLiteral("Command6");
    for (int m = 1; m <= 6; ++m)
        page.settings.push_back(textSetting(QStringLiteral("Text%1").arg(26 + m), {}, QStringLiteral("DTMF遥控号码%1").arg(m)));
    page.settings.push_back(optionSetting(QStringLiteral("Option3"), false, QStringLiteral("dtmf")));
    page.settings.push_back(optionSetting(QStringLiteral("Option4"), true, QStringLiteral("dtmf")));
    page.settings.push_back(optionSetting(QStringLiteral("Option5"), false, QStringLiteral("dtmf")));
    for (const Setting &setting : page.settings)
        page.saveKeys << setting.storeKey;

    // Numbers 1-3 are the left column, 4-6 the right one.
    FrameSpec frame{CommandCode::Dtmf, FrameLength::Dtmf, {}};
    frame.fields = {
        phoneField(8, QStringLiteral("Text27")),
        phoneField(16, QStringLiteral("Text28")),
        phoneField(24, QStringLiteral("Text29")),
        phoneField(32, QStringLiteral("Text30")),
        phoneField(40, QStringLiteral("Text31")),
        phoneField(48, QStringLiteral("Text32")),
        choiceField(56, {{QStringLiteral("Option3"), 0x00}, {QStringLiteral("Option4"), 0xFF}, {QStringLiteral("Option5"), 0x80}}),
    };
    page.frames = {frame};
    page.pollInterval = std::chrono::milliseconds(10);
    page.pollLimit = 100;

    page.view.container = QStringLiteral("Frame3");
    page.view.geometry = {60, 360, 11715, 8280};
    page.view.items.push_back({QStringLiteral("Image5"), WidgetKind::Picture, {}, {180, 120, 480, 480}});

    // The device's fixed DTMF commands: n* switches relay n on, n# off, 9 stands for all relays.
    const QStringList commands = {
        QStringLiteral("1-8路继电器全开： 9*"), QStringLiteral("1-8路继电器全关： 9#"),
        QStringLiteral("第一路继电器打开： 1*"), QStringLiteral("第一路继电器关闭： 1#"),
        QStringLiteral("第二路继电器打开： 2*"), QStringLiteral("第二路继电器关闭： 2#"),
        QStringLiteral("第三路继电器打开： 3*"), QStringLiteral("第三路继电器关闭： 3#"),
        QStringLiteral("第四路继电器打开： 4*"), QStringLiteral("第四路继电器关闭： 4#"),
        QStringLiteral("第五路继电器打开： 5*"), QStringLiteral("第五路继电器关闭： 5#"),
        QStringLiteral("第六路继电器打开： 6*"), QStringLiteral("第六路继电器关闭： 6#"),
        QStringLiteral("第七路继电器打开： 7*"), QStringLiteral("第七路继电器关闭： 7#"),
        QStringLiteral("第八路继电器打开： 8*"), QStringLiteral("第八路继电器关闭： 8#"),
    };
    for (int i = 0; i < commands.size(); ++i) {
        // The two shorter all-relay lines stand slightly further right.
        const int left = i < 2 ? 1080 : 990;
        page.view.items.push_back({QStringLiteral("Label%1").arg(25 + i), WidgetKind::Label, commands.at(i),
                                   {left, 675 + 360 * i, 2250, 240}});
    }

    const QString help =
        QStringLiteral("DTMF遥控又叫通话遥控。当用电话拨打GSM报警器，听到4-5声回铃声后，GSM报警器将自动摘机，进入通话状态。"
                       "我们可以在拔打的电话键盘上按“数字键  +  ＊字键或#字键”的指令格式，达到遥控8路继电器和窃听功能。"
                       "指令格式的组合详见本页左边，这些指令是固定格式，不能修改。")
        + QStringLiteral(" \r\n")
        + QStringLiteral("本页右下角，是DTMF遥控电话号码过滤器。当选择“禁止DTMF拔号遥控”时，将DTMF遥控功能从GSM报警器上禁止掉。"
                         "“报警设置（1）”中的被列入拨号报警的电话，在摘机后，也允许DTMF遥控，并且这些报警电话号码，不受以下的过滤器过滤。")
        + QStringLiteral("\r\n");
    const std::vector<ViewItem> items = {
        {QStringLiteral("Label77"), WidgetKind::Label, help, {4905, 1485, 4875, 1920}, Colour::Red, Colour::Yellow},
        {QStringLiteral("Option3"), WidgetKind::OptionButton, QStringLiteral("禁止DTMF拨号遥控。"), {3825, 4455, 1965, 375}},
        {QStringLiteral("Option4"), WidgetKind::OptionButton,
         QStringLiteral("左边的拨号遥控指令，所有电话打来，都能遥控。"), {3825, 4905, 4455, 375}},
        {QStringLiteral("Option5"), WidgetKind::OptionButton,
         QStringLiteral("左边的拨号遥控指令，只有以下1-6个电话和12个报警号码打来，才能遥控。（选中此项，必须开通来电显示。）"),
         {3840, 5400, 5115, 465}},
        {QStringLiteral("Text27"), WidgetKind::TextBox, {}, {4635, 6075, 1335, 285}},
        {QStringLiteral("Text28"), WidgetKind::TextBox, {}, {4635, 6525, 1335, 285}},
        {QStringLiteral("Text29"), WidgetKind::TextBox, {}, {4635, 6975, 1335, 285}},
        {QStringLiteral("Text30"), WidgetKind::TextBox, {}, {6525, 6075, 1335, 285}},
        {QStringLiteral("Text31"), WidgetKind::TextBox, {}, {6525, 6525, 1335, 285}},
        {QStringLiteral("Text32"), WidgetKind::TextBox, {}, {6525, 6975, 1335, 285}},
        {QStringLiteral("Label93"), WidgetKind::Label, QStringLiteral("注意！                手机号码前不能加“0”。"),
         {8145, 6165, 2130, 405}, Colour::Red},
        withRole({QStringLiteral("Command6"), WidgetKind::Button, QStringLiteral("立即写入本页设置"), {9765, 7335, 1635, 510}}, ButtonRole::WritePage),
    };
    page.view.items.insert(page.view.items.end(), items.begin(), items.end());
    return page;
}

} // namespace

const PageSpec &dtmfPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
