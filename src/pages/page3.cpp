// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &dtmfPage()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("3");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
