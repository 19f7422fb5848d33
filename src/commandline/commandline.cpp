/*
 * Reads a command line in stages and writes the help and the refusals. chooseLanguage comes first:
 * it takes --lang out of the arguments and sets the language that later texts are shown in.
 * chooseCommand then reads what stands before the command word and leaves the rest alone, and
 * ParsedCommand parses that rest with the command's own options. The same CommandSpec feeds the
 * parser, the usage line and the help, so a change to it reaches all three. Requested help goes to
 * standard output; refusals go to standard error with CommandLineUsage.
 */
#include "commandline/commandline.h"

#include <QLoggingCategory>
#include <cstdio>

namespace gsmalarm {

namespace {

// Where the help text starts, counted with the two leading spaces of the label.
constexpr qsizetype OptionColumn = 22;

// The columns a text takes on a terminal: two for a Chinese character or full-width sign.
qsizetype columns(const QString &text)
{
    // A surrogate pair is counted once, as two columns, at its high half. From U+2E80 on a
    // character takes two, except the half-width forms U+FF61 to U+FFDC: "中a" gives 3.
    qsizetype width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isLowSurrogate())
            continue;
        width += (c.isHighSurrogate() || (u >= 0x2E80 && !(u >= 0xFF61 && u <= 0xFFDC))) ? 2 : 1;
    }
    return width;
}

// "usage: ", and the spaces that put a following line under the text after it.
QString usagePrefix()
{
    return Help::english("usage: ").shown();
}

QString usageIndent()
{
    // Measured in columns and not in characters, or the lines would not align under a Chinese
    // prefix.
    return QString(columns(usagePrefix()), QLatin1Char(' '));
}

// Ends with its own line break, so callers must not add another.
QString tryHelp(const QString &path)
{
    return Help::english("Try '%1 --help' for more information.").shown().arg(path) + QLatin1Char('\n');
}

QString optionLabel(const OptionSpec &option)
{
    QString label = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        label += QLatin1Char(' ') + option.valueName;
    return label;
}

// "  --port PORT         the device ...", the help's lines under each other.
QString optionLines(const QString &label, const QString &help)
{
    const QString indent(OptionColumn, QLatin1Char(' '));
    QString text = QStringLiteral("  ") + label;
    const QStringList lines = help.split(QLatin1Char('\n'));
    // At least two spaces must separate label and help. A label of 18 characters makes 20 with its
    // indent and just fits; one of 19 would leave a single space, so its help starts on the next
    // line.
    if (text.size() + 2 > OptionColumn)
        text += QLatin1Char('\n') + indent;
    else
        text += QString(OptionColumn - text.size(), QLatin1Char(' '));
    text += lines.join(QLatin1Char('\n') + indent);
    return text + QLatin1Char('\n');
}

// The help and version lines are added by hand because they are not in command.options;
// parseQuietly adds the same two to the parser.
QString optionsSection(const CommandSpec &command, bool withVersion)
{
    QString text = Help::english("options:").shown() + QLatin1Char('\n');
    for (const OptionSpec &option : command.options)
        text += optionLines(optionLabel(option), option.help.shown());
    text += optionLines(QStringLiteral("-h, --help"), Help::english("print this help and exit").shown());
    if (withVersion)
        text += optionLines(QStringLiteral("--version"), Help::english("print the version and exit").shown());
    return text;
}

QString indented(const QString &text, const QString &indent)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Empty lines get no indent, so no trailing spaces appear. A final line break survives,
        // since split gives an empty last part and join puts the break back.
        if (!line.isEmpty())
            line.prepend(indent);
    }
    return lines.join(QLatin1Char('\n'));
}

// Why the parser refused arguments, in our words and the language in use (Qt's own reasons are
// English unless Qt's translations are installed): an unknown option named as it was typed
// ("--bogus", not "bogus"), a value missing after the last option, a value given to a flag.
// command: the options the arguments were parsed with; null for the first pass (--help, --version).
QString parseErrorText(const QCommandLineParser &parser, const QStringList &arguments, const CommandSpec *command)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // Qt reports the bare name, so the arguments are searched for the word as typed, without
        // its value: "--bogus=3" is named as "--bogus". If none matches, the bare name is used.
        for (const QString &argument : arguments) {
            const QString typed = argument.section(QLatin1Char('='), 0, 0);
            if (typed == QStringLiteral("--") + unknown.first() || typed == QStringLiteral("-") + unknown.first())
                return Help::english("unknown option '%1'").shown().arg(typed);
        }
        return Help::english("unknown option '%1'").shown().arg(unknown.first());
    }
    // Looks for the two mistakes with values from left to right and reports the first one found.
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == QLatin1String("--"))
            break;
        // Plain words are skipped, and so is a lone "-", which is not an option.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            continue;
        const QString typed = argument.section(QLatin1Char('='), 0, 0);
        const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
        const OptionSpec *option = nullptr;
        if (command) {
            for (const OptionSpec &candidate : command->options) {
                if (candidate.name == name)
                    option = &candidate;
            }
        }
        const bool takesValue = option && !option->valueName.isEmpty();
        // A value can only be missing after the last argument; anywhere else the next word is
        // taken as the value. typed equals argument when no "=" was given.
        if (takesValue && typed == argument && index + 1 == arguments.size())
            return Help::english("Missing value after '%1'").shown().arg(typed);
        // On the first pass command is null, so no option is known to take a value and "--help=1"
        // is refused here.
        if (!takesValue && typed != argument)
            return Help::english("Unexpected value after '%1'").shown().arg(typed);
    }
    QString reason = parser.errorText();
    // Qt's own reason is the last resort. Its full stop is dropped and its lines are joined, so
    // that it fits the one-line message.
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.replace(QLatin1Char('\n'), QStringLiteral("; "));
}

QString commandPath(const ProgramSpec &program, const CommandSpec &command)
{
    // An empty name stands for the program's run without a command, which has no second word.
    return command.name.isEmpty() ? program.name : program.name + QLatin1Char(' ') + command.name;
}

// The words of a command's usage after its path: the arguments, then each option whole, in
// brackets unless the command needs it ("[--port PORT]", "--out FILE").
QStringList usageWords(const CommandSpec &command)
{
    // Empty parts are skipped so that a command without arguments gives no words instead of one
    // empty word.
    QStringList words = command.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const OptionSpec &option : command.options)
        words << (option.required ? optionLabel(option) : QStringLiteral("[") + optionLabel(option) + QLatin1Char(']'));
    return words;
}

// "usage: " and the usage line, broken before an option where it would pass 80 columns; the
// lines after the first start under the first argument.
QString usageHeader(const ProgramSpec &program, const CommandSpec &command)
{
    const QString path = commandPath(program, command);
    // For "usage: " and "gsmalarmctl station" this is 7 + 19 + 1 = 27, the column where the first
    // argument starts.
    const QString indent(columns(usagePrefix()) + path.size() + 1, QLatin1Char(' '));
    QString text = usagePrefix() + path;
    qsizetype column = columns(text);
    for (const QString &word : usageWords(command)) {
        // The second condition keeps the first word on the first line however long it is: with an
        // indent of 27, column starts at 26. Later, at column 70, a word of 13 would end at 84, so
        // it moves to a new line and column becomes 27 + 13 = 40. An option and its value are one
        // word and are never parted.
        if (column + 1 + word.size() > 80 && column > indent.size()) {
            text += QLatin1Char('\n') + indent + word;
            column = indent.size() + word.size();
        } else {
            text += QLatin1Char(' ') + word;
            column += 1 + word.size();
        }
    }
    return text;
}

} // namespace

QString programVersion()
{
    return QStringLiteral(GSMALARM_VERSION);
}

void writeOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    // Flushed at once, so the text does not wait in the buffer behind something written later by
    // another way.
    std::fflush(stdout);
}

void writeErr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

// The usage in one unbroken line, without the "usage: " prefix; programHelp uses it for its list
// of commands.
QString usageLine(const ProgramSpec &program, const CommandSpec &command)
{
    return (QStringList{commandPath(program, command)} + usageWords(command)).join(QLatin1Char(' '));
}

// An empty name finds the run without a command, if the program has one. The result points into
// program.commands, so it is valid only as long as that list is unchanged.
const CommandSpec *findCommand(const ProgramSpec &program, const QString &name)
{
    for (const CommandSpec &command : program.commands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString programHelp(const ProgramSpec &program)
{
    // Without subcommands the first entry of commands is the whole program, so the list must not
    // be empty here.
    if (!program.hasSubcommands()) {
        QString text = QStringLiteral("%1\n\n%2 - %3\n").arg(usageHeader(program, program.commands.front()), program.name, program.summary.shown());
        if (!program.commands.front().details.isEmpty())
            text += program.commands.front().details.shown() + QLatin1Char('\n');
        text += QLatin1Char('\n') + optionsSection(program.commands.front(), true);
        if (!program.details.isEmpty())
            text += QLatin1Char('\n') + program.details.shown() + QLatin1Char('\n');
        return text;
    }
    // A program that also runs without a command (the benchmark) has no `help` command.
    const bool runsAlone = findCommand(program, QString()) != nullptr;
    // The arguments are put in with one arg() call, so a percent sign in a summary is not taken
    // for a place to fill. %4 sets the further usage lines under the first.
    QString text = QStringLiteral("%1%2 %3\n%4%2 COMMAND --help\n%4%2 --help | --version\n\n%2 - %5\n\n%6\n")
                       .arg(usagePrefix(), program.name,
                            runsAlone ? QStringLiteral("[COMMAND] [OPTIONS]") : QStringLiteral("COMMAND [ARGUMENTS] [OPTIONS]"),
                            usageIndent(), program.summary.shown(), Help::english("commands:").shown());
    for (const CommandSpec &command : program.commands) {
        // Cuts the program's name and the space after it: "gsmalarmctl export FILE" is listed as
        // "export FILE".
        text += QStringLiteral("  ") + usageLine(program, command).mid(program.name.size() + 1) + QLatin1Char('\n');
        text += indented(command.summary.shown(), QStringLiteral("      ")) + QLatin1Char('\n');
        // The program's run without a command has no help of its own: its options are here.
        if (command.name.isEmpty()) {
            for (const OptionSpec &option : command.options)
                text += indented(optionLines(optionLabel(option), option.help.shown()), QStringLiteral("    "));
        }
    }
    if (!runsAlone)
        text += QStringLiteral("  help [COMMAND]\n") + indented(Help::english("print this help, or the help of one command").shown(), QStringLiteral("      ")) + QLatin1Char('\n');
    if (!program.details.isEmpty())
        text += QLatin1Char('\n') + program.details.shown() + QLatin1Char('\n');
    return text;
}

QString commandHelp(const ProgramSpec &program, const CommandSpec &command)
{
    // The run without a command is described in the program's help, so that is shown instead.
    if (command.name.isEmpty())
        return programHelp(program);
    QString text = QStringLiteral("%1\n\n%2\n").arg(usageHeader(program, command), command.summary.shown());
    if (!command.details.isEmpty())
        text += command.details.shown() + QLatin1Char('\n');
    return text + QLatin1Char('\n') + optionsSection(command, true);
}

std::optional<QString> ParsedCommand::value(const QString &name) const
{
    // Tells an option not given, nullopt, from one given with an empty value. If it was given
    // several times, the parser returns the last value: --port COM2 --port COM3 gives COM3.
    if (!m_parser.isSet(name))
        return std::nullopt;
    return m_parser.value(name);
}

// Needs the program and command that parseQuietly stores. The status is returned so that a caller
// can print and leave in one statement.
int ParsedCommand::usageError(const QString &reason) const
{
    const QString path = commandPath(*m_program, *m_command);
    writeErr(QStringLiteral("%1: %2\n").arg(path, reason) + tryHelp(path));
    return CommandLineUsage;
}

bool ParsedCommand::parseQuietly(const ProgramSpec &program, const CommandSpec &command, const QStringList &arguments)
{
    // Only the addresses are kept, so both specs must outlive this object. The parser keeps the
    // options added below, so a second command needs a fresh ParsedCommand.
    m_program = &program;
    m_command = &command;
    for (const OptionSpec &option : command.options) {
        // Qt takes an option without a value name as a flag. Otherwise the first word of valueName
        // is enough, because the help is written here and not by Qt.
        if (option.valueName.isEmpty())
            m_parser.addOption(QCommandLineOption(option.name));
        else
            m_parser.addOption(QCommandLineOption(option.name, option.help.source(), option.valueName.section(QLatin1Char(' '), 0, 0)));
    }
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    m_parser.addOption(QCommandLineOption(QStringLiteral("version")));
    // "-pages" is a mistyped "--pages", not "-p -a -g -e -s".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_arguments = arguments;
    // The parser skips the first entry as the program's name; without it the first real argument
    // would be lost.
    return m_parser.parse(QStringList{program.name} + arguments);
}

std::optional<int> ParsedCommand::answerHelpOrVersion() const
{
    // Help wins when both are given. parse() gets here only after the arguments were accepted, so
    // "--help --bogus" is refused and shows no help.
    if (m_parser.isSet(QStringLiteral("help"))) {
        writeOut(commandHelp(*m_program, *m_command));
        return CommandLineOk;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("%1 %2\n").arg(m_program->name, programVersion()));
        return CommandLineOk;
    }
    return std::nullopt;
}

bool ParsedCommand::onlyUnknown(const QStringList &names) const
{
    const QStringList unknown = m_parser.unknownOptionNames();
    // No unknown options at all gives false, so a true result means that there were some and that
    // names holds each of them.
    if (unknown.isEmpty())
        return false;
    for (const QString &name : unknown) {
        if (!names.contains(name))
            return false;
    }
    return true;
}

int ParsedCommand::usageError() const
{
    return usageError(parseErrorText(m_parser, m_arguments, m_command));
}

// nullopt means go on and run the command; a number is the exit status, with the message or the
// help already written.
std::optional<int> ParsedCommand::parse(const ProgramSpec &program, const CommandSpec &command, const QStringList &arguments)
{
    if (!parseQuietly(program, command, arguments))
        return usageError();
    return answerHelpOrVersion();
}

std::optional<int> chooseLanguage(const ProgramSpec &program, QStringList *arguments, std::optional<Language> fallback)
{
    std::optional<QString> named;
    // The index moves on only past words that stay. After a removal the next word has slipped into
    // the same place. A later --lang replaces an earlier one, whose value is then not checked:
    // "--lang xx --lang en" gives en.
    for (int index = 0; index < arguments->size();) {
        const QString &argument = arguments->at(index);
        if (argument == QLatin1String("--")) {
            break;
        } else if (argument == QLatin1String("--lang")) {
            if (index + 1 == arguments->size()) {
                // Said in the language an earlier --lang named, else the one the program would use.
                const std::optional<Language> earlier = named ? languageNamed(*named) : std::nullopt;
                useLanguage(earlier.value_or(fallback.value_or(languageOfEnvironment())));
                writeErr(program.name + QStringLiteral(": ") + Help::english("Missing value after '%1'").shown().arg(argument)
                         + QLatin1Char('\n') + tryHelp(program.name));
                return CommandLineUsage;
            }
            // argument refers into the list, so the value is copied out before anything is
            // removed.
            named = arguments->at(index + 1);
            arguments->remove(index, 2);
        } else if (argument.startsWith(QLatin1String("--lang="))) {
            // "--lang=" has 7 characters, so "--lang=en" leaves "en". With nothing after the sign
            // the name is empty and is judged below like any other.
            named = argument.mid(7);
            arguments->removeAt(index);
        } else {
            ++index;
        }
    }
    std::optional<Language> language = fallback;
    if (named) {
        language = languageNamed(*named);
        if (!language) {
            // Said in the language the program would have used without --lang.
            useLanguage(fallback.value_or(languageOfEnvironment()));
            // A value is echoed only as far as a person reads it (a pasted file can come in as one).
            constexpr int Echoed = 20;
            // A name of 25 characters is shown as its first 20 and three dots.
            const QString echoed = named->size() > Echoed ? named->left(Echoed) + QStringLiteral("...") : *named;
            writeErr(Help::english("%1: unknown language '%2' (zh_CN or en)").shown().arg(program.name, echoed) + QLatin1Char('\n')
                     + tryHelp(program.name));
            return CommandLineUsage;
        }
    }
    // The order of choice is --lang, then the caller's fallback, then the environment.
    useLanguage(language.value_or(languageOfEnvironment()));
    return std::nullopt;
}

// A null command in the result means that the program is finished: the answer or refusal is
// already written and the caller returns exitStatus. Help and version leave that status as
// CommandChoice sets it.
CommandChoice chooseCommand(const ProgramSpec &program, const QStringList &arguments)
{
    CommandChoice choice;
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything from the command on is the command's, for the second pass.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QString pointer = tryHelp(program.name);
    if (!parser.parse(QStringList{program.name} + arguments)) {
        writeErr(QStringLiteral("%1: %2\n%3").arg(program.name, parseErrorText(parser, arguments, nullptr), pointer));
        choice.exitStatus = CommandLineUsage;
        return choice;
    }
    QStringList rest = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(programHelp(program));
        return choice;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("%1 %2\n").arg(program.name, programVersion()));
        return choice;
    }
    // No command at all is a usage error, so the whole help goes to standard error.
    if (rest.isEmpty()) {
        writeErr(programHelp(program));
        choice.exitStatus = CommandLineUsage;
        return choice;
    }
    const QString name = rest.takeFirst();
    // Handled before the table is searched, so a command named "help" in the table would not be
    // reached.
    if (name == QLatin1String("help")) {
        if (rest.isEmpty()) {
            writeOut(programHelp(program));
        } else if (const CommandSpec *command = findCommand(program, rest.first()); command && rest.size() == 1) {
            writeOut(commandHelp(program, *command));
        } else {
            // Also reached for more than one word after help; they are joined, so "help export
            // import" names 'export import' as the unknown command.
            writeErr(QStringLiteral("%1 help: %2\n%3")
                         .arg(program.name, Help::english("unknown command '%1'").shown().arg(rest.join(QLatin1Char(' '))), pointer));
            choice.exitStatus = CommandLineUsage;
        }
        return choice;
    }
    choice.command = findCommand(program, name);
    if (!choice.command) {
        writeErr(QStringLiteral("%1: %2\n%3").arg(program.name, Help::english("unknown command '%1'").shown().arg(name), pointer));
        choice.exitStatus = CommandLineUsage;
        return choice;
    }
    choice.arguments = rest;
    return choice;
}

// Silences the debug, info and warning messages of every logging category and leaves the critical
// ones. main calls it before the application object is made, so messages from its start-up are
// covered too.
void keepQtMessagesToItself()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
}

} // namespace gsmalarm
