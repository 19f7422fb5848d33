/*
 * Stands between a front end and the settings store: it compares what pages show with what is
 * stored, saves pages, and refuses to save differing pages over another program's change.
 * rememberStoreRead() records the store's generation when the values are read; changedElsewhere()
 * tests against it, and saveDiffering() asks that before it compares and saves. The port number
 * and the COM map are kept here as well. A failed save reaches the caller as text in problem.
 */
#include "session/settingsdocument.h"
#include "text/text.h"

#include "pages/pages.h"

#include <QFileInfo>

namespace gsmalarm {

SettingsDocument::SettingsDocument() : SettingsDocument(SettingsStore::defaultFolder()) {}

SettingsDocument::SettingsDocument(const QString &folder) : m_store(folder)
{
    // prepare() goes first, so that the folder is there before its write permission is looked at.
    m_usable = m_store.prepare() && QFileInfo(m_store.folder()).isWritable();
}

void SettingsDocument::rememberStoreRead()
{
    m_generation = m_store.generation();
    m_store.guardAgainstChangesSince(m_generation);
}

bool SettingsDocument::changedElsewhere() const
{
    const QString now = m_store.generation();
    return now != m_generation && SettingsStore::isForeignGeneration(now);
}

namespace {

// Compared in the form the files hold, over what a save of the page writes: page 7's passphrase,
// kept apart from the page's values, does not count.
bool differsFromStore(const PageSpec &page, const ValueSet &shown, const ValueSet &stored)
{
    // A key with no setting on the page is passed over and cannot make the page differ.
    for (const QString &key : page.saveKeys) {
        const Setting *setting = findSettingByKey(page.settings, key);
        if (setting && shown.storedForm(setting->control) != stored.storedForm(setting->control))
            return true;
    }
    return false;
}

} // namespace

SettingsStore::Loaded<std::vector<const ShownPage *>> SettingsDocument::differing(const std::vector<ShownPage> &shown)
{
    // The result holds pointers into shown, which must outlive it and not be resized meanwhile.
    SettingsStore::Loaded<std::vector<const ShownPage *>> pages;
    for (const ShownPage &page : shown) {
        const SettingsStore::Loaded<ValueSet> stored = loadPageValues(m_store, *page.page, page.shownLimits);
        SettingsStore::keepFirst(pages.unreadable, stored.unreadable);
        // The stored text goes through the same cut as the shown one: if a box holds 10 characters
        // and 15 are stored, both sides have 10 and the page does not count as changed.
        if (differsFromStore(*page.page, page.values, page.asShown ? page.asShown(stored.value) : stored.value))
            pages.value.push_back(&page);
    }
    return pages;
}

SettingsDocument::SaveOutcome SettingsDocument::saveDiffering(const std::vector<ShownPage> &shown, QString *problem,
                                                              QStringList *saved)
{
    if (changedElsewhere())
        return SaveOutcome::ChangedElsewhere;
    // Only the pages that differ: one whose file cannot be read shows its default, and saving
    // that unasked would replace the value the user stored.
    const SettingsStore::Loaded<std::vector<const ShownPage *>> changed = differing(shown);
    if (changed.unreadable) {
        *problem = SettingsStore::readFailureMessage(*changed.unreadable);
        return SaveOutcome::Failed;
    }
    for (const ShownPage *page : changed.value) {
        // Pages go one at a time, so that saved names those already written when a later one
        // fails; they stay written.
        if (!savePages({*page}, problem))
            return SaveOutcome::Failed;
        if (saved)
            *saved << pageDisplayName(*page->page);
    }
    return SaveOutcome::Saved;
}

bool SettingsDocument::savePages(const std::vector<ShownPage> &shown, QString *problem)
{
    for (const ShownPage &page : shown) {
        if (const SettingsStore::SaveResult saved = savePageValues(m_store, *page.page, page.values); !saved) {
            *problem = saveFailureMessage(*saved.failure, *page.page);
            return false;
        }
    }
    return true;
}

QString SettingsDocument::choosePort(const ValueSet &portPageValues)
{
    m_portNumber = choosePortNumber(portPageValues, m_portNumber);
    return m_comPortMap.path(m_portNumber);
}

bool SettingsDocument::saveComPortMap(QString *problem)
{
    const SettingsStore::SaveResult saved = m_comPortMap.save(m_store);
    if (saved)
        return true;
    *problem = Text::tr("COM口设置：") + saved.failure->message();
    return false;
}

bool SettingsDocument::keepInitialValue(const Setting &setting, const QString &value, QString *problem,
                                        std::optional<SettingsStore::Failure> *unreadable)
{
    const SettingsStore::Loaded<QString> kept = m_store.load(setting.storeKey, ValueKind::Text, setting.defaultValue);
    *unreadable = kept.unreadable;
    // An unreadable file gives the default here, so a value equal to the default returns true
    // without a write, and unreadable is what tells the caller.
    if (kept.value == value)
        return true;
    const SettingsStore::SaveResult saved = m_store.save(setting.storeKey, ValueKind::Text, value);
    if (saved)
        return true;
    *problem = shown(setting.label) + Text::tr("：") + saved.failure->message();
    return false;
}

} // namespace gsmalarm
