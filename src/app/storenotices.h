#pragma once

#include "store/settingsstore.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace gsmalarm {

struct PageSpec;

// The boxes about the store that a window shows: a value that could not be saved, a folder that
// cannot be used, a value file that could not be read, stored texts shown cut. One box of each kind
// at a time, and none holds up the window.
class StoreNotices
{
public:
    StoreNotices(QWidget *window, SettingsStore &store);

    // A save failed (problem names the value and why), or with no problem: the folder itself
    // cannot be used (said once).
    void saveFailed(const QString &problem = {});
    // A value file could not be read (when unreadable names one): the page shows its default
    // instead; the box names the file.
    void unreadableValues(const std::optional<SettingsStore::Failure> &unreadable);
    // Texts of page shown cut (too long for their boxes), each named once; the box comes with
    // showCut(), or at once when shownAtOnce.
    void nameCut(const PageSpec &page, const QStringList &cut, bool shownAtOnce);
    void showCut();

private:
    QWidget *m_window;
    SettingsStore &m_store;
    bool m_folderProblemShown = false;
    QPointer<QMessageBox> m_saveProblemBox;
    QPointer<QMessageBox> m_readProblemBox;
    QStringList m_cutValues;        // "第9页 …：“L1地址”（Text7）", named in the box
    QSet<QString> m_cutValuesNamed; // page and control of each named once
    QPointer<QMessageBox> m_cutValuesBox;
};

} // namespace gsmalarm
