// Page 4 "振铃遥控设置": who may toggle relay 8 by a ring that is hung up early, six numbers for that
// filter, the device's ring tone and the caller number on the serial port. One 59-byte frame, code 0x34.
// Relays 1 to 7 have their own window, opened from this page.
#include "pages/pages.h"
#include "text/text.h"

namespace gsmalarm {

namespace {

// The box for m is textName(32 + m) and its slot starts at byte 8 * m, so m = 3 gives textName(35)
// at byte 24. Numbers 1 to 6 start at bytes 8, 16, 24, 32, 40 and 48, which leaves byte 56 for the
// filter choice. An m of 7 would land on that byte, so the layout has no room for a seventh
// number. The boxes are tied to Option8, the choice that admits listed callers only.
Control number(int m, Twips geometry)
{
    return textBox(textName(32 + m), geometry)
        .stored().labelled(TABLE_TEXT("振铃遥控号码%1").arg(m)).phone(8 * m)
        .usedOnlyWith({QStringLiteral("Option8")});
}

// Sets the page's names, frame and view first, then passes the page together with its controls to
// derivePage as the last step.
PageSpec build()
{
    PageSpec page;
    page.id = QStringLiteral("4");
    page.title = TABLE_TEXT("振铃遥控设置");
    page.displayName = TABLE_TEXT("第4页 振铃遥控设置");
    // Copied from displayName, so it must stay below that assignment or it would be empty.
    // Rewording the display name changes this section name too.
    page.profileSection = page.displayName;
    page.traceName = QStringLiteral("第4页");
    // Must match the name of the button that carries ButtonRole::WritePage in the control list
    // below.
    page.writeButton = QStringLiteral("Command10");
    // The controls below claim bytes 8 to 58: the six numbers from 8, the filter at 56, the ring
    // tone at 57 and the caller number output at 58, which is the last byte of the frame. None of
    // them claims bytes 0 to 7.
    page.frames = {FrameSpec{CommandCode::RingRelay8, FrameLength::RingRelay8, {}}};

    // The adjacent literals join into one string and reach the macro as a single argument, so no
    // comma may stand between the pieces. The runs of blanks are part of the displayed text.
    const QString filterHelp =
        TABLE_TEXT("第八路继电器可以用来电振铃进行遥控。具体操作：先用另一部电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，"
        "就能使第八路继电器的状态改变一次。（原来打开的，将关闭；原来关闭的，将打开。） "
        "如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，第八路继电器状态保持不变。"
        "                                        "
        "振铃遥控的优点是，通话双方无须消耗话费，就能达到遥控的目的。适用于遥控经常打开、关闭的电器或设备。"
        "例如：本机作为汽车、居室防盗报警器时，可以利用随身携带的手机向GSM报警器拨号，"
        "通过振铃遥控来遥控“进入报警状态”和“解除报警状态”。这样就不必要在用户的钥匙上，再挂一个遥控发射机了。"
        "                                   "
        "左边的三个单选框是用来过滤其它非法的电话，以防振铃遥控被非法来电控制。它能大大增加系统的保密性和安全性。"
        "例如：用振铃遥控来开启或关闭电磁门锁，只要在左边的第三个单选框中输入你的手机号，"
        "就能达到只有你的手机才能开门锁，其它非法电话将无法开门锁。"
        "         "
        "如果选择左边的第一个单选框，将禁止一切来电的振铃遥控。 如果选择左边的第二个单选框，将允许一切来电的振铃遥控。 "
        "如果选择左边的第三个单选框，只允许下面1-6个电话才能振铃遥控。");
    const QString otherRelaysHelp =
        TABLE_TEXT("需要设置1-7路继电器的振铃遥控功能，请点击左边“设置其它继电器的振铃遥控”按钮，点击后将出现一个新界面。"
                       "第1-7路继电器的振铃遥控方式，与第8路继电器完全不同。第8路继电器的振铃遥控采用翻转型，每一次遥控需记住上一次的遥控状态。"
                       "而1-7路继电器的振铃遥控，采用两个不同的来电显示号码，分别控制继电器的开、关。"
                       "也就是说，你只要用两部不同的电话拨打，其中一个电话只能打开继电器；另一个电话只能关闭继电器，"
                       "你只要选择不同的电话拨打，就能控制某路继电器的开关。");
    const QString callerOutputHelp =
        TABLE_TEXT("选中此项，当有来电时将从串口以9600BIT/S，8，N，1输出来电显示号码。"
                       "用这个功能，用户可以通过串口外接单片机，扩展更多路的振铃遥控，也可实现门禁开锁身份记录系统。"
                       "（我们的振铃遥控，就是通过模块内部先监测到来电显示号码，再监测出现号码到出现挂机信号G之间的时间，"
                       "来决定是否执行遥控。一般超过5秒放弃振铃遥控。）");
    // Shown beside Check1. It warns that on Z modules silencing the ring tone cannot be undone, so
    // the warning has to stay next to that box.
    const QString ringToneHelp =
        TABLE_TEXT("GSM报警器收到短信和电话后，都将发出振铃音。如果你不希望发出振铃音，请选中左下角的“关闭本机的振铃声响”，"
        "将把振铃音关掉。"
        "       "
        "（注意！Z型模块一旦关闭本机的振铃声响，将无法再恢复。其它型号模快可以反复关闭打开。）");

    page.view.container = QStringLiteral("Frame4");
    // The three dividing lines below start at 0 and are 11700 wide, the same as this width; change
    // them together.
    page.view.geometry = {60, 360, 11700, 8280};
    // Numbers run row by row: left then right box. Three lines across the page divide it into the
    // filter, the button for relays 1 to 7, the caller number output and the ring tone.
    const QString filter = QStringLiteral("ring");
    // Option6, Option7 and Option8 share one group and one byte, 56, and differ only in the value
    // they give it: 0x00, 0xFF or 0x80. Option7 starts out chosen, so an untouched page stands for
    // 0xFF, where every caller may toggle relay 8.
    derivePage(page, {
        picture(QStringLiteral("Image4"), {180, 120, 480, 480}),
        option(QStringLiteral("Option6"), TABLE_TEXT("禁止第八路继电器振铃遥控； 允许Y型模块用以下6个电话和12个报警号码振铃拍照。"),
               {810, 840, 3915, 435})
            .stored().inGroup(filter).choice(56, 0x00),
        option(QStringLiteral("Option7"), TABLE_TEXT("所有电话打进，都能对第八路继电器振铃遥控；禁止Y型模块振铃拍照。"),
               {810, 1440, 4125, 435})
            .stored().chosen().inGroup(filter).choice(56, 0xFF),
        option(QStringLiteral("Option8"), TABLE_TEXT("只有以下6个电话和12个报警号码打进，才能对第八路继电器振铃遥控；禁止Y型模块振铃拍照。"),
               {810, 2025, 4605, 420})
            .stored().inGroup(filter).choice(56, 0x80),
        number(1, {1035, 2565, 1335, 285}),
        number(2, {2610, 2565, 1335, 285}),
        number(3, {1035, 2970, 1335, 285}),
        number(4, {2610, 2970, 1335, 285}),
        number(5, {1035, 3375, 1335, 285}),
        number(6, {2610, 3375, 1335, 285}),
        label(QStringLiteral("Label92"), TABLE_TEXT("注意！手机号码前不能加“0”。"), {4140, 2880, 1500, 450}).colours(Colour::Red),
        label(QStringLiteral("Label45"), filterHelp, {5700, 450, 5700, 3105}).colours(Colour::Red, Colour::LightCyan),
        button(QStringLiteral("Command4"), TABLE_TEXT("设置其它继电器的振铃遥控"), {1845, 4500, 2355, 645}).withRole(ButtonRole::RingWindow),
        label(QStringLiteral("Label101"), otherRelaysHelp, {5760, 4095, 5775, 1365}).colours(Colour::Red, Colour::Yellow),
        checkBox(QStringLiteral("Check4"), TABLE_TEXT("当有来电时，先从串口以ASCII码的格式输出来电显示号码。最后挂机时输出G；摘机时输出K。"),
                 {1035, 5985, 4110, 465})
            .stored().labelled(TABLE_TEXT("串口输出来电显示号码")).at(58, Encoding::CheckFlag),
        label(QStringLiteral("Label46"), callerOutputHelp, {5760, 5760, 5775, 960}).colours(Colour::Black, Colour::Green),
        // 0xFF is a ring tone that sounds, so ticking "silence" sends 0x00.
        checkBox(QStringLiteral("Check1"), TABLE_TEXT("关闭本机的振铃声响。"), {1080, 7260, 2115, 330})
            .stored().labelled(TABLE_TEXT("关闭本机的振铃声响")).at(57, Encoding::InvertedCheckFlag),
        label(QStringLiteral("Label82"), ringToneHelp, {3300, 6960, 3945, 1005}).colours(Colour::Red, Colour::LightGreen),
        button(QStringLiteral("Command10"), TABLE_TEXT("立即写入本页设置"), {9765, 7335, 1635, 465}).withRole(ButtonRole::WritePage),
        line(QStringLiteral("Line1"), {0, 3960, 11700, 0}, Colour::Blue, 3),
        line(QStringLiteral("Line2"), {0, 5625, 11700, 0}, Colour::Blue, 3),
        line(QStringLiteral("Line3"), {0, 6840, 11700, 0}, Colour::Blue, 3),
    });
    return page;
}

} // namespace

const PageSpec &ringRelay8Page()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Later calls return the same object, and C++ guarantees a single initialisation
    // even when threads race here.
    static const PageSpec page = build();
    return page;
}

} // namespace gsmalarm
