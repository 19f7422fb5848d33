#pragma once

#include "store/settingsstore.h"
#include "store/values.h"
#include "work/worker.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace gsmalarm {

struct PageSpec;
class StoreNotices;

// The window's start-up: the panels' stored values are read and decoded on a thread of their own
// while the window's widgets are built. What start-up found about the store (texts shown cut, a
// folder that cannot be used, a value file not read) and the panels still to build wait for the
// window's first paint; after that, a box about the store comes at once.
class StartUpLoader : public QObject
{
public:
    StartUpLoader(QWidget *window, StoreNotices &notices);

    // Starts reading the pages' stored values from folder, as the window shows them.
    void readPanels(const QString &folder, std::vector<const PageSpec *> pages);
    // What readPanels read, waited for: the first page's values go to showFirst; the other pages'
    // texts longer than their boxes are named, and their values returned by index (the first
    // page's left empty) for their panels, built later.
    std::vector<ValueSet> takePanels(const std::function<void(const ValueSet &)> &showFirst);
    // A value file start-up could not read: the first one is named once the window is painted.
    void noteUnreadable(const std::optional<SettingsStore::Failure> &unreadable);
    // The window is built: once it is painted (at once when it is not shown), the boxes about the
    // store in the order start-up found them, then whenDone (the other panels are built).
    void finishAfterFirstPaint(bool folderUsable, std::function<void()> whenDone);
    // From the window's paintEvent.
    void painted();
    bool isDone() const { return m_state == State::Done; }

private:
    void afterStartUp();
    void afterFirstPaint();

    struct StoredPanels
    {
        std::vector<ValueSet> values;
        std::optional<SettingsStore::Failure> unreadable;
    };
    QWidget *m_window;
    StoreNotices &m_notices;
    std::vector<const PageSpec *> m_pages;
    ResultWorker<StoredPanels> m_reading{QStringLiteral("stored values")};
    enum class State { Building, Painted, WaitingForPaint, Done };
    State m_state = State::Building;
    std::optional<SettingsStore::Failure> m_unreadable;
    bool m_folderUsable = true;
    std::function<void()> m_whenDone;
};

} // namespace gsmalarm
