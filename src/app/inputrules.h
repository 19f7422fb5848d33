#pragma once

#include "store/values.h"

#include <QStringList>

#include <functional>

namespace gsmalarm {

struct PageSpec;
class PageWidget;

// What each text box of a page accepts, from the fields its frames fill: every box takes no more
// characters than its frames carry (textCapacity: 16 for a phone, 8 for a 16-byte text, a line
// break in a multi-line box counting two) and reports, while typed, how many are left (through
// hint); phone, seconds and number boxes take full-width digits as digits. Seconds and number boxes
// keep the page's input rule (checkInput) without dropping a keystroke: a text that breaks it is
// marked, its tooltip and the hint say why, and the write refuses it. The widget keeps each box's
// limit for values it is given.
void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint);

// The text boxes whose value in values is longer than the box takes, in the order a PageWidget
// of the page with these settings names them when given values (PageWidget::setValues), without
// building the page: the limits are the ones applyInputRules gives.
QStringList textsLongerThanTheirBoxes(const PageSpec &page, const SettingList &settings, const ValueSet &values);

// Full-width digits (as a Chinese input method types them) as ASCII digits.
QString withAsciiDigits(const QString &text);

} // namespace gsmalarm
