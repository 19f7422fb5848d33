// The window "第1-7路继电器振铃遥控设置", opened from page 4: the caller numbers that switch relays 1 to 7
// on or off by a ring. Relays 1-6 have one open and one close number, relay 7 three open and six close
// numbers. One 176-byte frame, code 0x92: Text<n> at 8 * n. Not part of the batch write.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

// One text, blanks and all, so that it is translated whole: the runs of blanks lay the paragraphs
// out in the label.
QString helpText()
{
    return TABLE_TEXT("具体操作：用打开继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器打开。"
        "（原来打开的，仍保持打开；原来关闭的，将打开。）"
        "   "
        "如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。"
        "用关闭继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器关闭。"
        "（原来关闭的，仍保持关闭；原来打开的，将关闭。）"
        "   "
        "如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。"
        "     "
        "在本页设置中，只要在某路继电器控制来电栏中输入电话号码，此路继电器的振铃遥控功能将有效。"
        "如果想禁止某路继电器的振铃遥控功能，只要把电话栏中的电话清空即可。"
        "                                      "
        "如果在某路继电器的打开电话栏和关闭电话栏，输入同一个电话号码，此路继电器将变成翻转型遥控方式。"
        "（翻转型遥控方式请参考第八路继电器的振铃遥控。）"
        "                                                    "
        "第七路继电器的振铃遥控功能最强，它可以设置多个来电打开或关闭继电器，你可以把你的手机号码写入上面的打开第七路继电器栏；"
        "把你经常活动场所的多个电话写入下面的关闭第七路继电器栏，便于你随时遥控。"
        "此外，第七路继电器的振铃遥控，可以同时具有翻转型和开关型两种功能于一体，"
        "你只要在第七路继电器的打开栏和关闭栏输入同一个电话号码，以后使用中，只要这个电话拨打，就能以翻转型的方式遥控第七路；"
        "如果又在第七路的打开栏和关闭栏写入另外两个不同号码，那么用这两个电话又能以开关型方式分别控制第七路的开、关。"
        "最后按“立即写入本页”按钮，写入本页设置，按“退出本页”按钮，回到主界面。");
}

// Text<n> is stored as WWWW<n> and goes to byte 8 * n.
Control number(int n, Twips geometry, const QString &label)
{
    return textBox(textName(n), geometry).storedAs(QStringLiteral("WWWW%1").arg(n)).labelled(label).phone(8 * n);
}

// Relays 1 to 6: Text1..Text12, open then close, one row each in the left column.
ControlList leftColumn()
{
    const QString texts[] = {
        TABLE_TEXT("打开第一路继电器的来电号码"), TABLE_TEXT("关闭第一路继电器的来电号码"),
        TABLE_TEXT("打开第二路继电器的来电号码"), TABLE_TEXT("关闭第二路继电器的来电号码"),
        TABLE_TEXT("打开第三路继电器的来电号码"), TABLE_TEXT("关闭第三路继电器的来电号码"),
        TABLE_TEXT("打开第四路继电器的来电号码"), TABLE_TEXT("关闭第四路继电器的来电号码"),
        TABLE_TEXT("打开第五路继电器的来电号码"), TABLE_TEXT("关闭第五路继电器的来电号码"),
        TABLE_TEXT("打开第六路继电器的来电号码"), TABLE_TEXT("关闭第六路继电器的来电号码"),
    };
    ControlList rows;
    for (int i = 0; i < 12; ++i) {
        const QString &text = texts[i];
        const int top = 360 + 540 * i;
        rows.push_back(label(QStringLiteral("Label%1").arg(i + 1), text + u'：', {240, top + 22, 2610, 240}));
        rows.push_back(number(i + 1, {2940, top, 1575, 285}, text));
    }
    return rows;
}

// Relay 7: Text19..Text21 open; Text16..Text18 close, then Text13..Text15 in the row below. Numbered
// as they read.
ControlList relay7()
{
    const int columns[] = {4800, 6480, 8160};
    const QString open = TABLE_TEXT("打开第七路继电器的来电号码%1");
    const QString close = TABLE_TEXT("关闭第七路继电器的来电号码%1");
    ControlList rows = {label(QStringLiteral("Label13"), TABLE_TEXT("以下电话打来，都能打开第七路继电器："), {4800, 300, 3420, 240})};
    for (int i = 0; i < 3; ++i)
        rows.push_back(number(19 + i, {columns[i], 600, 1575, 285}, open.arg(i + 1)));
    rows.push_back(label(QStringLiteral("Label14"), TABLE_TEXT("以下电话打来，都能关闭第七路继电器："), {4800, 1080, 3420, 240}));
    for (int i = 0; i < 3; ++i)
        rows.push_back(number(16 + i, {columns[i], 1380, 1575, 285}, close.arg(i + 1)));
    for (int i = 0; i < 3; ++i)
        rows.push_back(number(13 + i, {columns[i], 1770, 1575, 285}, close.arg(i + 4)));
    return rows;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("ring");
    page.title = TABLE_TEXT("第1-7路继电器振铃遥控设置");
    page.displayName = page.title;
    page.profileSection = QStringLiteral("第4页打开的窗口：") + page.title;
    page.traceName = QStringLiteral("第1-7路振铃遥控窗口");
    page.writeButton = QStringLiteral("Command1");
    page.clearsIdentity = false;
    page.frames = {FrameSpec{CommandCode::RingRelays1To7, FrameLength::RingRelays1To7, {}}};
    // Placed 100 right of and below the main window's top-left corner.
    page.view.container = QStringLiteral("Form5");
    page.view.geometry = {100, 100, 11730, 8430};

    ControlList rows = leftColumn();
    const ControlList right = relay7();
    rows.insert(rows.end(), right.begin(), right.end());
    const ControlList bottom = {
        label(QStringLiteral("Label15"), TABLE_TEXT("GSM报警器只有第7路和第8路能振铃遥控。"), {4800, 2250, 4200, 240}).colours(Colour::Red),
        label(QStringLiteral("Label17"), helpText(), {4800, 2580, 6720, 4620}).colours(Colour::Red, Colour::Yellow),
        button(QStringLiteral("Command2"), TABLE_TEXT("退出本页"), {7680, 7380, 1455, 510}).withRole(ButtonRole::ClosePage),
        button(QStringLiteral("Command1"), TABLE_TEXT("立即写入本页"), {9360, 7380, 1875, 510}).withRole(ButtonRole::WritePage),
    };
    rows.insert(rows.end(), bottom.begin(), bottom.end());
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &ringRelays1To7Window()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
