// gsmalarmctl: the settings tool's command line, for the production line and for scripts.
#include "cli/cardcommand.h"
#include "cli/commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <memory>

using namespace gsmalarm;

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    // Writing to a pipe nobody reads fails as an error instead of ending the program mid-device.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The card lays out text and so needs fonts, which come with a GUI application; it shows no
    // window, so it needs no display either.
    keepQtMessagesToItself();
    std::unique_ptr<QCoreApplication> app;
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (commandNeedsGui(words)) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
