#pragma once

#include <QString>

namespace gsmalarm::sim {

// A pseudo-terminal for the simulated device: the far end in raw mode at 9600 bit/s, held open by
// us so that the line stays up between the tool's sessions. Returns the master side (non-blocking)
// and fills the far end's path and descriptor; -1 with errno set when there is none.
int openPseudoTerminal(QString *slavePath, int *slaveFd);

// Puts a terminal into raw mode at 9600 bit/s, as the device's line is. False with errno set.
bool makeRaw(int fd);

// Makes link a symbolic link to target; a link left behind by an earlier run is replaced, anything
// else is not. False with errno set.
bool createLink(const QString &link, const QString &target);

} // namespace gsmalarm::sim
