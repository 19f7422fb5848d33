/*
 * Wraps captions inside fixed boxes and paints the controls that carry them. layoutCaption() is
 * where text is broken into lines: the label and the three kinds of button paint through it, and
 * captionHeightNeeded() calls it without a painter to measure, so the measured height follows the
 * same line breaks as the painted text. That holds only while both give it the same width. The
 * twips conversion, the drawn line and the notice box stand apart from this.
 */
#include "app/controls.h"

#include "print/symbolfont.h"

#include <QFontInfo>
#include <QMessageBox>
#include <QPainterPath>
#include <QRawFont>
#include <QPainter>
#include <QTextLayout>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace gsmalarm {

int twipsToPixels(int twips)
{
    // Rounds to the nearest pixel, halves away from zero: 1000 twips are 66.67 and give 67.
    return int(std::lround(twips / 15.0));
}

int captionLinePitch(const QFont &font)
{
    // QFontInfo tells the size of the face really found, which may not be the one asked for. The
    // metrics' height steps in only when no positive pixel size is known.
    const int pixels = QFontInfo(font).pixelSize();
    return pixels > 0 ? pixels : QFontMetrics(font).height();
}

// Rewrites the text so that it breaks where wanted, lets QTextLayout break it into lines at the
// area's width, then aligns and draws them one by one. Without a vertical flag the text starts at
// the top, without a horizontal one at the left. Nothing is clipped: the returned rectangle can be
// taller than the area.
QRect layoutCaption(QPainter *painter, const QRect &area, const QString &text, const QFont &font, Qt::Alignment alignment,
                    QList<QRect> *lines)
{
    QFont face = font;
    const QFontMetricsF plain(face);
    const qreal halfWidth = captionLinePitch(face) / 2.0;
    const qreal space = plain.horizontalAdvance(QLatin1Char(' '));
    // Spaces are only ever widened: at a pitch of 12 a space of 3 pixels gets 3 more to make 6,
    // while one of 7 is left alone.
    if (space < halfWidth)
        face.setWordSpacing(halfWidth - space);
    const QFontMetricsF metrics(face);
    const int pitch = captionLinePitch(face);

    // Chinese quotation marks would glue their neighbours into one unbreakable run; the layout
    // the pages were made for breaks there like between any two Chinese characters.
    // Some Chinese faces map the degree Celsius sign to an empty glyph; the window's font has a face
    // for it before them (withDrawnSymbols). Without that face it is drawn as the degree sign and a C.
    const bool celsius = text.contains(QChar(0x2103)) && !drawsCharacter(face, QChar(0x2103));
    QString content;
    content.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\u2103' && celsius) {
            content += QStringLiteral("\u00B0C");
        } else if (c == u'\n') {
            // QTextLayout does not start a new line at a newline character, but does at a line
            // separator.
            content += QChar::LineSeparator;
        } else if (c == u'\u201C' || c == u'\u2018') {
            // A zero-width space allows a break at its place without showing: before an opening
            // mark here, after a closing one below, so the marks stay with the words they enclose.
            content += QChar(0x200B);
            content += c;
        } else if (c == u'\u201D' || c == u'\u2019') {
            content += c;
            content += QChar(0x200B);
        } else {
            content += c;
        }
    }
    QTextLayout layout(content, face);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A tab stop every eight half characters, which is 48 pixels at a pitch of 12.
    option.setTabStopDistance(halfWidth * 8);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    // Lines one pitch apart, the glyphs centred in their pitch.
    const qreal baselineOffset = (pitch - (metrics.ascent() + metrics.descent())) / 2.0 + metrics.ascent();
    qreal widest = 0;
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // A line holding a fallback face can have a larger ascent than the font's own; taking off
        // the line's ascent keeps the baselines evenly spaced. With pitch 12, ascent 11 and
        // descent 3 the offset is 10, so a first line of ascent 13 is put at -3 and its baseline
        // still falls on 10.
        line.setPosition(QPointF(0, count * pitch + baselineOffset - line.ascent()));
        widest = qMax(widest, line.naturalTextWidth());
        ++count;
    }
    layout.endLayout();

    const int height = count * pitch;
    int top = area.top();
    // Text too tall for the area starts at its top and runs over at the bottom: in 30 pixels, two
    // lines of 12 move down by 3, three lines do not move.
    if (alignment & Qt::AlignVCenter)
        top += qMax(0, (area.height() - height) / 2);
    else if (alignment & Qt::AlignBottom)
        top += qMax(0, area.height() - height);
    QRect used(area.left(), top, int(std::ceil(widest)), height);
    for (int index = 0; index < layout.lineCount(); ++index) {
        QTextLine line = layout.lineAt(index);
        qreal left = 0;
        if (alignment & Qt::AlignHCenter)
            left = (area.width() - line.naturalTextWidth()) / 2.0;
        else if (alignment & Qt::AlignRight)
            left = area.width() - line.naturalTextWidth();
        // The line adds its own position, set above, to this point; adding index * pitch here as
        // well would count it twice.
        if (painter)
            line.draw(painter, QPointF(area.left() + left, top));
        if (lines)
            lines->append(QRect(area.left() + int(left), top + index * pitch, int(std::ceil(line.naturalTextWidth())), pitch));
    }
    if (alignment & Qt::AlignHCenter)
        used.moveLeft(area.left() + (area.width() - used.width()) / 2);
    return used;
}

namespace {

// Where the caption starts, counted from the button's left edge. paintIndicatorButton() works out
// the same sum for painting, so a change to one must be made in the other, or the measured width
// no longer fits the painted one.
int indicatorTextOffset(const QAbstractButton *button, QStyle::PixelMetric widthMetric, QStyle::PixelMetric spacingMetric)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->pixelMetric(widthMetric, &option, button) + button->style()->pixelMetric(spacingMetric, &option, button) + 1;
}

} // namespace

int captionHeightNeeded(const QWidget *widget)
{
    QRect area = widget->rect();
    QString text;
    if (auto *label = qobject_cast<const CaptionLabel *>(widget)) {
        area = label->contentsRect();
        text = label->text();
    } else if (auto *radio = qobject_cast<const WrappingRadioButton *>(widget)) {
        area.setLeft(indicatorTextOffset(radio, QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing));
        text = radio->text();
    } else if (auto *check = qobject_cast<const WrappingCheckBox *>(widget)) {
        area.setLeft(indicatorTextOffset(check, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing));
        text = check->text();
    } else {
        return 0;
    }
    if (text.isEmpty())
        return 0;
    // The difference at the end gives back the height a label's margins take: a label 40 high with
    // 36 inside needs 4 more than its text. For the buttons it is 0.
    return layoutCaption(nullptr, area, text, widget->font(), Qt::AlignLeft | Qt::AlignTop).height() + (widget->height() - area.height());
}

// QLabel's own painting is not called, so only plain text appears: markup shows as typed, and a
// frame or pixmap set on the label is not drawn.
void CaptionLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layoutCaption(&painter, contentsRect(), text(), font(), alignment());
}

namespace {

// Indicator at the left, vertically centred as the old toolkit drew it; the caption wrapped to
// its right, centred when it fits and from the top when it does not.
void paintIndicatorButton(QAbstractButton *button, QStyleOptionButton option, QStyle::PrimitiveElement indicator,
                          QStyle::PixelMetric widthMetric, QStyle::PixelMetric heightMetric, QStyle::PixelMetric spacingMetric)
{
    QStylePainter painter(button);
    QStyle *style = button->style();
    const int indicatorWidth = style->pixelMetric(widthMetric, &option, button);
    const int indicatorHeight = style->pixelMetric(heightMetric, &option, button);
    const int spacing = style->pixelMetric(spacingMetric, &option, button);
    const QRect box = button->rect();

    QStyleOptionButton indicatorOption = option;
    indicatorOption.rect = QRect(1, (box.height() - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    painter.drawPrimitive(indicator, indicatorOption);

    const QRect textArea = box.adjusted(indicatorWidth + spacing + 1, 0, 0, 0);
    painter.setPen(button->palette().color(QPalette::WindowText));
    const QRect used = layoutCaption(&painter, textArea, button->text(), button->font(), Qt::AlignLeft | Qt::AlignVCenter);

    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        // Text that overflows reaches beyond the button, so the focus frame is cut to the box
        // first, then widened by a pixel on either side to stand clear of the glyphs.
        focus.rect = used.intersected(box).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace

void WrappingRadioButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    // Carries over the checked, pressed and disabled states, from which the style draws the
    // indicator.
    initStyleOption(&option);
    paintIndicatorButton(this, option, QStyle::PE_IndicatorRadioButton, QStyle::PM_ExclusiveIndicatorWidth,
                         QStyle::PM_ExclusiveIndicatorHeight, QStyle::PM_RadioButtonLabelSpacing);
}

bool WrappingRadioButton::hitButton(const QPoint &pos) const
{
    // Qt's own test asks the style for a click area meant for its single-line caption, which
    // wrapped lines can lie outside of.
    return rect().contains(pos);
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintIndicatorButton(this, option, QStyle::PE_IndicatorCheckBox, QStyle::PM_IndicatorWidth,
                         QStyle::PM_IndicatorHeight, QStyle::PM_CheckBoxLabelSpacing);
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void WrappingPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Emptied before the style draws the button, or the caption would appear twice, once on a
    // single line beneath the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(QPalette::ButtonText));
    layoutCaption(&painter, rect().adjusted(4, 2, -4, -2), caption, font(), Qt::AlignCenter);
}

LineWidget::LineWidget(QPoint from, QPoint to, int width, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_width(qMax(1, width)), m_colour(colour)
{
    // The box of a slanting line covers far more than the line; clicks there go to the widgets
    // under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Widened by the line's width all round, or a level line would have a box one pixel high and
    // be cut. From (10, 20) to (110, 20) at width 2 the box starts at (8, 18), and the ends become
    // (2, 2) and (102, 2) inside it.
    const QRect bounds = QRect(from, to).normalized().adjusted(-m_width, -m_width, m_width, m_width);
    setGeometry(bounds);
    m_from = from - bounds.topLeft();
    m_to = to - bounds.topLeft();
}

void LineWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a valid colour the palette is asked at each painting, so the line follows a change
    // of palette.
    painter.setPen(QPen(m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText), m_width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(m_from, m_to);
}

// The box deletes itself when closed, so the returned pointer is good only until then; a caller
// that keeps it longer needs a QPointer.
QMessageBox *showNotice(QWidget *parent, const QString &name, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before show(), since Qt does not apply a change of modality to a window already
    // visible.
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

} // namespace gsmalarm
