/*
 * Collects what the owner's card shows: one section per page, with the captions and values that
 * are in use. storedCardValues loads the pages in card order, and cardSections turns each into
 * entries and drops pages that have none. Within a page the controls are taken in table order and
 * filtered by storage, secrecy and the controls they depend on. Captions, titles and option words
 * pass through shown(), while values from the store do not.
 */
#include "pages/ownercard.h"

#include "pages/pages.h"
#include "text/text.h"
#include "store/settingsstore.h"

#include <algorithm>

namespace gsmalarm {

namespace {

// Trims on both sides of the cut, so "号码 ： " becomes "号码"; several colons in a row all go.
QString withoutColon(QString caption)
{
    caption = caption.trimmed();
    while (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// A value as the owner reads it: the multi-line boxes' CR LF as line breaks, edge blanks gone.
QString shownText(const QString &text)
{
    QString shown = text;
    // CR LF has to be replaced before the single CR, or each line end would turn into two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return shown.trimmed();
}

// The first item of a list counts as not set, just like a blank value. A box without items is in
// use as soon as it holds text.
bool comboInUse(const Control &control, const QString &value)
{
    return !value.trimmed().isEmpty() && (control.items.isEmpty() || value != control.items.first());
}

bool inUse(const PageSpec &page, const ValueSet &values, const QString &name)
{
    const Control *control = findControl(page, name);
    // A name the page does not know counts as not in use, so a control that depends on it alone
    // stays off the card.
    if (!control)
        return false;
    switch (control->kind) {
    case WidgetKind::OptionButton:
        return values.isChosen(name);
    case WidgetKind::CheckBox:
        return values.checkState(name) != 0;
    case WidgetKind::ComboBox:
        return comboInUse(*control, values.text(name));
    default:
        return !values.text(name).trimmed().isEmpty();
    }
}

// "八路继电器状态查询：  状态查询" -> caption and value; a label without a colon is a sentence.
// The card is in the language in use: "Relay status query:  状态查询" in English.
CardEntry fixedEntry(const QString &text)
{
    qsizetype colon = text.indexOf(u'：');
    // The full-width colon wins even when a plain one stands earlier: "a:b：c" splits into "a:b"
    // and "c".
    if (colon < 0)
        colon = text.indexOf(u':');
    if (colon < 0)
        return {{}, text.trimmed()};
    return {text.left(colon).trimmed(), text.mid(colon + 1).trimmed()};
}

std::vector<CardEntry> pageEntries(const PageSpec &page, const ValueSet &values, Passphrase passphrase)
{
    std::vector<CardEntry> entries;
    for (const Control &control : page.controls()) {
        if (control.kind == WidgetKind::Label) {
            if (control.onCard)
                entries.push_back(fixedEntry(shown(control.caption)));
            continue;
        }
        if (!control.isStored() && !control.initial)
            continue;
        if (control.secret && passphrase == Passphrase::Hidden)
            continue;
        // One partner in use is enough; the control is left out only when none of them is.
        if (!control.usedWith.isEmpty()
            && std::none_of(control.usedWith.begin(), control.usedWith.end(),
                            [&](const QString &other) { return inUse(page, values, other); }))
            continue;
        switch (control.kind) {
        case WidgetKind::TextBox:
        case WidgetKind::MultiLineTextBox:
        case WidgetKind::ComboBox: {
            // What the device got: a stored text longer than its frames carry was cut at the write.
            QString sent = values.text(control.name);
            // Cut before shownText() tidies the text, because the capacity applies to the stored
            // characters, line ends and edge blanks included.
            if (const std::optional<int> capacity = textCapacity(page, control.name); capacity && sent.size() > *capacity) {
                sent.truncate(*capacity);
                // The cut may split a character stored as two units. With room for 4, "abc" plus
                // such a character is 5 units long; the cut leaves half of it, which is dropped to
                // give "abc".
                if (!sent.isEmpty() && sent.back().isHighSurrogate())
                    sent.chop(1);
            }
            const QString value = shownText(sent);
            if (value.isEmpty() || (control.kind == WidgetKind::ComboBox && !comboInUse(control, value)))
                break;
            entries.push_back({withoutColon(shown(captionOf(page, control))), value});
            break;
        }
        case WidgetKind::OptionButton:
            if (values.isChosen(control.name)) {
                // An option without a caption label, or with one the page lacks, is listed by its
                // own words under an empty caption.
                const Control *box = control.captionLabel.isEmpty() ? nullptr : findControl(page, control.captionLabel);
                entries.push_back({box ? withoutColon(shown(box->caption)) : QString(), shown(control.caption).trimmed()});
            }
            break;
        case WidgetKind::CheckBox:
            // Any state but 0 counts, so a grey box is listed as well.
            if (values.checkState(control.name) != 0)
                entries.push_back({{}, shown(control.caption).trimmed()});
            break;
        default:
            break;
        }
    }
    return entries;
}

} // namespace

std::vector<const PageSpec *> cardPages()
{
    // The order here is the order of the sections on the card. The pointers are kept in
    // CardPageValues, so the page objects must outlive it.
    return {&smsCommandsPage(), &dtmfPage(),           &ringRelay8Page(), &ringRelays1To7Window(), &relayOutputsPage(),
            &smsDataTransferPage(), &alarm1Page(), &alarm2Page(), &adBoardPage()};
}

std::vector<CardSection> cardSections(const std::vector<CardPageValues> &pages, Passphrase passphrase)
{
    std::vector<CardSection> sections;
    for (const CardPageValues &page : pages) {
        std::vector<CardEntry> entries = pageEntries(*page.page, page.values, passphrase);
        if (!entries.empty())
            sections.push_back({shown(page.page->title).trimmed(), std::move(entries)});
    }
    return sections;
}

SettingsStore::Loaded<std::vector<CardPageValues>> storedCardValues(SettingsStore &store)
{
    SettingsStore::Loaded<std::vector<CardPageValues>> pages;
    for (const PageSpec *page : cardPages()) {
        SettingsStore::Loaded<ValueSet> loaded = loadPageValues(store, *page);
        // An unreadable page does not end the loop: its problem goes to keepFirst and its values
        // are still added, so the result has one entry per card page.
        SettingsStore::keepFirst(pages.unreadable, loaded.unreadable);
        pages.value.push_back({page, std::move(loaded.value)});
    }
    return pages;
}

} // namespace gsmalarm
