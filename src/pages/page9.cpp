// TODO: filled in by the page's own work.
#include "pages/pages.h"

namespace gsmalarm {

const PageSpec &adBoardPage()
{
    static const PageSpec page = [] {
        PageSpec p;
        p.id = QStringLiteral("9");
        return p;
    }();
    return page;
}

} // namespace gsmalarm
