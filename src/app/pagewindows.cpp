#include "app/pagewindows.h"

#include "app/controls.h"
#include "app/inputrules.h"
#include "app/pageview.h"
#include "app/storenotices.h"

#include <QTimer>

namespace gsmalarm {

namespace {

// Form2 and Form6 lie over the page area as the panels do: 105, 800 from Form1's outer corner
// on a frame of a 4-pixel border and a 25-pixel caption.
constexpr int PageWindowLeft = 45;
constexpr int PageWindowTop = 360;

} // namespace

PageWindows::PageWindows(QWidget *owner, const std::vector<WindowTab> &tabs, SettingsStore &store, StoreNotices &notices,
                         Build build, Show show)
    : QObject(owner), m_store(store), m_notices(notices), m_build(std::move(build)), m_show(std::move(show))
{
    for (std::size_t tab = 0; tab < tabs.size(); ++tab) {
        if (tabs.at(tab).shows == WindowTab::Shows::PageWindow) {
            const PageSpec *page = tabs.at(tab).page;
            m_slots.push_back({page, int(tab), {}, {}, std::make_unique<ValuesAhead>(*page)});
        }
    }
}

PageWindows::~PageWindows() = default;

PageWindows::Slot *PageWindows::slotOf(const PageSpec &page) const
{
    for (const Slot &slot : m_slots) {
        if (slot.page == &page)
            return const_cast<Slot *>(&slot);
    }
    return nullptr;
}

PageWidget *PageWindows::window(const PageSpec &page) const
{
    const Slot *found = slotOf(page);
    return found ? found->window.data() : nullptr;
}

std::vector<std::pair<const PageSpec *, PageWidget *>> PageWindows::windows() const
{
    std::vector<std::pair<const PageSpec *, PageWidget *>> built;
    for (const Slot &slot : m_slots) {
        if (slot.window)
            built.emplace_back(slot.page, slot.window.data());
    }
    return built;
}

void PageWindows::open(const PageSpec &page, bool inputsLocked)
{
    Slot *opened = slotOf(page);
    if (!opened)
        return;
    if (!opened->window) {
        if (opened->spare) {
            opened->window = opened->spare;
            opened->spare = nullptr;
            opened->window->setObjectName(opened->page->view.container);
        } else {
            opened->window = m_build(*opened->page, opened->tab);
        }
        opened->window->setInputsLocked(inputsLocked);
    }
    opened->window->show();
    close(&page);
    placeAndLoad(*opened);
}

void PageWindows::close(const PageSpec *keep)
{
    // The next opening loads the store again: read ahead for it (nothing is read while the
    // folder has not changed since the last look).
    for (Slot &slot : m_slots) {
        if (slot.page == keep || !slot.window)
            continue;
        delete slot.window;
        slot.ahead->readAhead(m_store.folder());
        QTimer::singleShot(0, this, [this, page = slot.page] {
            if (Slot *closed = slotOf(*page))
                prepareSpare(*closed);
        });
    }
}

void PageWindows::prepareAhead()
{
    for (Slot &slot : m_slots)
        slot.ahead->readAhead(m_store.folder());
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
        QTimer::singleShot(0, this, [this, page = slot->page] {
            if (Slot *built = slotOf(*page); built && !built->window)
                prepareSpare(*built);
        });
    }
}

// The next opening's window, built in its design state while the window is idle and kept hidden
// (and unnamed, so that nothing takes it for the page shown) until the page is chosen.
void PageWindows::prepareSpare(Slot &slot)
{
    if (slot.spare)
        return;
    slot.spare = m_build(*slot.page, slot.tab);
    slot.spare->hide();
    slot.spare->setObjectName(QString());
    slot.spare->ensurePolished(); // the style's look of every box, taken now rather than at the opening
}

void PageWindows::placeAndLoad(Slot &slot)
{
    PageWidget *window = slot.window;
    if (!window)
        return;
    window->move(twipsToPixels(PageWindowLeft), twipsToPixels(PageWindowTop));
    window->raise();
    const PageSpec &page = *slot.page;
    ValuesAhead &ahead = *slot.ahead;
    if (const std::optional<ValueSet> readAhead = ahead.take(m_store.folder())) {
        m_show(window, page, *readAhead);
    } else {
        const QByteArray before = ValuesAhead::folderStamp(m_store.folder());
        const SettingsStore::Loaded<ValueSet> loaded = loadShownValues(m_store, page);
        ahead.keep(before, loaded.value, loaded.unreadable.has_value(), m_store.folder());
        m_show(window, page, loaded.value);
        m_notices.unreadableValues(loaded.unreadable);
    }
}

void PageWindows::setInputsLocked(bool locked)
{
    for (const Slot &slot : m_slots) {
        if (slot.window)
            slot.window->setInputsLocked(locked);
    }
}

void PageWindows::closeForGood()
{
    for (const Slot &slot : m_slots)
        delete slot.window;
}

} // namespace gsmalarm
