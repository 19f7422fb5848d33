#pragma once

// How the window looks and moves about: the interface font, the result line's text, the tab
// strip's spacing, the keyboard's tab order across panels built late.
#include <QProxyStyle>
#include <QString>

class QLabel;
class QWidget;

namespace gsmalarm {

// The interface font (a Simplified Chinese one at the old toolkit's 9 points), the icon and Qt's own
// texts in the language in use.
void setUpApplication();

// A result as the result line shows it: on the lines its height holds, the last of them cut short
// when the text goes on. Lines break after a comma, an enumeration comma, a colon or a blank, never
// inside "第7页成功"; only a piece wider than the line is broken where it must.
QString fittedText(const QLabel *label, const QString &text);

// The last widget of window's tab order that takes focus by the keyboard.
QWidget *lastFocusableWidget(QWidget *window);

// Moves widget and what it holds that takes focus (built last, so at the end of the tab order)
// to follow after in the tab order (kept at the end without it). Returns the last of them, or
// after when none takes focus.
QWidget *placeInFocusChain(QWidget *widget, QWidget *after);

// The ten tab headers fit the strip's width only with less room around each caption than the
// styles give by default.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
};

} // namespace gsmalarm
