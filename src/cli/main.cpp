// gsmalarmctl: the settings tool's command line, for the production line and for scripts.
#include "cli/cardcommand.h"
#include "cli/commands.h"

#include <QCoreApplication>

#include <csignal>

using namespace gsmalarm;

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    // Writing to a pipe nobody reads fails as an error instead of ending the program mid-device.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    keepProgramArguments(argv);
    keepQtMessagesToItself();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gsmalarmctl"));
    QCoreApplication::setApplicationVersion(programVersion());
    const ProgramSpec &program = cliProgram();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (const std::optional<int> done = chooseLanguage(program, &arguments))
        return *done;
    const CommandChoice choice = chooseCommand(program, arguments);
    if (!choice.command)
        return choice.exitStatus;
    for (const CliCommand &entry : cliCommands()) {
        if (entry.usage.name != choice.command->name)
            continue;
        ParsedCommand parsed;
        if (const std::optional<int> done = parsed.parse(program, *choice.command, choice.arguments))
            return *done;
        return entry.run(parsed);
    }
    return ExitUsage;
}
