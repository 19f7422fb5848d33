#pragma once

#include "pages/page.h"
#include "store/settingsstore.h"
#include "store/values.h"

#include <QString>

#include <vector>

namespace gsmalarm {


// The owner's card: what the device was set to, in the owner's words, page by page. Built from the
// page tables alone, so a new row of a table appears on it without code of its own.
//
// A page's entries follow its table's order:
//   - a label listed on the card (a fixed command of the device): its text, split at its first colon;
//   - a text that is not blank, under its caption;
//   - the chosen option of a group, as its own sentence (under the label that names its box, when the
//     table gives one);
//   - a ticked check box, as its own sentence;
//   - a drop-down that is not on its first item ("无", nothing chosen), under its caption;
//   - nothing of a value that counts only beside others (Control::usedWith) none of which is in use,
//     and nothing of the passphrase (Control::secret) unless asked for.
struct CardEntry
{
    QString caption; // empty: value is a sentence of its own
    QString value;   // line breaks as "\n"
};

struct CardSection
{
    QString title; // the page's title: "短信遥控设置"
    std::vector<CardEntry> entries;
};

struct CardPageValues
{
    const PageSpec *page;
    ValueSet values;
};

enum class Passphrase { Hidden, Shown };

// The pages the card lists, in the order it lists them: 2, 3, 4, the ring window opened from 4, 5-9.
std::vector<const PageSpec *> cardPages();

// One section per page that has anything to list; pages with nothing are left out.
std::vector<CardSection> cardSections(const std::vector<CardPageValues> &pages, Passphrase passphrase);

// The stored values of every card page, read without writing anything to the store, with the
// first value file that could not be read.
SettingsStore::Loaded<std::vector<CardPageValues>> storedCardValues(SettingsStore &store);

} // namespace gsmalarm
