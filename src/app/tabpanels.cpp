/*
 * Builds the panels on demand and gives each its stored values. Building goes through at(), which
 * makes the panel, links it into the focus order and fills it; later calls return the same panel.
 * The vectors run parallel to m_pages, so one index serves them all. Stored values have to be kept
 * before their panel is built, as at() reads them only then.
 */
#include "app/tabpanels.h"

#include "app/appearance.h"
#include "app/pageview.h"

#include <QTimer>

#include <algorithm>

namespace gsmalarm {

TabPanels::TabPanels(QWidget *window, std::vector<const PageSpec *> pages, Build build, Fill fill)
    : QObject(window)
    , m_pages(std::move(pages))
    , m_build(std::move(build))
    , m_fill(std::move(fill))
    , m_panels(m_pages.size(), nullptr)
    , m_values(m_pages.size())
    , m_focusEnds(m_pages.size())
{
}

PageWidget *TabPanels::at(std::size_t index)
{
    PageWidget *&slot = m_panels.at(index);
    if (slot)
        return slot;
    const PageSpec &page = *m_pages.at(index);
    PageWidget *panel = m_build(page);
    // Stored before the fill, so that a call to at() for this index from within m_fill finds the
    // panel and does not build a second one.
    slot = panel;
    // In the focus order where it would be had the panels been built in tab order.
    QWidget *after = nullptr;
    // Looks back for the nearest panel already built: for index 4 with only 0 and 2 built, 3 gives
    // null and 2 ends the search.
    for (std::size_t before = index; before > 0 && !after; --before)
        after = m_focusEnds.at(before - 1);
    m_focusEnds.at(index) = placeInFocusChain(panel, after);
    if (index == 0)
        return panel; // its values come from start-up, which is building it
    ValueSet &values = m_values.at(index);
    m_fill(panel, page, values);
    values = ValueSet();
    return panel;
}

std::optional<std::size_t> TabPanels::indexOf(const PageSpec &page) const
{
    // Compares addresses: an equal copy of a PageSpec is not found.
    const auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    if (found == m_pages.end())
        return std::nullopt;
    return std::size_t(found - m_pages.begin());
}

PageWidget *TabPanels::of(const PageSpec &page)
{
    const std::optional<std::size_t> index = indexOf(page);
    return index ? at(*index) : nullptr;
}

PageWidget *TabPanels::withButton(ButtonRole role)
{
    for (std::size_t index = 0; index < m_pages.size(); ++index) {
        const ControlList &controls = m_pages.at(index)->controls();
        if (std::any_of(controls.begin(), controls.end(), [role](const Control &control) { return control.role == role; }))
            return at(index);
    }
    return nullptr;
}

void TabPanels::keepValues(std::vector<ValueSet> values)
{
    values.resize(m_pages.size());
    m_values = std::move(values);
}

void TabPanels::show(const PageSpec *page)
{
    // Show the new one first, so that the page area is never empty in between.
    const std::size_t shown = page ? indexOf(*page).value_or(m_panels.size()) : m_panels.size();
    // A null or unknown page leaves shown at the panel count, which matches no index, so the loop
    // below hides every panel.
    if (shown < m_panels.size())
        at(shown)->show();
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        if (index != shown && m_panels.at(index))
            m_panels.at(index)->hide();
    }
}

void TabPanels::buildRest()
{
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        if (!m_panels.at(index)) {
            at(index);
            // Queued instead of looping on, so that other events get their turn between two
            // panels.
            QTimer::singleShot(0, this, &TabPanels::buildRest);
            return;
        }
    }
}

} // namespace gsmalarm
