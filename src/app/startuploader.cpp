/*
 * Reads the pages' stored values on a worker and holds back notices about the store until the
 * window has painted. takePanels needs an earlier readPanels, and finishAfterFirstPaint starts the
 * wait. Both the first paint and a one-second timer lead to afterFirstPaint, which acts once.
 */
#include "app/startuploader.h"

#include "app/inputrules.h"
#include "app/pageview.h"
#include "app/storenotices.h"

#include <QTimer>
#include <QWidget>

#include <utility>

namespace gsmalarm {

using namespace std::chrono_literals;

StartUpLoader::StartUpLoader(QWidget *window, StoreNotices &notices) : QObject(window), m_window(window), m_notices(notices) {}

void StartUpLoader::readPanels(const QString &folder, std::vector<const PageSpec *> pages)
{
    // Kept for takePanels; the worker gets its own copy of the list, but the PageSpec objects must
    // outlive the reading.
    m_pages = std::move(pages);
    // Nothing on the window's thread touches the store until the values are taken.
    m_reading.start([folder, pages = m_pages] {
        SettingsStore store(folder);
        StoredPanels panels;
        for (const PageSpec *page : pages) {
            SettingsStore::Loaded<ValueSet> loaded = loadShownValues(store, *page);
            SettingsStore::keepFirst(panels.unreadable, loaded.unreadable);
            // Added for an unreadable page too, so that indexes match m_pages.
            panels.values.push_back(std::move(loaded.value));
        }
        return panels;
    });
}

std::vector<ValueSet> StartUpLoader::takePanels(const std::function<void(const ValueSet &)> &showFirst)
{
    StoredPanels panels = *m_reading.take();
    // Needs at least one page in the list.
    showFirst(panels.values.front());
    // Emptied but not removed: the other pages keep their indexes.
    panels.values.front() = ValueSet();
    for (std::size_t index = 1; index < m_pages.size(); ++index) {
        const PageSpec &page = *m_pages.at(index);
        m_notices.nameCut(page, textsLongerThanTheirBoxes(page, boundSettings(page), panels.values.at(index)), isDone());
    }
    noteUnreadable(panels.unreadable);
    // A member of a local is not moved implicitly; this avoids copying every value.
    return std::move(panels.values);
}

void StartUpLoader::noteUnreadable(const std::optional<SettingsStore::Failure> &unreadable)
{
    SettingsStore::keepFirst(m_unreadable, unreadable);
}

void StartUpLoader::finishAfterFirstPaint(bool folderUsable, std::function<void()> whenDone)
{
    m_folderUsable = folderUsable;
    m_whenDone = std::move(whenDone);
    QTimer::singleShot(0, this, &StartUpLoader::afterStartUp);
}

void StartUpLoader::afterStartUp()
{
    // Shown by now (the program shows it before its event loop runs): wait for its first paint.
    if (m_window->isVisible() && m_state == State::Building) {
        m_state = State::WaitingForPaint;
        QTimer::singleShot(1s, this, &StartUpLoader::afterFirstPaint); // should no paint come
        return;
    }
    afterFirstPaint();
}

void StartUpLoader::painted()
{
    if (m_state == State::WaitingForPaint)
        QTimer::singleShot(0, this, &StartUpLoader::afterFirstPaint);
    // Also records a paint that comes before afterStartUp, which then need not wait.
    if (m_state != State::Done)
        m_state = State::Painted;
}

void StartUpLoader::afterFirstPaint()
{
    if (m_state == State::Done)
        return;
    // Set before the boxes: their event loop may let the one-second timer call this again.
    m_state = State::Done;
    // In the order start-up found them: values shown cut, the folder, a file not read.
    m_notices.showCut();
    if (!m_folderUsable)
        m_notices.saveFailed();
    m_notices.unreadableValues(std::exchange(m_unreadable, std::nullopt));
    if (m_whenDone)
        QTimer::singleShot(0, m_window, m_whenDone);
}

} // namespace gsmalarm
