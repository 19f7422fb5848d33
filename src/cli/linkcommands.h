#pragma once

#include <QStringList>

namespace gsmalarm {

// The commands that talk to the device or to the port map.
int runQuery(QStringList arguments);
int runWrite(QStringList arguments);
int runBatch(QStringList arguments);
int runPorts(QStringList arguments);

} // namespace gsmalarm
