// Page 7 "报警设置 1": where and how the device raises an alarm (six SMS numbers, six dial numbers,
// the alarm mode, the siren on relay 1), the pin-12 alarm text and the over-the-air passphrase.
// One 274-byte frame, code 0x37.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

constexpr int AlarmTextCap = 120; // 60 characters
constexpr int PassphraseCap = 8;  // 4 characters

QString passphraseHelp()
{
    return TABLE_TEXT("使用上面的四个字作为安全密语，用户不用电脑，直接用手机发送短信，就能改写GSM报警器中“报警设置（1）”、"
                          "“报警设置（2）”和“短信数传设置”的参数。安全密语可以是任意汉字，但必须正好是四个字，多于或少于四个字都无效。"
                          "也可以用字母或数字，但少数手机发送纯字母、数字的短信时采用英文编码，GSM报警器无法识别，"
                          "所以四个字中最好至少有一个汉字。空中改写设置的方法，详见光盘中的用户说明书。");
}

// The number boxes of a block read left to right, then top to bottom; the frame takes them in that
// order, the SMS numbers from byte 168 and the dial numbers after them.
Control number(int n, int left, int top, const QString &label)
{
    return textBox(textName(48 + n), {left, top, 1575, 285}).stored().labelled(label).phone(160 + 8 * n);
}

ControlList numberBlock(int first, int top, const QString &label)
{
    ControlList rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(number(first + i, i % 2 == 0 ? 600 : 2400, top + 390 * (i / 2), label.arg(i + 1)));
    return rows;
}

// Left half: the two number blocks, the alarm mode and the siren. Right half: the pin-12 text and
// the passphrase. Bytes 128 to 167 are never written.
ControlList leftHalf()
{
    ControlList rows = {
        heading(QStringLiteral("Label72"), TABLE_TEXT("防盗短信报警号码"), {360, 300, 2400, 285}),
        label(QStringLiteral("Label43"), TABLE_TEXT("所有防区报警时，都向以下1-6个用户手机或小灵通发送报警短信"), {360, 645, 5400, 240}),
    };
    const ControlList sms = numberBlock(1, 960, TABLE_TEXT("短信报警号码%1"));
    rows.insert(rows.end(), sms.begin(), sms.end());
    rows.push_back(heading(QStringLiteral("Label4"), TABLE_TEXT("防盗拨号报警号码"), {360, 2250, 2400, 285}));
    rows.push_back(label(QStringLiteral("Label44"), TABLE_TEXT("所有防区报警时，都向以下1-6个用户手机或小灵通拨号报警"), {360, 2610, 5400, 240}));
    const ControlList dial = numberBlock(7, 2940, TABLE_TEXT("拨号报警号码%1"));
    rows.insert(rows.end(), dial.begin(), dial.end());
    const QString mode = QStringLiteral("alarmMode");
    const ControlList rest = {
        heading(QStringLiteral("Label47"), TABLE_TEXT("报警方式选择"), {360, 4230, 2400, 285}),
        option(QStringLiteral("Option27"), TABLE_TEXT("所有防区报警时，只发短消息，不拨打电话。"), {480, 4590, 5280, 255})
            .stored().inGroup(mode).choice(264, 0x00),
        option(QStringLiteral("Option28"), TABLE_TEXT("12管脚报警时，只拨打电话，不发短消息。其它防区报警时，只发短消息，不拨打电话。"),
               {480, 4920, 5280, 480})
            .stored().inGroup(mode).choice(264, 0x80),
        option(QStringLiteral("Option29"), TABLE_TEXT("所有防区报警时，既发短消息，又拨打电话。"), {480, 5460, 5280, 255})
            .stored().chosen().inGroup(mode).choice(264, 0xFF),
        heading(QStringLiteral("Label70"), TABLE_TEXT("报警声音设置"), {360, 5910, 2400, 285}),
        // Ticked (siren on) is 0x00 on the wire.
        checkBox(QStringLiteral("Check5"),
                 TABLE_TEXT("所有防区报警时，吸合第1路继电器驱动外接高响度报警喇叭发出报警声音。此外，设防/解防状态变换时会有短音提示。"),
                 {480, 6270, 5280, 480})
            .stored().ticked().labelled(TABLE_TEXT("报警喇叭")).at(273, Encoding::InvertedCheckFlag),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The passphrase is never saved by the page: every run starts from the tool's initial passphrase,
// and a trace shows its bytes masked.
ControlList rightHalf()
{
    return {
        heading(QStringLiteral("Label66"), TABLE_TEXT("有线报警防区设置"), {6120, 300, 2400, 285}),
        label(QStringLiteral("Label71"), TABLE_TEXT("GSM报警器的12管脚有线报警传感器被触发时，需发送的短消息报警内容（最多60个汉字）："),
              {6120, 645, 5280, 480}),
        multiLineBox(QStringLiteral("Text48"), {6120, 1200, 5280, 1335})
            .stored().byDefault(QStringLiteral("12脚报警：室内有人进入，请查看！")).labelled(TABLE_TEXT("12脚报警短信内容"))
            .text(8, AlarmTextCap),
        label(QStringLiteral("Label99"), TABLE_TEXT("免电脑空中改写设置的安全密语："), {6120, 2865, 2760, 240}),
        textBox(QStringLiteral("Text61"), {8940, 2835, 1455, 285})
            .initialFrom(QStringLiteral("InitialPassphrase"), QStringLiteral("青松明月")).labelled(TABLE_TEXT("安全密语"))
            .secretValue().text(265, PassphraseCap),
        label(QStringLiteral("Label100"), passphraseHelp(), {6120, 3300, 5280, 1800}).colours(Colour::Red),
        button(QStringLiteral("Command19"), TABLE_TEXT("立即写入本页设置"), {9720, 7335, 1635, 510}).withRole(ButtonRole::WritePage),
    };
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("7");
    page.title = TABLE_TEXT("报警设置 1");
    page.displayName = TABLE_TEXT("第7页 报警设置 1");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第7页");
    page.writeButton = QStringLiteral("Command19");
    page.frames = {FrameSpec{CommandCode::Alarm1, FrameLength::Alarm1, {}}};
    page.pollInterval = std::chrono::milliseconds(14);
    page.view.container = QStringLiteral("Frame7");
    page.view.geometry = {30, 360, 11715, 8295};
    ControlList rows = leftHalf();
    const ControlList right = rightHalf();
    rows.insert(rows.end(), right.begin(), right.end());
    derivePage(page, rows);
    return page;
}

} // namespace

const PageSpec &alarm1Page()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
