/*
 * Lays a result label, a hint label and an about button side by side at the bottom of a window and
 * fills the labels on request. The widgets are children of the window, as is this object, so all
 * of them go with it. Both labels show shortened text and keep the whole in their tooltips.
 */
#include "app/resultline.h"
#include "text/text.h"

#include "app/appearance.h"
#include "app/controls.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace gsmalarm {

namespace {

const QColor ResultGood(0x00, 0x80, 0x00);
const QColor ResultBad(0xd0, 0x00, 0x00);

} // namespace

ResultLine::ResultLine(QWidget *window, int left) : QObject(window), m_window(window), m_result(new QLabel(window)), m_hint(new QLabel(window))
{
    m_result->setObjectName(QStringLiteral("result"));
    // Positions are worked out once, so the window must have its final width by now. With a width
    // of 800 and left 0, the result spans x 4 to 485, the hint 489 to 734 and the button 740 to
    // 793.
    const int hintWidth = 250;
    m_result->setGeometry(left + 4, twipsToPixels(8655) + 2, window->width() - left - 8 - 60 - hintWidth, Height - 4);
    m_result->setWordWrap(true);
    // A message holding angle brackets is shown as written, not taken as markup.
    m_result->setTextFormat(Qt::PlainText);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // What the text box being typed in still takes, at the right.
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(m_result->geometry().right() + 4, m_result->y(), hintWidth - 4, m_result->height());
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setStyleSheet(QStringLiteral("color: #505050"));
    auto *about = new QPushButton(Text::tr("关于"), window);
    about->setObjectName(QStringLiteral("about"));
    about->setGeometry(window->width() - 60, twipsToPixels(8655) + 3, 54, Height - 6);
    connect(about, &QPushButton::clicked, this, &ResultLine::showAbout);
}

void ResultLine::showResult(const QString &text, bool ok, const QStringList &details, QLabel *alsoOn)
{
    // The whole line, and the batch's page by page, for the pointer.
    const QString tooltip = details.isEmpty() ? text : text + QLatin1Char('\n') + details.join(QLatin1Char('\n'));
    for (QLabel *line : {m_result, alsoOn}) {
        if (!line)
            continue;
        // Fitted for each label separately, since the two can differ in size and font.
        line->setText(fittedText(line, text));
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, ok ? ResultGood : ResultBad);
        line->setPalette(palette);
        line->setToolTip(tooltip);
    }
}

void ResultLine::showHint(const QString &text)
{
    m_hint->setToolTip(text);
    // Measured with the label's own font and inner width; a text that fits is left unchanged.
    m_hint->setText(m_hint->fontMetrics().elidedText(text, Qt::ElideLeft, m_hint->contentsRect().width()));
}

void ResultLine::showAbout()
{
    // The version set on the application wins; the built-in one is used when that is empty.
    QMessageBox::about(m_window, Text::tr("关于"),
                       Text::tr("GSM短信报警器设置软件 V5.3\n\n程序版本 %1\n\n"
                                      "设置GSM报警器：查询型号和IMEI号，写入第1-9页设置，批量写入第2-7页，生产线写入。")
                           .arg(QApplication::applicationVersion().isEmpty() ? QStringLiteral(GSMALARM_VERSION)
                                                                              : QApplication::applicationVersion()));
}

} // namespace gsmalarm
