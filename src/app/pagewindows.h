#pragma once

#include "app/valuesahead.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace gsmalarm {

class PageWidget;
class StoreNotices;

// The pages the tab strip shows in a window of their own (Form2, Form6): over the page area while
// their tab is chosen, gone when another tab is. Each window is built anew at every opening, so
// the next one is built ahead (hidden) while the main window is idle, and the page's stored
// values are read ahead on a thread of their own for as long as the store's folder stays as it was.
class PageWindows : public QObject
{
public:
    // Builds a page's window (its input rules and buttons wired) with its tab's caption as title.
    using Build = std::function<PageWidget *(const PageSpec &page, int tab)>;
    // Shows values read from the store in a page's window.
    using Show = std::function<void(PageWidget *window, const PageSpec &page, const ValueSet &values)>;

    PageWindows(QWidget *owner, const std::vector<WindowTab> &tabs, SettingsStore &store, StoreNotices &notices, Build build,
                Show show);
    ~PageWindows() override;

    // The tab strip shows page in a window of its own.
    bool holds(const PageSpec &page) const { return slotOf(page) != nullptr; }
    // Page's window while its tab is chosen.
    PageWidget *window(const PageSpec &page) const;
    // The windows built now, shown or hidden ("退出本页" hides one), in tab order.
    std::vector<std::pair<const PageSpec *, PageWidget *>> windows() const;

    // Opens page's window over the page area with its stored values; every other page window closes.
    void open(const PageSpec &page, bool inputsLocked);
    // Closes every page window but keep's; each reads ahead for its next opening.
    void close(const PageSpec *keep = nullptr);
    // Once the main window is up: every page's values read ahead and its window built, each in
    // an event of its own, the last tab's first.
    void prepareAhead();
    void setInputsLocked(bool locked);
    // The main window closes: the windows go, and nothing is read ahead or built any more.
    void closeForGood();

private:
    struct Slot
    {
        const PageSpec *page = nullptr;
        int tab = 0; // its tab: the window's title
        QPointer<PageWidget> window;
        QPointer<PageWidget> spare; // built ahead, hidden, for the next opening
        std::unique_ptr<ValuesAhead> ahead;
    };
    Slot *slotOf(const PageSpec &page) const;
    void prepareSpare(Slot &slot);
    void placeAndLoad(Slot &slot);

    SettingsStore &m_store;
    StoreNotices &m_notices;
    Build m_build;
    Show m_show;
    std::vector<Slot> m_slots;
};

} // namespace gsmalarm
