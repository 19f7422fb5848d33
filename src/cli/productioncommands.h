#pragma once

#include "commandline/commandline.h"
#include "port/qtserialport.h"
#include "port/tracingport.h"
#include "pages/framedecoder.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace gsmalarm {

// gsmalarmctl export / import / station: the production line's commands.
int runExport(const ParsedCommand &command);
int runImport(const ParsedCommand &command);
int runStation(const ParsedCommand &command);
int runRecord(const ParsedCommand &command);

// The port a command talks through: the real one, wrapped in a traffic trace when --trace FILE
// was given.
class CommandLinePort
{
public:
    // No path: no trace. False (with the reason printed) when the file cannot be written.
    bool openTrace(const std::optional<QString> &path);
    SerialPort &port();
    // False (with the reason printed) when the trace could not be written to the end.
    bool traceIntact();

private:
    QtSerialPort m_serial;
    TraceLog m_trace;
    PageFrameDescriber m_describer;
    std::unique_ptr<TracingPort> m_traced;
};

} // namespace gsmalarm
