#pragma once

#include "pages/view.h"
#include "store/settingsstore.h"
#include "store/values.h"

#include <QStringList>

#include <functional>

namespace gsmalarm {

struct PageSpec;
class PageWidget;

// What each text box of a page accepts, from the fields its frames fill: every box takes no more
// characters than its frames carry (textCapacity: 16 for a phone, 8 for a 16-byte text, a line
// break in a multi-line box counting two) and reports, while typed, how many are left (through
// hint); phone, seconds and number boxes take full-width digits as digits. Phone, seconds and number
// boxes keep the page's input rule (checkInput, with the page's options: a seconds box that switch
// output leaves unsent is not looked at) without dropping a keystroke: a text that breaks it is
// marked, its tooltip and the hint say why, and the write refuses it in the same words. The widget
// keeps each box's limit for values it is given.
void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint);

// A page's text boxes that its frames fill, in the page's order, with the most each takes
// (textCapacity; a line break in a multi-line box counts two): the limits applyInputRules gives.
struct TextBoxLimit
{
    const ViewItem *item = nullptr; // in the page's view
    QString control;
    bool multiLine = false;
    int characters = 0;
};
std::vector<TextBoxLimit> textBoxLimits(const PageSpec &page);

// What a load for the window keeps of each text box's stored value: enough to show what the box
// shows and to tell that a longer value is cut (textsLongerThanTheirBoxes names the same ones),
// and not the rest of a 64 KB file.
SettingsStore::TextLimits shownTextLimits(const PageSpec &page);
// A page's values as the window shows them: loadPageValues with shownTextLimits.
SettingsStore::Loaded<ValueSet> loadShownValues(SettingsStore &store, const PageSpec &page);

// The text boxes whose value in values is longer than the box takes, in the order a PageWidget
// of the page with these settings names them when given values (PageWidget::setValues), without
// building the page: the limits are the ones applyInputRules gives.
QStringList textsLongerThanTheirBoxes(const PageSpec &page, const SettingList &settings, const ValueSet &values);

// Full-width digits (as a Chinese input method types them) as ASCII digits.
QString withAsciiDigits(const QString &text);

} // namespace gsmalarm
