// Page 8 "报警设置 2 ", the window Form2: the SMS texts of the wired pins, the wireless sensors and the
// two emergency texts with their numbers. Four 248-byte frames, codes 0x38, 0x48, 0x58 and 0x68, of
// five 48-byte records each.
#include "pages/pages.h"
#include "text/text.h"

#include <algorithm>

namespace gsmalarm {

namespace {

constexpr int FirstRecordOffset = 8;
constexpr int RecordLength = 48;
constexpr int RecordTextCap = 40;
constexpr int RecordNumberOffset = 40;

// Each alarm text as its column lists it: caption label, text box, caption, default text and its
// record (frame and place in it); stored as Tttt<n>.
struct AlarmText
{
    const char16_t *label;
    int text;
    const char16_t *caption;
    const char16_t *defaultText;
    int frame;
    int record;
};

const AlarmText wiredTexts[] = {
    {u"Label21", 21, TABLE_TEXT_UTF16("11管脚有报警触发时，需发送的短消息报警内容："), u"11脚有线传感器报警，请查看！", 3, 1},
    {u"Label19", 19, TABLE_TEXT_UTF16("14管脚有报警触发时，需发送的短消息报警内容："), u"14脚报警：电网现在时间已来电！", 3, 0},
    {u"Label18", 18, TABLE_TEXT_UTF16("15管脚有报警触发时，需发送的短消息报警内容："), u"15脚报警：电缆线被人剪断，请查看！", 2, 4},
    {u"Label14", 14, TABLE_TEXT_UTF16("16管脚有报警触发时，需发送的短消息报警内容："), u"16脚报警：变压器铁箱被撬开，请查看！", 2, 1},
    {u"Label13", 13, TABLE_TEXT_UTF16("17管脚有报警触发时，需发送的短消息报警内容："), u"17脚报警：电力线已断电，请查看！", 2, 0},
};

const AlarmText wirelessTexts[2][5] = {
    {
        {u"Label1", 1, TABLE_TEXT_UTF16("01号无线报警传感器需发送的报警短信内容："), u"01号：你家的东面窗户有人进入，请查看！", 0, 0},
        {u"Label2", 2, TABLE_TEXT_UTF16("02号无线报警传感器需发送的报警短信内容："), u"02号无线传感器报警，请查看！", 0, 1},
        {u"Label3", 3, TABLE_TEXT_UTF16("03号无线报警传感器需发送的报警短信内容："), u"03号无线传感器报警，请查看！", 0, 2},
        {u"Label4", 4, TABLE_TEXT_UTF16("04号无线报警传感器需发送的报警短信内容："), u"04号无线传感器报警，请查看！", 0, 3},
        {u"Label6", 6, TABLE_TEXT_UTF16("05号无线报警传感器需发送的报警短信内容："), u"05号无线传感器报警，请查看！", 0, 4},
    },
    {
        {u"Label7", 7, TABLE_TEXT_UTF16("06号无线报警传感器需发送的报警短信内容："), u"06号无线传感器报警，请查看！", 1, 0},
        {u"Label8", 8, TABLE_TEXT_UTF16("07号无线报警传感器需发送的报警短信内容："), u"07号无线传感器报警，请查看！", 1, 1},
        {u"Label9", 9, TABLE_TEXT_UTF16("08号无线报警传感器需发送的报警短信内容："), u"08号无线传感器报警，请查看！", 1, 2},
        {u"Label11", 11, TABLE_TEXT_UTF16("09号无线报警传感器需发送的报警短信内容："), u"09号无线传感器报警，请查看！", 1, 3},
        {u"Label12", 12, TABLE_TEXT_UTF16("10号无线烟雾传感器或18脚有线烟雾传感器需发送的报警短信内容："), u"10号无线烟感或18脚有线烟感报警！", 1, 4},
    },
};

// The two emergency texts and the numbers that receive them, in the third frame's middle records.
struct Emergency
{
    int text;
    const char16_t *defaultText;
    const char16_t *label;
    int number;
    int record;
};

const Emergency emergencies[] = {
    {16, u"和平路9号512室被抢劫，紧急求救！", u"Label46", 46, 2},
    {17, u"和平路9号512室被抢劫，帮我打110！", u"Label47", 47, 3},
};

int recordOffset(int record)
{
    return FirstRecordOffset + RecordLength * record;
}

Control alarmBox(int n, Twips geometry, const char16_t *defaultText, int frame, int record, const QString &caption)
{
    return multiLineBox(textName(n), geometry)
        .storedAs(QStringLiteral("Tttt%1").arg(n)).byDefault(QString::fromUtf16(defaultText)).captionedBy(caption)
        .text(recordOffset(record), RecordTextCap, frame);
}

// Layout, in twips. Four columns of equal width: the wired pins, the two halves of the wireless
// sensors and the emergency texts, which sit in a frame that reaches down to the pointer lines.
constexpr int ColumnWidth = 2640;
constexpr int ColumnLefts[] = {240, 3060, 5880, 8700};
constexpr int HeadingTop = 180;
constexpr int HeadingHeight = 300;
constexpr int FirstEntryTop = 600;
constexpr int LineHeight = 240;
constexpr int AlarmBoxHeight = 570;
constexpr int CaptionGap = 30;
constexpr int EntryGap = 150;

// Lines a caption needs at the default font: a Chinese character is about 180 twips wide, an
// ASCII character about half that.
int captionTwips(const QString &caption)
{
    int twips = 0;
    for (QChar c : caption)
        twips += c.unicode() < 0x80 ? 90 : 180;
    return twips;
}

int captionLines(const QString &caption, int width)
{
    return qMax(1, (captionTwips(caption) + width - 1) / width);
}

Control edge(int number, Twips geometry, const QString &colour, int width)
{
    return line(QStringLiteral("Line%1").arg(number), geometry, colour, width);
}

// One column of alarm texts, top to bottom: each caption above its multi-line box. Returns the
// bottom of the last box.
int addColumn(ControlList &rows, const AlarmText (&texts)[5], int left)
{
    int top = FirstEntryTop;
    int bottom = top;
    for (const AlarmText &entry : texts) {
        const QString caption = QString::fromUtf16(entry.caption);
        const int captionHeight = captionLines(caption, ColumnWidth) * LineHeight;
        const QString captionLabel = QString::fromUtf16(entry.label);
        rows.push_back(label(captionLabel, caption, {left, top, ColumnWidth, captionHeight}));
        const int boxTop = top + captionHeight + CaptionGap;
        rows.push_back(alarmBox(entry.text, {left, boxTop, ColumnWidth, AlarmBoxHeight}, entry.defaultText, entry.frame, entry.record, captionLabel));
        bottom = boxTop + AlarmBoxHeight;
        top = bottom + EntryGap;
    }
    return bottom;
}

ControlList controls()
{
    ControlList rows = {
        heading(QStringLiteral("Label10"), TABLE_TEXT("有线报警防区设置"), {ColumnLefts[0], HeadingTop, ColumnWidth, HeadingHeight}),
        heading(QStringLiteral("Label17"), TABLE_TEXT("无线报警防区设置"),
                {ColumnLefts[1], HeadingTop, ColumnLefts[2] + ColumnWidth - ColumnLefts[1], HeadingHeight}),
        heading(QStringLiteral("Label20"), TABLE_TEXT("防抢紧急求救按钮设置"), {ColumnLefts[3], HeadingTop, ColumnWidth, HeadingHeight}),
    };
    const int wiredBottom = addColumn(rows, wiredTexts, ColumnLefts[0]);
    addColumn(rows, wirelessTexts[0], ColumnLefts[1]);
    const int smokeBottom = addColumn(rows, wirelessTexts[1], ColumnLefts[2]);

    // The pins 18 and 19 have no boxes of their own: their label points at the smoke text and at
    // the emergency frame.
    // On one line, reaching into the gap before the next column: wrapped, its last character
    // would stand alone on the second.
    const QString pointerCaption = TABLE_TEXT("18管脚、19管脚有线短信报警内容");
    const int pointerWidth = std::min(captionTwips(pointerCaption) + 120, ColumnLefts[1] - ColumnLefts[0] - 30);
    const Twips pointer{ColumnLefts[0], wiredBottom + 240, pointerWidth, captionLines(pointerCaption, pointerWidth) * LineHeight};
    rows.push_back(label(QStringLiteral("Label22"), pointerCaption, pointer).colours(Colour::Purple));

    // The emergency frame runs from below its heading down past the smoke text's box, so that a
    // straight line from Label22 reaches it without crossing a box.
    const int frameLeft = ColumnLefts[3] - 120;
    const int frameRight = ColumnLefts[3] + ColumnWidth + 120;
    const int frameTop = HeadingTop + HeadingHeight + 60;
    const int frameBottom = smokeBottom + 180;
    int lineNumber = 1;
    for (const Twips &side : {Twips{frameLeft, frameTop, frameRight - frameLeft, 0}, Twips{frameLeft, frameBottom, frameRight - frameLeft, 0},
                              Twips{frameLeft, frameTop, 0, frameBottom - frameTop}, Twips{frameRight, frameTop, 0, frameBottom - frameTop}})
        rows.push_back(edge(lineNumber++, side, Colour::Blue, 2));

    // Each pointer line ends on its target's edge: the middle of the smoke box's bottom, and the
    // frame's left edge just above its corner.
    const int pointerRight = pointer.left + pointer.width;
    const int smokeBoxCentre = ColumnLefts[2] + ColumnWidth / 2;
    const int smokeLineTop = pointer.top + 180;
    const int frameLineTop = pointer.top + 360;
    rows.push_back(edge(lineNumber++, {pointerRight, smokeLineTop, smokeBoxCentre - pointerRight, smokeBottom - smokeLineTop}, Colour::Purple, 3));
    rows.push_back(edge(lineNumber++, {pointerRight, frameLineTop, frameLeft - pointerRight, frameBottom - 60 - frameLineTop}, Colour::Purple, 3));

    // The emergency texts, spread evenly over the frame.
    const QString emergencyCaption = TABLE_TEXT("按下19管脚有线紧急按钮或11号无线紧急按钮，可以发送以下两组求救短信给特定的两个手机号码：");
    const int emergencyCaptionHeight = captionLines(emergencyCaption, ColumnWidth) * LineHeight;
    constexpr int EmergencyBoxHeight = 810;
    constexpr int NumberHeight = 315;
    constexpr int SendToWidth = 720;
    const int contentHeight = emergencyCaptionHeight + 2 * EmergencyBoxHeight + 2 * NumberHeight;
    const int gap = (frameBottom - frameTop - contentHeight) / 6;
    const int left = ColumnLefts[3];
    int top = frameTop + gap;
    const QString emergencyLabel = QStringLiteral("Label16");
    rows.push_back(label(emergencyLabel, emergencyCaption, {left, top, ColumnWidth, emergencyCaptionHeight}));
    top += emergencyCaptionHeight + gap;
    for (const Emergency &emergency : emergencies) {
        rows.push_back(alarmBox(emergency.text, {left, top, ColumnWidth, EmergencyBoxHeight}, emergency.defaultText, 2, emergency.record,
                                emergencyLabel));
        top += EmergencyBoxHeight + gap;
        rows.push_back(label(QString::fromUtf16(emergency.label), TABLE_TEXT("发送到"), {left, top + 45, SendToWidth, LineHeight}));
        rows.push_back(textBox(textName(emergency.number), {left + SendToWidth, top, ColumnWidth - SendToWidth, NumberHeight})
                           .storedAs(QStringLiteral("Tttt%1").arg(emergency.number))
                           .labelled(TABLE_TEXT("第%1组求救短信的接收手机号").arg(emergency.number - 45))
                           .phone(recordOffset(emergency.record) + RecordNumberOffset, 2));
        top += NumberHeight + gap;
    }

    // Below the pointer lines: the help box, and the write button at the lower right.
    constexpr int BottomRowTop = 7560;
    rows.push_back(label(QStringLiteral("Label5"), TABLE_TEXT("帮助："), {ColumnLefts[1], BottomRowTop, 720, 300}).colours(Colour::Red, Colour::Yellow));
    rows.push_back(label(QStringLiteral("Label15"), TABLE_TEXT("每条报警短信内容，不能超过20个汉字或字符。"), {ColumnLefts[1] + 720, BottomRowTop, 4320, 300})
                       .colours(Colour::Red, Colour::Yellow));
    rows.push_back(button(QStringLiteral("Command1"), TABLE_TEXT("立即写入本页设置"), {9705, BottomRowTop + 60, 1635, 510}).withRole(ButtonRole::WritePage));
    return rows;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("8");
    page.title = TABLE_TEXT("报警设置 2 ");
    page.displayName = TABLE_TEXT("第8页 报警设置 2");
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第8页");
    page.writeButton = QStringLiteral("Command1");
    // The progress window appears after the first reply and runs only after the last. Records that
    // carry no number keep its eight bytes 0xFF, as an empty number packs.
    const std::uint8_t codes[] = {CommandCode::Alarm2First, CommandCode::Alarm2Second, CommandCode::Alarm2Third, CommandCode::Alarm2Fourth};
    const ProgressAfterReply progress[] = {ProgressAfterReply::ShowOnly, ProgressAfterReply::None, ProgressAfterReply::None,
                                           ProgressAfterReply::ShowAndStart};
    for (int i = 0; i < 4; ++i) {
        FrameSpec frame{codes[i], FrameLength::Alarm2, {}};
        frame.progress = progress[i];
        page.frames.push_back(frame);
    }
    page.pollInterval = std::chrono::milliseconds(12);
    page.view.container = QStringLiteral("Form2");
    // Placed 105 twips right of and 800 below the main window's top-left corner.
    page.view.geometry = {105, 800, 11640, 8295};
    derivePage(page, controls());
    return page;
}

} // namespace

const PageSpec &alarm2Page()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
