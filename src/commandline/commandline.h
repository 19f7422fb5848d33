#pragma once

// The programs' command lines, each described once as a table: the program, its commands, their
// arguments and options. The usage lines, --help, the manual pages and the parsing (with
// QCommandLineParser) all come from that table.

#include "text/text.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace gsmalarm {

// A text of a command line's help (a summary, details, an option's help, a usage error's reason):
// English, its source, as the README and the English manual page show it; shown() gives it in the
// language in use (Chinese from translations/gsmalarm_zh_CN.ts). The tables take only this type,
// and only Help::english makes one, so that no help text escapes lupdate's eye.
class HelpText
{
public:
    HelpText() = default;
    const QString &source() const { return m_source; }
    QString shown() const { return helpShown(m_source); }
    bool isEmpty() const { return m_source.isEmpty(); }

private:
    friend struct Help;
    explicit HelpText(QString source) : m_source(std::move(source)) {}
    QString m_source;
};

// Help::english("English text") marks a help text: lupdate reads it as tr() in the context "help"
// into translations/gsmalarm_zh_CN.ts (GSMALARM_HELP_LUPDATE_OPTIONS in src/CMakeLists.txt), and
// nothing else goes there.
struct Help
{
    Q_DECLARE_TR_FUNCTIONS(help)
public:
    template <qsizetype N>
    static HelpText english(const char (&english)[N]) { return HelpText(QString::fromUtf8(english, N - 1)); }
};

// The version of every program and of the package, set once in the build (the project's version).
QString programVersion();

struct OptionSpec
{
    QString name;      // the long name without its dashes: "port"
    QString valueName; // "PORT"; empty for a flag. Words after the first are positional ("COMn PATH").
    HelpText help;     // one line or more, without the final newline
    bool required = false; // shown without brackets in the usage line; the command says when it is missing
};

struct CommandSpec
{
    QString name;      // the subcommand; empty for a program without subcommands
    QString arguments; // the positional arguments as the usage line shows them: "PAGE..."
    HelpText summary;  // one line, for the program's list of commands
    HelpText details;  // further lines of the command's own help; may be empty
    std::vector<OptionSpec> options;
};

struct ProgramSpec
{
    QString name;    // "gsmalarmctl"
    HelpText summary; // one line: what the program is (the manual page's NAME line)
    HelpText details; // after the summary in --help: what else to know (exit statuses, terms)
    // Without subcommands: commands holds one entry with an empty name, the program's own options.
    std::vector<CommandSpec> commands;
    bool hasSubcommands() const { return !(commands.size() == 1 && commands.front().name.isEmpty()); }
};

enum CommandLineExit { CommandLineOk = 0, CommandLineUsage = 2 };

// The usage line of one command: "gsmalarmctl write PAGE... [--port PORT] ...".
QString usageLine(const ProgramSpec &program, const CommandSpec &command);
// The help of a whole program: its usage, summary, every command with its options, details.
QString programHelp(const ProgramSpec &program);
// The help of one command: its usage line, summary, details and options.
QString commandHelp(const ProgramSpec &program, const CommandSpec &command);
const CommandSpec *findCommand(const ProgramSpec &program, const QString &name);

// The arguments of one command, parsed. --help prints the command's help, --version the
// version, an unknown option or a missing value a one-line reason with a pointer to --help.
class ParsedCommand
{
public:
    // arguments: after the program name and, with subcommands, after the command's name.
    // Returns the exit status when the program is done (help, version, bad usage), nothing when
    // the command is to run.
    std::optional<int> parse(const ProgramSpec &program, const CommandSpec &command, const QStringList &arguments);
    // The same in two steps: parse without a word (false when the arguments do not parse), then
    // print the help or the version when asked for (the exit status), else nothing.
    bool parseQuietly(const ProgramSpec &program, const CommandSpec &command, const QStringList &arguments);
    std::optional<int> answerHelpOrVersion() const;
    // After a failed parseQuietly: true when every option it did not know is one of names (and
    // so perhaps another part's to take), false for any other reason it failed.
    bool onlyUnknown(const QStringList &names) const;
    // After a failed parseQuietly: says why, as parse would have; returns CommandLineUsage.
    int usageError() const;

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    std::optional<QString> value(const QString &name) const;
    // Every value of an option given more than once, in order.
    QStringList values(const QString &name) const { return m_parser.values(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }

    // Prints "program command: reason" and the pointer to --help, in the language in use (reason:
    // a Help::english shown, its %1 filled); returns CommandLineUsage.
    int usageError(const QString &reason) const;

private:
    QCommandLineParser m_parser;
    QStringList m_arguments;
    const ProgramSpec *m_program = nullptr;
    const CommandSpec *m_command = nullptr;
};

// The first pass of a program with subcommands: --help, --version, `help [COMMAND]`, or the
// command with its own arguments (parsed in a second pass with ParsedCommand).
struct CommandChoice
{
    const CommandSpec *command = nullptr; // null: done, exitStatus says how
    QStringList arguments;
    int exitStatus = CommandLineOk;
};
CommandChoice chooseCommand(const ProgramSpec &program, const QStringList &arguments);

// The language of a program's texts. --lang LANG (or --lang=LANG; zh_CN or en), which every program
// takes anywhere on its command line, is taken out of arguments. Without it: fallback when given
// (the window's saved choice), else the locale (LC_ALL, LC_MESSAGES, LANG). The language is
// installed; an unknown one prints why and returns the exit status (bad usage).
std::optional<int> chooseLanguage(const ProgramSpec &program, QStringList *arguments, std::optional<Language> fallback = std::nullopt);

// Output as UTF-8, whatever the locale.
// Keeps Qt's own warnings and debug lines (a missing runtime folder, a font the platform lacks) off
// the user's terminal: our programs say what a user needs themselves. QT_LOGGING_RULES still turns
// them on for a developer. Call before the application object is made.
void keepQtMessagesToItself();

void writeOut(const QString &text);
void writeErr(const QString &text);

} // namespace gsmalarm
