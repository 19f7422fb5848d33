#pragma once

// The settings as a front end edits them, below every front end: the store, what each page shows
// against what is stored, another program's change to the store meanwhile, and this PC's port
// choice. The window renders the pages and forwards what they show; a test (or another front end)
// drives the same document with values alone.
#include "pages/page.h"
#include "port/comportmap.h"
#include "store/settingsstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace gsmalarm {

// A page as a front end shows it now.
struct ShownPage
{
    const PageSpec *page = nullptr;
    ValueSet values; // what it shows
    // The stored values as the page would show them (a text too long for its box cut), and how
    // much of each stored text that takes reading.
    std::function<ValueSet(const ValueSet &)> asShown;
    SettingsStore::TextLimits shownLimits;
};

class SettingsDocument
{
public:
    // The store's own folder (GSMALARM_STORE_DIR, or this user's).
    SettingsDocument();
    explicit SettingsDocument(const QString &folder);

    SettingsStore &store() { return m_store; }
    const SettingsStore &store() const { return m_store; }
    // The folder could be made and can be written.
    bool isUsable() const { return m_usable; }

    // What the front end shows was just read from the store: a change another program makes after
    // this must not be overwritten by values read before it (saves refuse it).
    void rememberStoreRead();
    // The generation read last; a write's saves are guarded by it.
    const QString &generationRead() const { return m_generation; }
    // Another program has changed the store since it was read.
    bool changedElsewhere() const;

    // The shown pages whose saved values differ from the store's, compared in the form the files
    // hold: a value that starts from a setting (the passphrase) does not count, nor does a stored
    // text the page shows cut. With the first value file that could not be read.
    SettingsStore::Loaded<std::vector<const ShownPage *>> differing(const std::vector<ShownPage> &shown);

    enum class SaveOutcome { Saved, ChangedElsewhere, Failed };
    // Saves the shown pages that differ from the store, as a write saves its page (saved names
    // them), so that the store holds what the user sees. Nothing is saved when another program
    // changed the store meanwhile, or (Failed, with problem) a value could not be read or saved.
    SaveOutcome saveDiffering(const std::vector<ShownPage> &shown, QString *problem, QStringList *saved = nullptr);
    // Saves the pages as shown, whether they differ or not (the station writes what the store
    // holds). False with problem, naming the value, when one could not be saved.
    bool savePages(const std::vector<ShownPage> &shown, QString *problem);

    // Page 1's port rule over the COM map: each chosen option sets the number, none chosen keeps
    // it; the device path it leads to.
    ComPortMap &comPortMap() { return m_comPortMap; }
    const ComPortMap &comPortMap() const { return m_comPortMap; }
    int portNumber() const { return m_portNumber; }
    QString choosePort(const ValueSet &portPageValues);
    // False with problem when the map could not be saved.
    bool saveComPortMap(QString *problem);

    // A value that starts from a setting at every run (page 7's passphrase): the setting becomes
    // value for the next start. False with problem when it could not be saved; unreadable names
    // the setting's file when it could not be read (and was taken as the default).
    bool keepInitialValue(const Setting &setting, const QString &value, QString *problem,
                          std::optional<SettingsStore::Failure> *unreadable);

private:
    SettingsStore m_store;
    bool m_usable = true;
    QString m_generation;
    ComPortMap m_comPortMap;
    int m_portNumber = 1;
};

} // namespace gsmalarm
