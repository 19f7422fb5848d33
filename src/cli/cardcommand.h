#pragma once

#include "cli/commands.h"

namespace gsmalarm {

// gsmalarmctl card: the owner's card of the stored values as a PDF file.
CliCommand cardCommand();

// True when the command needs fonts and so a QGuiApplication (the card).
bool commandNeedsGui(const QStringList &arguments);

} // namespace gsmalarm
