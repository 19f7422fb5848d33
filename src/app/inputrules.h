#pragma once

#include <functional>

class QString;

namespace gsmalarm {

struct PageSpec;
class PageWidget;

// What each text box of a page accepts, from the fields its frames fill: phone fields take at most
// 16 characters, phone and seconds fields take full-width digits as digits, seconds fields take
// whole numbers 1-65535 and say so, fixed-size texts stop at their size and report, while typed,
// how many characters are left (through hint).
void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint);

// Full-width digits (as a Chinese input method types them) as ASCII digits.
QString withAsciiDigits(const QString &text);

} // namespace gsmalarm
