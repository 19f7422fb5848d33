#pragma once

#include <QStringList>

#include <optional>

namespace gsmalarm {

class SettingsStore;
struct PageSpec;

// The commands that talk to the device or to the port map.
int runQuery(QStringList arguments);
int runWrite(QStringList arguments);
int runBatch(QStringList arguments);
int runPorts(QStringList arguments);

// The device an exchange uses: --port (COM1..COM6 through the map, or a path), else the COM
// option chosen on page 1 as the store holds it. Says which on standard error.
QString choosePort(const std::optional<QString> &port, SettingsStore &store);
// True (with a message) when an argument looks like an option that no one took.
bool hasStrayOption(const QStringList &arguments);

} // namespace gsmalarm
