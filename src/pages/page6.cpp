// Page 6 "短信数传设置": the default number for SMS data, its delivery confirmation and what the
// device adds to received data. One 19-byte frame, code 0x36.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

// One string made of adjacent literals, with the line breaks inside it separating the three
// numbered paragraphs.
QString help()
{
    return TABLE_TEXT("（1）本页是GSM报警器短信数传设置。GSM报警器有一个RS232串口和一个TTL串口，这两个串口在内部其实合成为同一个串口，"
        "如果是计算机，则接RS232串口；如果是单片机，则接TTL串口。串口格式：9600比特/秒，N，8，1  。"
        "计算机或单片机通过串口向GSM报警器传递数据，并以停顿≥0.1S作为数据传递结束。当GSM报警器收到数据后，"
        "打包成短消息发往本页左边的默认目的（接收数据方）手机号。如果对方也是一套GSM报警器，就能把短消息解包，"
        "还原成原始数据，从串口输出给计算机或单片机。这就是短信数据功能。一套GSM报警器就具有半双工数据发送和数据接收功能。"
        "在发送数据时，如果在数据前面以ASCII码“#×××××××××××#”的形式，加上一个电话号码，数据将不发给左边的默认手机号，"
        "而直接发给×××××××××××。"
        "\r\n\r\n"
        "（2）当GSM报警器收到一条短信数据后，把它还原成原始数据，从串口输出给计算机或单片机。"
        "左边的下框中的第一个复选框，是把发送方的手机号以“#×××××××××××#”放在数据前面，一起向串口输出。"
        "在GPS定位系统中，监控中心可以通过这个号码，从数据库中查找出一一对应的某辆车牌号码，以辩别数据的来源。"
        "\r"
        "（3）GSM报警器发送一次短信，只能传输140个字节的数据。因此要特别注意每次发送的数据量。");
}

// The two boxes drawn with dark green lines: sending (upper) and receiving (lower), four edges each.
ControlList boxLines()
{
    // Each entry is left, top, width, height. The upper box spans 600 to 6550 across and 780 to
    // 3780 down, the lower one 4350 to 6650 down. The controls in build() are placed by their own
    // coordinates, so moving a box does not move what it surrounds.
    const Twips boxes[] = {{600, 780, 5950, 3000}, {600, 4350, 5950, 2300}};
    ControlList rows;
    for (const Twips &box : boxes) {
        // An edge is a rectangle with no height (top, bottom) or no width (left, right). For the
        // upper box the bottom edge lies at 780 + 3000 = 3780 and the right edge at 600 + 5950 =
        // 6550.
        const Twips edges[] = {{box.left, box.top, box.width, 0},
                               {box.left, box.top + box.height, box.width, 0},
                               {box.left, box.top, 0, box.height},
                               {box.left + box.width, box.top, 0, box.height}};
        // The name is formed before the push, so the size is still the count of earlier lines and
        // the names run from Line1 to Line8. Page 4 also has a Line1 to Line3, so these names are
        // not unique across pages.
        for (const Twips &edge : edges)
            rows.push_back(line(QStringLiteral("Line%1").arg(rows.size() + 1), edge, Colour::DarkGreen, 2));
    }
    return rows;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("6");
    page.title = TABLE_TEXT("短信数传设置");
    page.displayName = TABLE_TEXT("第6页 短信数传设置");
    // Follows displayName, so it has to be assigned after it.
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第6页");
    // Has to name the same button that gets ButtonRole::WritePage below.
    page.writeButton = QStringLiteral("Command16");
    // The number starts at byte 8, the two check boxes take 16 and 17, and the confirmation choice
    // takes 18, the last byte.
    page.frames = {FrameSpec{CommandCode::SmsDataTransfer, FrameLength::SmsDataTransfer, {}}};
    page.view.container = QStringLiteral("Frame6");
    page.view.geometry = {30, 360, 11715, 8295};

    // Joins Option25 and Option26 into one choice for byte 18: 0xFF asks for the confirmation
    // signal and is the initial state, 0x00 turns it off.
    const QString confirm = QStringLiteral("confirm");
    ControlList rows = {
        picture(QStringLiteral("Image2"), {180, 120, 480, 480}),
        heading(QStringLiteral("Label68"), TABLE_TEXT("通过本机发送短信数据设置"), {720, 945, 3675, 315}),
        label(QStringLiteral("Label67"), TABLE_TEXT("通过本机短消息来发送数据时，默认的目的（接收数据方）手机号："), {810, 1560, 5445, 195}),
        textBox(QStringLiteral("Text47"), {1935, 1845, 1665, 315}).stored().labelled(TABLE_TEXT("默认的目的手机号")).phone(8),
        label(QStringLiteral("Label91"), TABLE_TEXT("注意！手机号码前不能加“0”。"), {3735, 1890, 2670, 240}).colours(Colour::Red),
        option(QStringLiteral("Option25"),
               TABLE_TEXT("本机发送短信数据时，当接收数据方接收数据成功后，本机自动通过串口向外发一个确认信号（十六进制）“0D”。"),
               {840, 2610, 5355, 615})
            .stored().chosen().inGroup(confirm).choice(18, 0xFF),
        option(QStringLiteral("Option26"), TABLE_TEXT("不需要发确认信号。"), {840, 3150, 2265, 465})
            .stored().inGroup(confirm).choice(18, 0x00),
        heading(QStringLiteral("Label69"), TABLE_TEXT("本机接收短信数据设置"), {810, 4500, 3135, 285}),
        checkBox(QStringLiteral("Check2"),
                 TABLE_TEXT("本机收到短信数据时，把发送方的手机号以ASCII码“#XXXXXXXXXXX#”的形式，放到数据的前面，再通过串口向外输出。"),
                 {780, 5100, 5745, 465})
            .stored().at(16, Encoding::CheckFlag),
        checkBox(QStringLiteral("Check3"),
                 TABLE_TEXT("本机收到短信数据时，把收到短信的时间以“#XXXXXXXXXXX#”的形式，放到数据的后面，再通过串口向外输出。"),
                 {780, 5790, 5655, 705})
            .stored().at(17, Encoding::CheckFlag),
        label(QStringLiteral("Label79"), help(), {7380, 1485, 4020, 4770}).colours(Colour::Red, Colour::Yellow),
        button(QStringLiteral("Command16"), TABLE_TEXT("立即写入本页设置"), {9720, 7290, 1635, 510}).withRole(ButtonRole::WritePage),
    };
    // Held in a variable because insert needs both iterators from one list; calling boxLines()
    // twice would give iterators into two different temporaries.
    const ControlList lines = boxLines();
    rows.insert(rows.end(), lines.begin(), lines.end());
    // Comes after the insert so that the eight lines are part of the list it receives.
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &smsDataTransferPage()
{
    // Created once, on first use, and shared by every caller; the reference stays valid until the
    // program ends.
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
