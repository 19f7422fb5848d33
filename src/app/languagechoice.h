#pragma once

// The language of the window: chosen on page 1, remembered per user, used from the next start on.
// The window is in Chinese until the user chooses otherwise, whatever the system's language.
#include "text/text.h"

#include <optional>

class QWidget;

namespace gsmalarm {

// The user's choice, as saved; nothing when never chosen.
std::optional<Language> savedLanguage();
bool saveLanguage(Language language);

// Page 1's "界面语言" drop-down. Choosing saves the choice and says that it takes effect at the
// next start (the pages are built from their tables once; the running window stays as it is).
void addLanguageChoice(QWidget *page1);

} // namespace gsmalarm
