#pragma once

#include "pages/page.h"
#include "store/settingsstore.h"

#include <QHash>

#include <utility>
#include <vector>

namespace gsmalarm {


// Page 1: the port choice. It has no frames of its own; the identity query is in the link.
const PageSpec &portPage();
const PageSpec &smsCommandsPage();     // page 2
const PageSpec &dtmfPage();            // page 3
const PageSpec &ringRelay8Page();      // page 4
const PageSpec &relayOutputsPage();    // page 5
const PageSpec &smsDataTransferPage(); // page 6
const PageSpec &alarm1Page();          // page 7
const PageSpec &alarm2Page();          // page 8
const PageSpec &adBoardPage();         // page 9
const PageSpec &ringRelays1To7Window(); // the window opened from page 4

// How messages name a page: "第6页 短信数传设置", or the ring window's own caption.
QString pageDisplayName(const PageSpec &page);

// The option of page 1 that chooses COM<number> (1..6); empty for any other number.
QString portOptionName(int number);
// Page 1's port choice: its port options are looked at in order and each chosen one sets the
// number; with none chosen the number stays what it was (1 after start-up).
int choosePortNumber(const ValueSet &portPageValues, int previousNumber);

// "2".."9" or "ring"; nullptr for anything else.
const PageSpec *pageById(const QString &id);
// Pages 2 to 7, in the order the batch writes them.
std::vector<const PageSpec *> batchPages();
// Every page that has frames: 2..9 and the ring window.
std::vector<const PageSpec *> writablePages();

// The main window's tab strip, in order. A tab shows its page on a panel of the window, opens the
// page's own borderless window over the page area, or ends the program.
struct WindowTab
{
    enum class Shows { Panel, PageWindow, Exit };
    QString caption;                // a table text (shown() translates it)
    Shows shows = Shows::Panel;
    const PageSpec *page = nullptr; // nothing for the exit
};
const std::vector<WindowTab> &windowTabs();
// The pages of the tabs that show a panel, in tab order.
std::vector<const PageSpec *> panelPages(const std::vector<WindowTab> &tabs = windowTabs());

// The stored texts (by store key, in their stored form) that break the input rule of the box that
// shows them, on whichever page, by store key in the order of the pages' settings. A seconds text is
// looked at only where the values do not set its relay to switch output.
std::vector<std::pair<QString, PackError>> refusedStoredValues(const QHash<QString, QString> &byStoreKey);

// The main window's start-up load list: pages 1 to 7, 98 values.
SettingList mainWindowLoadList();

// Loads a page's values as the window does: its list (defaults written where missing), then its
// initial values, with the first value file that could not be read. keep: the texts to keep only
// the start of, by control (SettingsStore::loadInto).
SettingsStore::Loaded<ValueSet> loadPageValues(SettingsStore &store, const PageSpec &page, const QHash<QString, qsizetype> &keep = {});
// Saves the page's save list, in order. When a file could not be written the result names the
// first such value, and saveFailureMessage() says it to the user.
SettingsStore::SaveResult savePageValues(SettingsStore &store, const PageSpec &page, const ValueSet &values);
// A failed save of the page, naming the value by its page and label where the page knows it.
QString saveFailureMessage(const SettingsStore::Failure &failure, const PageSpec &page);

} // namespace gsmalarm
