#pragma once

namespace gsmalarm {

class SettingsStore;

// gsmalarmctl ports --find: asks every port for the device's identity, one line a port.
// use: choose the one device found (page 1's COM option and, where needed, the COM map).
// comOnly: ask only the paths COM1 to COM6 lead to, not the other ports present.
// Exit status: 0 exactly one device answered, 1 none, 3 several (nothing is chosen then), 130
// stopped by Ctrl-C between two ports (nothing is chosen).
int findPorts(SettingsStore &store, bool use, bool comOnly);

enum { ExitSeveralDevices = 3 };

} // namespace gsmalarm
