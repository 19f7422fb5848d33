// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &smsCommandsPage()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("2");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
