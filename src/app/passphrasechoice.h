#pragma once

class QWidget;

namespace gsmalarm {

struct PageSpec;
class PageWidget;
class SettingsDocument;
class StoreNotices;

// Page 7's passphrase starts from a setting of the tool at every start, the factory one unless the
// user keeps their own: a note says when the factory one is shown, and a switch keeps the one
// shown for the next start. It is saved only as that setting, never with the page's values.
// Sets both up on the panel of page (the page with initial values); gives the switch, or nothing
// when the panel has no such box.
QWidget *addInitialValueChoice(const PageSpec &page, PageWidget *panel, SettingsDocument &document, StoreNotices &notices);

} // namespace gsmalarm
