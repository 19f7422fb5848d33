#pragma once

#include "pages/page.h"
#include "store/values.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace gsmalarm {

class PageWidget;

// The pages the tab strip shows on panels of the main window, in tab order. A panel is built when
// something first reaches for it, or one an event once the window is up, and takes the place in
// the focus order it would have had were the panels built in tab order. The stored values of a
// panel not built yet are kept for it.
class TabPanels : public QObject
{
public:
    // Builds a page's panel: its input rules, its buttons, its place, shown when its tab is chosen.
    using Build = std::function<PageWidget *(const PageSpec &page)>;
    // A panel after the first is built: it shows values (the first one's come from start-up).
    using Fill = std::function<void(PageWidget *panel, const PageSpec &page, const ValueSet &values)>;

    TabPanels(QWidget *window, std::vector<const PageSpec *> pages, Build build, Fill fill);

    const std::vector<const PageSpec *> &pages() const { return m_pages; }
    std::size_t size() const { return m_pages.size(); }
    // The panel of the index-th page, built now if it is not yet.
    PageWidget *at(std::size_t index);
    // The panels built so far (null for the others), by index.
    const std::vector<PageWidget *> &built() const { return m_panels; }
    std::optional<std::size_t> indexOf(const PageSpec &page) const;
    // Page's panel, built now if it is not yet; null when no panel shows page.
    PageWidget *of(const PageSpec &page);
    // The panel of the page whose table has a button of role.
    PageWidget *withButton(ButtonRole role);
    // The stored values a panel not built yet shows once it is, by index.
    void keepValues(std::vector<ValueSet> values);
    void keepValues(std::size_t index, ValueSet values) { m_values.at(index) = std::move(values); }
    // Shows page's panel and hides the others; nothing: every panel hidden.
    void show(const PageSpec *page);
    // Builds the panels not built yet, one an event, so that the window never waits for more than one.
    void buildRest();

private:
    std::vector<const PageSpec *> m_pages;
    Build m_build;
    Fill m_fill;
    std::vector<PageWidget *> m_panels;
    std::vector<ValueSet> m_values;
    // Where each panel's focusable widgets follow in the focus order: the last focusable widget
    // of the panel before it, as built in tab order.
    std::vector<QPointer<QWidget>> m_focusEnds;
};

} // namespace gsmalarm
