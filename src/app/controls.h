#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace gsmalarm {

// Pixels from twips: the page tables are laid out at 15 twips to a pixel.
int twipsToPixels(int twips);

// Caption text as the pages were laid out for it: wrapped at word boundaries (anywhere in a
// run of Chinese), one line every pixel-size of the font, spaces half a Chinese character wide.
// Returns the rectangle the text takes; draws only when painter is given. lines, when given, gets
// each line's own rectangle (where its glyphs are), for a check that nothing is drawn over it.
QRect layoutCaption(QPainter *painter, const QRect &area, const QString &text, const QFont &font, Qt::Alignment alignment,
                    QList<QRect> *lines = nullptr);
int captionLinePitch(const QFont &font);

// The height a label, option button or check box needs to show its whole caption at its width;
// 0 for any other widget.
int captionHeightNeeded(const QWidget *widget);

// A label that wraps its caption that way, so a page's help text fits the box it was made for.
class CaptionLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The pages' option buttons, check boxes and buttons carry captions of several lines that wrap
// inside their fixed boxes; Qt's own buttons draw a single line. These draw the caption wrapped,
// and the whole box answers a click.
class WrappingRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

class WrappingPushButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A straight line between two corners of its box, for the boxes drawn on page 6 and elsewhere.
class LineWidget : public QWidget
{
    Q_OBJECT
public:
    LineWidget(QPoint from, QPoint to, int width, const QColor &colour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_from;
    QPoint m_to;
    int m_width;
    QColor m_colour;
};

// A warning beside parent that holds nothing up: not modal, gone when closed. name is its object name
// (the tests find it by it).
QMessageBox *showNotice(QWidget *parent, const QString &name, const QString &title, const QString &text);

} // namespace gsmalarm
