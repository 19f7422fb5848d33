// Page 2 "短信遥控设置": the 18 SMS command texts, whose messages the device obeys, and six numbers
// for that rule. Two frames: 0x32 (relays 1-5) and, only after the device answered it, 0x42.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

// Each command text goes into a 24-byte slot; only 22 bytes (11 characters) of it are sent.
constexpr int CommandCap = 22;

// One command: its caption label and its box, which the device's factory text fills. The label of
// the value is the caption without its colon. Its slot: frame 0x32 holds relays 1 to 5 from byte 8,
// frame 0x42 relays 6 to 8 from byte 8, then the all-relay commands.
ControlList command(int row, const QString &caption, const QString &storeKey, const QString &factoryText, int frame, int slot)
{
    const int top = 720 + 405 * row;
    QString valueLabel = caption;
    valueLabel.chop(1);
    const int labelNumbers[] = {5, 6, 7, 15, 8, 16, 9, 17, 10, 18, 11, 19, 12, 20, 13, 21, 14, 22};
    return {
        label(QStringLiteral("Label%1").arg(labelNumbers[row]), caption, {480, top + 22, 1800, 240}),
        textBox(textName(3 + row), {2340, top, 2625, 285}, factoryText)
            .storedAs(storeKey).byDefault(factoryText).labelled(valueLabel).text(8 + 24 * slot, CommandCap, frame),
    };
}

// The six numbers for the sender rule, in frame 0x42 from byte 200.
Control number(int m, Twips geometry)
{
    return textBox(textName(20 + m), geometry)
        .storedAs(QStringLiteral("tel%1").arg(m)).labelled(TABLE_TEXT("短信遥控号码%1").arg(m)).phone(192 + 8 * m, 1)
        .usedOnlyWith({QStringLiteral("Option2")});
}

ControlList commands()
{
    // Top to bottom as the page shows them. Relay 8 carries the disarm and arm words by default.
    const ControlList rows[] = {
        command(0, TABLE_TEXT("1-8路继电器全开："), QStringLiteral("qk"), QStringLiteral("全部打开"), 1, 6),
        command(1, TABLE_TEXT("1-8路继电器全关："), QStringLiteral("qg"), QStringLiteral("全部关闭"), 1, 7),
        command(2, TABLE_TEXT("第一路继电器打开："), QStringLiteral("k1"), QStringLiteral("打开第一路"), 0, 0),
        command(3, TABLE_TEXT("第一路继电器关闭："), QStringLiteral("g1"), QStringLiteral("关闭第一路"), 0, 1),
        command(4, TABLE_TEXT("第二路继电器打开："), QStringLiteral("k2"), QStringLiteral("打开第二路"), 0, 2),
        command(5, TABLE_TEXT("第二路继电器关闭："), QStringLiteral("g2"), QStringLiteral("关闭第二路"), 0, 3),
        command(6, TABLE_TEXT("第三路继电器打开："), QStringLiteral("k3"), QStringLiteral("打开第三路"), 0, 4),
        command(7, TABLE_TEXT("第三路继电器关闭："), QStringLiteral("g3"), QStringLiteral("关闭第三路"), 0, 5),
        command(8, TABLE_TEXT("第四路继电器打开："), QStringLiteral("k4"), QStringLiteral("打开第四路"), 0, 6),
        command(9, TABLE_TEXT("第四路继电器关闭："), QStringLiteral("g4"), QStringLiteral("关闭第四路"), 0, 7),
        command(10, TABLE_TEXT("第五路继电器打开："), QStringLiteral("k5"), QStringLiteral("打开第五路"), 0, 8),
        command(11, TABLE_TEXT("第五路继电器关闭："), QStringLiteral("g5"), QStringLiteral("关闭第五路"), 0, 9),
        command(12, TABLE_TEXT("第六路继电器打开："), QStringLiteral("k6"), QStringLiteral("打开第六路"), 1, 0),
        command(13, TABLE_TEXT("第六路继电器关闭："), QStringLiteral("g6"), QStringLiteral("关闭第六路"), 1, 1),
        command(14, TABLE_TEXT("第七路继电器打开："), QStringLiteral("k7"), QStringLiteral("打开第七路"), 1, 2),
        command(15, TABLE_TEXT("第七路继电器关闭："), QStringLiteral("g7"), QStringLiteral("关闭第七路"), 1, 3),
        command(16, TABLE_TEXT("第八路继电器打开："), QStringLiteral("k8"), QStringLiteral("解防"), 1, 4),
        command(17, TABLE_TEXT("第八路继电器关闭："), QStringLiteral("g8"), QStringLiteral("设防"), 1, 5),
    };
    ControlList all;
    for (const ControlList &pair : rows)
        all.insert(all.end(), pair.begin(), pair.end());
    return all;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("2");
    page.title = TABLE_TEXT("短信遥控设置");
    page.displayName = TABLE_TEXT("第2页 短信遥控设置");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第2页");
    page.writeButton = QStringLiteral("Command2");
    // Relays 1 to 5 first; no progress window after its reply, the second frame follows at once.
    FrameSpec first{CommandCode::SmsCommandsFirst, FrameLength::SmsCommandsFirst, {}};
    first.progress = ProgressAfterReply::None;
    page.frames = {first, FrameSpec{CommandCode::SmsCommandsSecond, FrameLength::SmsCommandsSecond, {}}};
    page.pollInterval = std::chrono::milliseconds(12);
    page.view.container = QStringLiteral("Frame2");
    page.view.geometry = {60, 360, 11775, 8295};

    ControlList rows = {picture(QStringLiteral("Image7"), {180, 120, 480, 480})};
    const ControlList left = commands();
    rows.insert(rows.end(), left.begin(), left.end());
    const QString sender = QStringLiteral("sender");
    const ControlList right = {
        label(QStringLiteral("Label24"), TABLE_TEXT("八路继电器状态查询：  状态查询"), {5490, 540, 2760, 240}).listedOnCard(),
        label(QStringLiteral("Label88"), TABLE_TEXT("遥控结果查询：  ？"), {6030, 900, 1725, 240}).listedOnCard(),
        label(QStringLiteral("Label74"), TABLE_TEXT("请求监听：  用XXXXXXXXXXX监听"), {6390, 1260, 2670, 240}).listedOnCard(),
        label(QStringLiteral("Label76"),
              TABLE_TEXT("本页内容输入完成后，按“立即写入本页设置”按钮，写入GSM报警器。需要本页帮助，请点击帮助按钮。"),
              {6255, 2565, 3390, 915})
            .colours(Colour::Red, Colour::Yellow),
        button(QStringLiteral("Command3"), TABLE_TEXT("帮 助"), {8400, 3015, 1095, 420}).withRole(ButtonRole::Help),
        label(QStringLiteral("Label83"),
              TABLE_TEXT("使用小技巧：手机都有常用短语存储功能。我们可以把本页写入GSM报警器的短信遥控指令，作为18条常用短语储存在手机里。"
                             "当遥控时，把相对应的短语提取出来，就能减少输入操作。"),
              {6255, 3600, 3390, 960})
            .colours(Colour::Red, Colour::Yellow),
        option(QStringLiteral("Option1"), TABLE_TEXT("本页的短信指令，所有手机号码或网络号码发来，都有效。"), {5250, 5490, 5355, 465})
            .stored().chosen().inGroup(sender).choice(248, 0xFF, 1),
        option(QStringLiteral("Option2"), TABLE_TEXT("本页的短信指令，只有以下1-6个手机和12个报警号码发送来，才有效。"),
               {5250, 5865, 6090, 270})
            .stored().inGroup(sender).choice(248, 0x00, 1),
        number(1, {5580, 6255, 1305, 285}),
        number(2, {5580, 6660, 1305, 285}),
        number(3, {5580, 7110, 1305, 285}),
        number(4, {7380, 6255, 1305, 285}),
        number(5, {7380, 6660, 1305, 285}),
        number(6, {7380, 7110, 1305, 285}),
        label(QStringLiteral("Label95"), TABLE_TEXT("注意！"), {9000, 6390, 615, 225}).colours(Colour::Red),
        label(QStringLiteral("Label96"), TABLE_TEXT("手机号码前不能加“0”。"), {9000, 6615, 2190, 240}).colours(Colour::Red),
        button(QStringLiteral("Command2"), TABLE_TEXT("立即写入本页设置"), {9720, 7335, 1635, 510}).withRole(ButtonRole::WritePage),
    };
    rows.insert(rows.end(), right.begin(), right.end());
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &smsCommandsPage()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
