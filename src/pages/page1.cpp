// Page 1 "版本查询": the COM port choice and the identity query. The query's frame is in the link.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

// The page numbers under the tab headers, spaced to stand under them.
QString pageNames()
{
    // All nine names are one string in one label, so lengthening a name shifts every name after
    // it; the runs of spaces have to be adjusted with it.
    return TABLE_TEXT("第一页      第二页        第三页        第四页       第五页       第六页       第七页       第八页        第九页");
}

QString instructions()
{
    // Only the first item ends in a line break. The later ones are set apart by runs of spaces, so
    // where they start on screen depends on the label's width and font.
    return TABLE_TEXT("〈1〉\t先放入SIM卡，给GSM报警器上电，等LED0发光管亮，表示起动成功，在LED0没亮之前，无法设置GSM报警器。"
        "起动成功后，再把串口电缆线的一头插到计算机后面的COM1或COM2串口插座上，另一头插到GSM报警器的RS232设置串口插座上。"
        "当串口电缆插入计算机后面的COM1串口插座时，在“计算机串口设置”中就必须也选中COM1单选框；"
        "如果插入的是COM2串口插座，则必须选中COM2单选框。否则会出现串口通讯错误。\r\n"
        "〈2〉\t点击“立即查询本机版本”按钮，就能读出本机的型号和本机IMEI号。"
        "                                      "
        "〈3〉\t“写入2-7页设置”按钮是在大批量生产时，能把2-7页设置内容一起全写入GSM报警器。"
        "                        "
        "〈4〉如果用户想使用笔记本电脑来设置GSM报警器，就必须另购一根USB转RS232串口电缆线(各地电脑市场都有销售)。");
}

// Option30..Option35 choose COM1..COM6; COM1 by default.
Control portOption(int number, int top)
{
    // The number drives name, caption and port together: 1 gives Option30 and COM1, 6 gives
    // Option35 and COM6. The top is passed in because the rows are not evenly spaced, 300 apart at
    // first and 270 at the end.
    const QString caption = QStringLiteral("COM%1").arg(number);
    Control row = option(QStringLiteral("Option%1").arg(29 + number), caption, {5340, top, 855, 195})
                      .stored().inGroup(QStringLiteral("port")).labelled(caption).choosesPort(number);
    return number == 1 ? std::move(row).chosen() : row;
}

// The page lists no frames, so derivePage adds no fields and checkPage finds no text to refuse. Of
// its rows, the six port options are the ones marked stored, and sorting by number keeps them in
// COM order.
PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("1");
    page.title = TABLE_TEXT("版本查询");
    page.displayName = TABLE_TEXT("第1页 版本查询");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第1页");
    // Here the button has the IdentityQuery role, unlike page 2, whose writeButton has the
    // WritePage role.
    page.writeButton = QStringLiteral("Command1");
    page.view.container = QStringLiteral("Frame1");
    page.view.geometry = {60, 330, 11685, 8250};
    // derivePage replaces the view's items and nothing else of the view, so the container and
    // geometry set above survive.
    derivePage(page, {
        portOption(1, 840),
        portOption(2, 1140),
        portOption(3, 1440),
        portOption(4, 1740),
        portOption(5, 2010),
        portOption(6, 2280),
        label(QStringLiteral("Label73"), pageNames(), {150, 120, 10215, 165}).colours(Colour::Blue),
        picture(QStringLiteral("Image6"), {180, 300, 480, 480}),
        label(QStringLiteral("Label1"), TABLE_TEXT("计算机串口设置："), {3870, 870, 1515, 195}),
        label(QStringLiteral("Label2"), TABLE_TEXT("本机型号："), {4410, 2790, 1005, 255}),
        textBox(QStringLiteral("Text1"), {5355, 2745, 1035, 270}),
        label(QStringLiteral("Label3"), TABLE_TEXT("本机IMEI号："), {4230, 3375, 1095, 315}),
        textBox(QStringLiteral("Text2"), {5355, 3285, 1875, 300}),
        button(QStringLiteral("Command1"), TABLE_TEXT("立即查询本机型号、IMEI号以便确定串口连接正确"), {7890, 2940, 2355, 615})
            .withRole(ButtonRole::IdentityQuery),
        label(QStringLiteral("Label48"),
              TABLE_TEXT("读出的IMEI号为123456789055559999表明串口连接正确，如果读出不同的IEMI号或出现错误提示框，"
                             "说明GSM报警器和电脑串口没连接。通常读出不同的IEMI号，是上面的串口设置不对。"),
              {4140, 3660, 3645, 975})
            .colours(Colour::Red),
        label(QStringLiteral("Label23"), instructions(), {1140, 4830, 9555, 1290}).colours(Colour::Red, Colour::Yellow),
        button(QStringLiteral("Command9"), TABLE_TEXT("写入2-7页设置"), {9630, 7335, 1590, 510}).withRole(ButtonRole::Batch),
    });
    return page;
}

} // namespace

const PageSpec &portPage()
{
    // Built on the first call and shared from then on. Being const and static, it keeps its rows
    // in place, so references to it and pointers from findControl stay valid while the program
    // runs.
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
