// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &ringRelay8Page()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("4");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
