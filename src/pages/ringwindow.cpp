// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &ringRelays1To7Window()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("ring");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
