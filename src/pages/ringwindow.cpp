// The window "第1-7路继电器振铃遥控设置", opened from page 4: the caller numbers that switch relays 1 to 7
// on or off by a ring. Relays 1-6 have one open and one close number, relay 7 three open and six close
// numbers. One 176-byte frame, code 0x92: Text<n> at 8 * n. Not part of the batch write.
#include "pages/pages.h"

namespace gsmalarm {

namespace {

constexpr int NumberBoxes = 21;

QString helpText()
{
    const QStringList paragraphs = {
        QStringLiteral("具体操作：用打开继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器打开。"
                       "（原来打开的，仍保持打开；原来关闭的，将打开。）"),
        QStringLiteral("如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。"
                       "用关闭继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器关闭。"
                       "（原来关闭的，仍保持关闭；原来打开的，将关闭。）"),
        QStringLiteral("如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。"),
        QStringLiteral("在本页设置中，只要在某路继电器控制来电栏中输入电话号码，此路继电器的振铃遥控功能将有效。"
                       "如果想禁止某路继电器的振铃遥控功能，只要把电话栏中的电话清空即可。"),
        QStringLiteral("如果在某路继电器的打开电话栏和关闭电话栏，输入同一个电话号码，此路继电器将变成翻转型遥控方式。"
                       "（翻转型遥控方式请参考第八路继电器的振铃遥控。）"),
        QStringLiteral("第七路继电器的振铃遥控功能最强，它可以设置多个来电打开或关闭继电器，你可以把你的手机号码写入上面的打开第七路继电器栏；"
                       "把你经常活动场所的多个电话写入下面的关闭第七路继电器栏，便于你随时遥控。"
                       "此外，第七路继电器的振铃遥控，可以同时具有翻转型和开关型两种功能于一体，"
                       "你只要在第七路继电器的打开栏和关闭栏输入同一个电话号码，以后使用中，只要这个电话拨打，就能以翻转型的方式遥控第七路；"
                       "如果又在第七路的打开栏和关闭栏写入另外两个不同号码，那么用这两个电话又能以开关型方式分别控制第七路的开、关。"
                       "最后按“立即写入本页”按钮，写入本页设置，按“退出本页”按钮，回到主界面。"),
    };
    // The runs of blanks lay the paragraphs out in the label.
    const int gaps[] = {3, 3, 5, 38, 52};
    QString text = paragraphs.first();
    for (int i = 1; i < paragraphs.size(); ++i)
        text += QString(gaps[i - 1], QLatin1Char(' ')) + paragraphs.at(i);
    return text;
}

PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("ring");
    page.title = QStringLiteral("第1-7路继电器振铃遥控设置");
    page.writeButton = QStringLiteral("Command1");
    page.clearsIdentity = false;

    // Relays 1 to 6: Text1..Text12, open then close, one row each in the left column.
    const QStringList relays = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
    QStringList labels;
    for (const QString &relay : relays) {
        labels << QStringLiteral("打开第%1路继电器的来电号码").arg(relay) << QStringLiteral("关闭第%1路继电器的来电号码").arg(relay);
    }
    // Relay 7: Text13..Text18 close (the lower row first), Text19..Text21 open. Numbered as they read.
    const QString close7 = QStringLiteral("关闭第七路继电器的来电号码");
    const QString open7 = QStringLiteral("打开第七路继电器的来电号码");
    labels << close7 + u'4' << close7 + u'5' << close7 + u'6' << close7 + u'1' << close7 + u'2' << close7 + u'3'
           << open7 + u'1' << open7 + u'2' << open7 + u'3';

    FrameSpec frame{CommandCode::RingRelays1To7, FrameLength::RingRelays1To7, {}};
    for (int n = 1; n <= NumberBoxes; ++n) {
        const QString box = QStringLiteral("Text%1").arg(n);
        const QString key = QStringLiteral("WWWW%1").arg(n);
        page.settings.push_back(keyedText(box, key, {}, labels.at(n - 1)));
        page.saveKeys << key;
        frame.fields.push_back(phoneField(8 * n, box));
    }
    page.frames = {frame};
    page.pollInterval = std::chrono::milliseconds(10);
    page.pollLimit = 100;

    // Placed 100 right of and below the main window's top-left corner.
    page.view.container = QStringLiteral("Form5");
    page.view.geometry = {100, 100, 11730, 8430};
    for (int i = 0; i < 12; ++i) {
        const int top = 360 + 540 * i;
        page.view.items.push_back({QStringLiteral("Label%1").arg(i + 1), WidgetKind::Label, labels.at(i) + u'：',
                                   {240, top + 22, 2610, 240}});
        page.view.items.push_back({QStringLiteral("Text%1").arg(i + 1), WidgetKind::TextBox, {}, {2940, top, 1575, 285}});
    }
    const int columns[] = {4800, 6480, 8160};
    page.view.items.push_back({QStringLiteral("Label13"), WidgetKind::Label, QStringLiteral("以下电话打来，都能打开第七路继电器："),
                               {4800, 300, 3420, 240}});
    for (int i = 0; i < 3; ++i)
        page.view.items.push_back({QStringLiteral("Text%1").arg(19 + i), WidgetKind::TextBox, {}, {columns[i], 600, 1575, 285}});
    page.view.items.push_back({QStringLiteral("Label14"), WidgetKind::Label, QStringLiteral("以下电话打来，都能关闭第七路继电器："),
                               {4800, 1080, 3420, 240}});
    for (int i = 0; i < 3; ++i)
        page.view.items.push_back({QStringLiteral("Text%1").arg(16 + i), WidgetKind::TextBox, {}, {columns[i], 1380, 1575, 285}});
    for (int i = 0; i < 3; ++i)
        page.view.items.push_back({QStringLiteral("Text%1").arg(13 + i), WidgetKind::TextBox, {}, {columns[i], 1770, 1575, 285}});
    const std::vector<ViewItem> items = {
        {QStringLiteral("Label15"), WidgetKind::Label, QStringLiteral("GSM报警器只有第7路和第8路能振铃遥控。"), {4800, 2250, 4200, 240},
         Colour::Red},
        {QStringLiteral("Label17"), WidgetKind::Label, helpText(), {4800, 2580, 6720, 4620}, Colour::Red, Colour::Yellow},
        withRole({QStringLiteral("Command2"), WidgetKind::Button, QStringLiteral("退出本页"), {7680, 7380, 1455, 510}}, ButtonRole::ClosePage),
        withRole({QStringLiteral("Command1"), WidgetKind::Button, QStringLiteral("立即写入本页"), {9360, 7380, 1875, 510}}, ButtonRole::WritePage),
    };
    page.view.items.insert(page.view.items.end(), items.begin(), items.end());
    return page;
}

} // namespace

const PageSpec &ringRelays1To7Window()
{
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
