// Page 3 "DTMF遥控设置": who may key DTMF commands in a call, and six numbers for that filter.
// The command keys themselves are fixed in the device and only shown. One 57-byte frame, code 0x33.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

QString help()
{
    return TABLE_TEXT("DTMF遥控又叫通话遥控。当用电话拨打GSM报警器，听到4-5声回铃声后，GSM报警器将自动摘机，进入通话状态。"
        "我们可以在拔打的电话键盘上按“数字键  +  ＊字键或#字键”的指令格式，达到遥控8路继电器和窃听功能。"
        "指令格式的组合详见本页左边，这些指令是固定格式，不能修改。"
        " \r\n"
        "本页右下角，是DTMF遥控电话号码过滤器。当选择“禁止DTMF拔号遥控”时，将DTMF遥控功能从GSM报警器上禁止掉。"
        "“报警设置（1）”中的被列入拨号报警的电话，在摘机后，也允许DTMF遥控，并且这些报警电话号码，不受以下的过滤器过滤。"
        "\r\n");
}

// The device's fixed DTMF commands: n* switches relay n on, n# off, 9 stands for all relays. The two
// shorter all-relay lines stand slightly further right.
ControlList commandLabels()
{
    const QStringList commands = {
        TABLE_TEXT("1-8路继电器全开： 9*"), TABLE_TEXT("1-8路继电器全关： 9#"),
        TABLE_TEXT("第一路继电器打开： 1*"), TABLE_TEXT("第一路继电器关闭： 1#"),
        TABLE_TEXT("第二路继电器打开： 2*"), TABLE_TEXT("第二路继电器关闭： 2#"),
        TABLE_TEXT("第三路继电器打开： 3*"), TABLE_TEXT("第三路继电器关闭： 3#"),
        TABLE_TEXT("第四路继电器打开： 4*"), TABLE_TEXT("第四路继电器关闭： 4#"),
        TABLE_TEXT("第五路继电器打开： 5*"), TABLE_TEXT("第五路继电器关闭： 5#"),
        TABLE_TEXT("第六路继电器打开： 6*"), TABLE_TEXT("第六路继电器关闭： 6#"),
        TABLE_TEXT("第七路继电器打开： 7*"), TABLE_TEXT("第七路继电器关闭： 7#"),
        TABLE_TEXT("第八路继电器打开： 8*"), TABLE_TEXT("第八路继电器关闭： 8#"),
    };
    ControlList rows;
    for (int i = 0; i < commands.size(); ++i)
        rows.push_back(label(QStringLiteral("Label%1").arg(25 + i), commands.at(i), {i < 2 ? 1080 : 990, 675 + 360 * i, 2250, 240}).listedOnCard());
    return rows;
}

// Numbers 1-3 are the left column, 4-6 the right one; the frame runs down the left column first.
Control number(int n, Twips geometry)
{
    return textBox(textName(26 + n), geometry).stored().labelled(TABLE_TEXT("DTMF遥控号码%1").arg(n)).phone(8 * n)
        .usedOnlyWith({QStringLiteral("Option5")});
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("3");
    page.title = TABLE_TEXT("DTMF遥控设置");
    page.displayName = TABLE_TEXT("第3页 DTMF遥控设置");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第3页");
    page.writeButton = QStringLiteral("Command6");
    page.frames = {FrameSpec{CommandCode::Dtmf, FrameLength::Dtmf, {}}};
    page.view.container = QStringLiteral("Frame3");
    page.view.geometry = {60, 360, 11715, 8280};

    ControlList rows = {picture(QStringLiteral("Image5"), {180, 120, 480, 480})};
    const ControlList commands = commandLabels();
    rows.insert(rows.end(), commands.begin(), commands.end());
    const QString mode = QStringLiteral("dtmf");
    const ControlList controls = {
        label(QStringLiteral("Label77"), help(), {4905, 1485, 4875, 1920}).colours(Colour::Red, Colour::Yellow),
        option(QStringLiteral("Option3"), TABLE_TEXT("禁止DTMF拨号遥控。"), {3825, 4455, 1965, 375})
            .stored().inGroup(mode).choice(56, 0x00),
        option(QStringLiteral("Option4"), TABLE_TEXT("左边的拨号遥控指令，所有电话打来，都能遥控。"), {3825, 4905, 4455, 375})
            .stored().chosen().inGroup(mode).choice(56, 0xFF),
        option(QStringLiteral("Option5"),
               TABLE_TEXT("左边的拨号遥控指令，只有以下1-6个电话和12个报警号码打来，才能遥控。（选中此项，必须开通来电显示。）"),
               {3840, 5400, 5115, 465})
            .stored().inGroup(mode).choice(56, 0x80),
        number(1, {4635, 6075, 1335, 285}),
        number(2, {4635, 6525, 1335, 285}),
        number(3, {4635, 6975, 1335, 285}),
        number(4, {6525, 6075, 1335, 285}),
        number(5, {6525, 6525, 1335, 285}),
        number(6, {6525, 6975, 1335, 285}),
        label(QStringLiteral("Label93"), TABLE_TEXT("注意！                手机号码前不能加“0”。"), {8145, 6165, 2130, 405})
            .colours(Colour::Red),
        button(QStringLiteral("Command6"), TABLE_TEXT("立即写入本页设置"), {9765, 7335, 1635, 510}).withRole(ButtonRole::WritePage),
    };
    rows.insert(rows.end(), controls.begin(), controls.end());
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &dtmfPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
