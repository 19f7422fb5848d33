#pragma once

#include "commandline/commandline.h"
#include "store/settingsstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gsmalarm {


// 4: something answered the identity query, but not the device (an echo, another number, junk).
enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNotTheDevice = 4 };

// One command of gsmalarmctl: its table (name, arguments, options, help) and what runs it.
struct CliCommand
{
    CommandSpec usage;
    std::function<int(const ParsedCommand &)> run;
};

const std::vector<CliCommand> &cliCommands();
// gsmalarmctl as --help and the manual page show it, built from cliCommands().
const ProgramSpec &cliProgram();

// Prints to standard output / standard error as UTF-8, one line each.
void printLine(const QString &line);
void printError(const QString &line);
// True once a line could not be written to standard output (a pipe whose reader has gone).
bool standardOutputLost();

enum class StoreAccess { ReadOnly, ReadWrite };

// The store of --store DIR or the default folder, prepared; a warning when it cannot be used. A
// command that only reads never creates or writes anything in it.
SettingsStore openStore(const std::optional<QString> &folder, StoreAccess access = StoreAccess::ReadOnly);
// False, with the message printed, when a value file could not be read: the values loaded are not
// the ones stored, and nothing may be sent or exported from them.
bool storedValuesRead(const std::optional<SettingsStore::Failure> &unreadable);

// The options several commands share, with their help.
OptionSpec portOption();
OptionSpec storeOption();
OptionSpec traceOption();
OptionSpec recordOption();
OptionSpec stationOption();

int runFrames(const ParsedCommand &command);

} // namespace gsmalarm
