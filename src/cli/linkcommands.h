#pragma once

#include <QStringList>

#include "commandline/commandline.h"
#include "store/settingsstore.h"

#include <optional>

namespace gsmalarm {

struct PageSpec;

// The commands that talk to the device or to the port map.
int runQuery(const ParsedCommand &command);
int runWrite(const ParsedCommand &command);
int runBatch(const ParsedCommand &command);
int runPorts(const ParsedCommand &command);

// The device an exchange uses: --port (COM1..COM6 through the map, or a path), else the COM
// option chosen on page 1 as the store holds it. Says which on standard error. With the first
// value file that could not be read on the way.
SettingsStore::Loaded<QString> choosePort(const std::optional<QString> &port, SettingsStore &store);

} // namespace gsmalarm
