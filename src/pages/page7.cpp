// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &alarm1Page()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("7");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
