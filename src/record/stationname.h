#pragma once

#include <QString>

namespace gsmalarm {

// A station's name as people type it (the record's rows and the summary carry it): 1 to 64
// characters, no comma, quote or control character. Empty when the name is good; else the reason,
// in the language of the messages.
QString stationNameProblem(const QString &name);

// The name of a station that was given none: this machine's host name.
QString defaultStationName();

} // namespace gsmalarm
