// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &relayOutputsPage()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("5");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
