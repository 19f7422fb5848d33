#pragma once

#include <QString>

namespace gsmalarm {

// Renders every page and window of the tool, with factory values, into PNG files in folder.
// Runs against a temporary store, so the user's values are neither shown nor touched.
// Returns the process exit status.
int renderScreenshots(const QString &folder);

} // namespace gsmalarm
