/*
 * Builds the help window for the SMS remote control settings: a read-only text box with a close
 * button below it, placed by fixed coordinates. The constructor sets up everything, and the window
 * deletes itself when closed, so it must be created with new and not used after closing.
 */
#include "app/helpwindow.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/controls.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace gsmalarm {

// One string joined from adjacent literals: a line break ends a paragraph and an empty line parts
// the sections. The 18 commands it speaks of are two for all relays together and two for each of
// the eight, 2 + 2 x 8.
QString HelpWindow::helpText()
{
    return Text::tr(
        "（1）短信遥控指令\n"
        "本页左边的18条短信指令用来打开和关闭GSM报警器的8路继电器：1-8路全开、1-8路全关，以及每一路继电器的打开和关闭。"
        "出厂时的指令为“打开第X路”和“关闭第X路”的形式（第八路为“解防”和“设防”，X为继电器的路数）。"
        "用户可以把任何一条指令改成自己喜欢的短语，中文、英文字母或数字都可以，但18条指令必须互不相同；"
        "英文字母区分大小写，“ABC”和“abc”是两条不同的指令。\n"
        "一条短信最多70个汉字，一条短信里可以同时写入几条指令；GSM报警器在收到的短信中任何位置找到指令，都会执行。\n"
        "例如：发送“打开第一路”，第一路继电器打开；发送“打开第一路关闭第二路”，第一路继电器打开，同时第二路继电器关闭；"
        "发送“请帮我打开第三路，谢谢”，第三路继电器也会打开。\n"
        "\n"
        "（2）本页右上角的固定指令（不能修改）\n"
        "状态查询：发送“状态查询”，GSM报警器回复一条短信，报告8路继电器现在的开关状态。\n"
        "遥控结果查询：在任何一条遥控指令后面加上问号“？”，例如“打开第一路？”，GSM报警器执行指令后回复短信，告诉你遥控的结果。\n"
        "请求监听：发送“用XXXXXXXXXXX监听”（XXXXXXXXXXX为电话号码，例如“用13912345678监听”），"
        "GSM报警器将拨打这个号码，接通后可以监听现场的声音。\n"
        "发送“把数据送给本机”，GSM报警器把串口最新收到的数据，用短信发回给你的手机。\n"
        "\n"
        "（3）短信指令号码过滤器（本页右下角）\n"
        "选择“所有手机号码或网络号码发来，都有效”时，任何号码发来的短信指令都会执行；"
        "选择“只有以下1-6个手机和12个报警号码发送来，才有效”时，只有下面填写的1-6个号码和“报警设置 1”页中的12个报警号码发来的短信指令才会执行，"
        "其它号码发来的短信一律不理睬。手机号码前不能加“0”。\n"
        "\n"
        "本页的所有设置，必须按“立即写入本页设置”按钮，才能写入GSM报警器；写入后，即使GSM报警器断电，设置也不会丢失。");
}

// Qt::Window makes it a window of its own even with a parent, which still deletes it along with
// itself.
HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(Text::tr("短信遥控设置帮助"));
    setWindowIcon(applicationIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    // The text box is narrowed to stay inside the window with a margin on both sides.
    const int width = twipsToPixels(10125);
    const int height = twipsToPixels(7515);
    // No layout manages the children, so the size is fixed to keep their coordinates right.
    setFixedSize(width, height);

    auto *text = new QPlainTextEdit(helpText(), this);
    text->setObjectName(QStringLiteral("Text1"));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int margin = twipsToPixels(120);
    // In twips the text ends at 120 + 6630 = 6750, which leaves 180 above the button at 6930.
    text->setGeometry(margin, margin, width - 2 * margin, twipsToPixels(6630));

    auto *close = new QPushButton(Text::tr("关闭帮助"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setAutoDefault(false);
    close->setGeometry(twipsToPixels(4365), twipsToPixels(6930), twipsToPixels(1275), twipsToPixels(510));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace gsmalarm
