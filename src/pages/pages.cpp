/*
 * Gathers the separately defined page tables into ordered lists and runs loading, saving and
 * checking over them. batchPages() is the base list and writablePages() appends to it; the lookup
 * by id and the check of stored values walk the longer list. The main window's load list follows
 * the tab table instead, through panelPages(). The lists hold plain pointers to specs that the
 * page functions return by reference, so they own nothing.
 */
#include "pages/pages.h"
#include "text/text.h"

#include "store/settingsstore.h"

namespace gsmalarm {

QString pageDisplayName(const PageSpec &page)
{
    return shown(page.displayName);
}

QString portOptionName(int number)
{
    for (const Control &control : portPage().controls()) {
        // Without the zero test, number 0 would match a control whose portNumber is 0 and return
        // its name.
        if (control.portNumber == number && number != 0)
            return control.name;
    }
    return {};
}

const PageSpec *pageById(const QString &id)
{
    for (const PageSpec *page : writablePages()) {
        // Letter case is ignored, so "RING" finds the page whose id is "ring".
        if (page->id.compare(id, Qt::CaseInsensitive) == 0)
            return page;
    }
    return nullptr;
}

std::vector<const PageSpec *> batchPages()
{
    return {&smsCommandsPage(), &dtmfPage(), &ringRelay8Page(), &relayOutputsPage(), &smsDataTransferPage(), &alarm1Page()};
}

std::vector<const PageSpec *> writablePages()
{
    std::vector<const PageSpec *> pages = batchPages();
    pages.push_back(&alarm2Page());
    pages.push_back(&adBoardPage());
    pages.push_back(&ringRelays1To7Window());
    return pages;
}

const std::vector<WindowTab> &windowTabs()
{
    using Shows = WindowTab::Shows;
    static const std::vector<WindowTab> tabs{
        {TABLE_TEXT("版本查询"), Shows::Panel, &portPage()},
        {TABLE_TEXT("短信遥控设置"), Shows::Panel, &smsCommandsPage()},
        {TABLE_TEXT("DTMF遥控设置"), Shows::Panel, &dtmfPage()},
        {TABLE_TEXT("振铃遥控设置"), Shows::Panel, &ringRelay8Page()},
        {TABLE_TEXT(" 输出设置 "), Shows::Panel, &relayOutputsPage()},
        {TABLE_TEXT("短信数传设置"), Shows::Panel, &smsDataTransferPage()},
        {TABLE_TEXT("报警设置 1"), Shows::Panel, &alarm1Page()},
        {TABLE_TEXT("报警设置 2 "), Shows::PageWindow, &alarm2Page()},
        {TABLE_TEXT("A/D转换板设置"), Shows::PageWindow, &adBoardPage()},
        {TABLE_TEXT(" 退    出 "), Shows::Exit, nullptr},
    };
    return tabs;
}

std::vector<const PageSpec *> panelPages(const std::vector<WindowTab> &tabs)
{
    std::vector<const PageSpec *> pages;
    for (const WindowTab &tab : tabs) {
        // Choosing by kind also keeps out the exit tab, whose page is null; mainWindowLoadList()
        // dereferences each pointer it gets from here.
        if (tab.shows == WindowTab::Shows::Panel)
            pages.push_back(tab.page);
    }
    return pages;
}

SettingList mainWindowLoadList()
{
    SettingList list;
    for (const PageSpec *page : panelPages())
        list.insert(list.end(), page->settings.begin(), page->settings.end());
    return list;
}

SettingsStore::Loaded<ValueSet> loadPageValues(SettingsStore &store, const PageSpec &page, const QHash<QString, qsizetype> &keep)
{
    SettingsStore::Loaded<ValueSet> loaded = store.loadAll(page.settings, keep);
    // The second load adds to the set the first one filled. The failure of the first load is
    // offered first, so it stays the one reported when both fail.
    SettingsStore::keepFirst(loaded.unreadable, store.loadInto(loaded.value, page.initialValues, keep));
    return loaded;
}

SettingsStore::SaveResult savePageValues(SettingsStore &store, const PageSpec &page, const ValueSet &values)
{
    return store.saveList(values, page.settings, page.saveKeys);
}

QString saveFailureMessage(const SettingsStore::Failure &failure, const PageSpec &page)
{
    const Setting *setting = findSettingByKey(page.settings, failure.key);
    // A key the page does not list, or a setting without a label, passes an empty label on; the
    // page name still opens the message.
    const QString label = setting && !setting->label.isEmpty() ? shown(setting->label) : QString();
    return pageDisplayName(page) + Text::tr("：") + failure.message(label);
}

int choosePortNumber(const ValueSet &portPageValues, int previousNumber)
{
    int number = previousNumber;
    // There is no break, so the highest chosen option wins: with 2 and 5 both chosen the result is
    // 5. With none chosen, a previous 3 stays 3.
    for (int option = 1; option <= 6; ++option) {
        if (portPageValues.isChosen(portOptionName(option)))
            number = option;
    }
    return number;
}

std::vector<std::pair<QString, PackError>> refusedStoredValues(const QHash<QString, QString> &byStoreKey)
{
    std::vector<std::pair<QString, PackError>> refused;
    for (const PageSpec *page : writablePages()) {
        // Starts afresh for each page, so a value of one page cannot affect the check of another;
        // keys absent from byStoreKey are simply not set.
        ValueSet values;
        for (const Setting &setting : page->settings) {
            // Each value as stored, with no option group resolved: a relay's switch output is what its own file says.
            if (const auto stored = byStoreKey.constFind(setting.storeKey); stored != byStoreKey.constEnd())
                values.setFromStoredForm(setting, *stored, {});
        }
        // Refusals name controls but the result needs store keys, so they are indexed by control
        // and looked up again per setting. That yields the order of the settings, and a control
        // refused twice keeps its last refusal.
        QHash<QString, PackError> byControl;
        for (PackError &refusal : refusedInputs(*page, values))
            byControl.insert(refusal.control, std::move(refusal));
        for (const Setting &setting : page->settings) {
            if (const auto found = byControl.constFind(setting.control); found != byControl.constEnd())
                refused.emplace_back(setting.storeKey, *found);
        }
    }
    return refused;
}

} // namespace gsmalarm
