#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gsmalarm {

class SettingsStore;

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

struct CliCommand
{
    const char *name;
    std::function<int(QStringList)> run;
};

const std::vector<CliCommand> &cliCommands();

// Prints to standard output / standard error as UTF-8, one line each.
void printLine(const QString &line);
void printError(const QString &line);

// Takes "--name VALUE" out of arguments. False (with a message) when the option has no value.
bool takeOption(QStringList &arguments, const QString &name, std::optional<QString> *value);

// The store of --store DIR or the default folder, prepared; a warning when it cannot be used.
SettingsStore openStore(const std::optional<QString> &folder);

int runFrames(QStringList arguments);

} // namespace gsmalarm
