/*
 * Turns the simulator's arguments into an Options object, guided by one static table of options.
 * parseOptions() has the general parser split the arguments by that table, converts the values
 * with the small parsers above it, and remembers the first bad one so that a single message is
 * printed. Options that take a code end up in the map byCode, one entry per code and one under
 * AllCodes. behaviourFor() later merges those two entries, so a code without an entry of its own
 * still gets what was given for "all".
 */
#include "sim/simoptions.h"

#include "commandline/commandline.h"

#include <QRegularExpression>

#include <algorithm>

namespace gsmalarm::sim {

// The simulator's command line, one row per option; --help and the manual page come from it.
const ProgramSpec &simProgram()
{
    const auto option = [](const char *name, const char *value, const HelpText &help) {
        return OptionSpec{QString::fromUtf8(name), QString::fromUtf8(value), help};
    };
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    // parseOptions() takes commands.front(), so the table needs its one command entry, and it
    // looks options up by the names written here: a name changed in one place must be changed in
    // the other.
    static const ProgramSpec program{
        QStringLiteral("gsmalarm-sim"),
        Help::english("simulated GSM alarm device on a pseudo-terminal"),
        Help::english("CODE: a command code such as 0x36, or 'all'. Options that take a CODE may be\n"
                      "repeated. Exit status: 0 ended by a signal or --drop, 1 the pseudo-terminal, the\n"
                      "link or the log could not be made, 2 bad usage.\n"
                      "See also gsmalarmctl(1) and gsmalarm(1)."),
        {{{}, {}, {},
          Help::english("Opens a pseudo-terminal, prints its path and answers like the device;\n"
                        "logs every frame received, decoded, and misbehaves on request."),
          {option("link", "PATH", Help::english("also reachable through the symbolic link PATH (removed on exit);\nrepeated: one device per PATH, each on a pseudo-terminal of\nits own, with the same options")),
           option("log", "FILE", Help::english("write the log to FILE as well as to standard output; with\nseveral --link, one --log per link in the same order (the\ndevices' logs then go to their files only)")),
           option("pace", "", Help::english("send replies at the speed of a 9600 bit/s line (about 1.04 ms\na byte)")),
           option("reply-delay", "MS", Help::english("wait MS milliseconds before every reply")),
           option("garbage", "", Help::english("send junk bytes before and after every reply")),
           option("imei", "DIGITS", Help::english("the IMEI the identity query shows (an even number of\nhexadecimal digits; default 123456789055559999)")),
           option("silent", "CODE", Help::english("never answer CODE")),
           option("late", "CODE:MS", Help::english("answer CODE MS milliseconds late")),
           option("short", "CODE:N", Help::english("answer CODE with N bytes too few")),
           option("bursts", "CODE[:GAPMS]", Help::english("answer CODE in two bursts with a gap (default 50 ms);\none-byte replies grow to 30 bytes")),
           option("drop", "CODE", Help::english("hang up the line when CODE arrives, then exit")),
           option("away-after", "CODE:MS", Help::english("after answering CODE, be off the line for MS ms (answer\nnothing), then come back as the next device; logs AWAY\nand BACK")),
           option("identity", "HEX", Help::english("answer the identity query with exactly these bytes (a reply\nof another shape)")),
           option("echo", "", Help::english("no device: a loopback plug that sends back every byte it\nreceives")),
           option("chatter", "MS", Help::english("no device: a line that sends a text line every MS ms and\nanswers nothing"))}}}};
    return program;
}

namespace {

std::optional<int> parseCode(const QString &text)
{
    // AllCodes is -1, outside the range 0 to 0xFF accepted below, so "all" cannot collide with a
    // real code.
    if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return AllCodes;
    bool ok = false;
    // Base 0 lets the prefix choose the base as in C: "0x36", "54" and "066" all give 54.
    const int code = text.toInt(&ok, 0);
    // A command code is one byte; behaviourFor() looks codes up as std::uint8_t, so a larger key
    // would never be found.
    if (!ok || code < 0 || code > 0xFF)
        return std::nullopt;
    return code;
}

// "CODE" or "CODE:NUMBER".
bool parseCodeAndNumber(const QString &text, int *code, int *number, bool numberRequired)
{
    // "0x36:200" gives two parts, "0x36" one, and "0x36:1:2" three, which is refused. An empty
    // text still gives one empty part, so first() has something to return and parseCode() refuses
    // it.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 2 || (numberRequired && parts.size() != 2))
        return false;
    const std::optional<int> parsed = parseCode(parts.first());
    if (!parsed)
        return false;
    *code = *parsed;
    // Without a second part *number is left alone, so the caller puts the default there
    // beforehand. "0x36:" does have a second part, an empty one, and fails even where the number
    // is optional. *code may already be set when the number fails; use both only after true.
    if (parts.size() == 2) {
        bool ok = false;
        *number = parts.at(1).toInt(&ok);
        if (!ok || *number < 0)
            return false;
    }
    return true;
}

bool parseHexPairs(const QString &text, QByteArray *bytes)
{
    // fromHex() skips characters that are not hexadecimal instead of failing, so the text is
    // checked first. Digits must come in pairs, at least one: "123456789055559999" gives 9 bytes,
    // while "123" and an empty text are refused.
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!hexPairs.match(text).hasMatch())
        return false;
    *bytes = QByteArray::fromHex(text.toLatin1());
    return true;
}

// *value is overwritten even on failure, with 0 for unreadable text or with the number that was
// too small, so it counts only when the result is true.
bool parseMilliseconds(const QString &text, int minimum, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
}

} // namespace

Misbehaviour Options::behaviourFor(std::uint8_t code) const
{
    Misbehaviour merged;
    // "all" comes first and the code itself second, which matters for the burst gap alone: the
    // later entry overwrites it. With --bursts all:80 and --bursts 0x36:20, code 0x36 gets a gap
    // of 20 and the other codes 80.
    for (const int key : {AllCodes, int(code)}) {
        const auto it = byCode.find(key);
        if (it == byCode.end())
            continue;
        const Misbehaviour &m = it->second;
        merged.silent = merged.silent || m.silent;
        merged.drop = merged.drop || m.drop;
        merged.bursts = merged.bursts || m.bursts;
        // Copied only from an entry that asks for bursts; otherwise an entry made for another
        // option would put its default of 50 over the gap given for "all".
        if (m.bursts)
            merged.burstGapMs = m.burstGapMs;
        // The larger number wins whichever entry it is in: --late all:100 with --late 0x36:40
        // makes 0x36 100 ms late. For awayMs the default -1 is below every accepted number, so it
        // survives only when neither entry sets one, and 0 still counts as given.
        merged.lateMs = std::max(merged.lateMs, m.lateMs);
        merged.shortBy = std::max(merged.shortBy, m.shortBy);
        merged.awayMs = std::max(merged.awayMs, m.awayMs);
    }
    return merged;
}

// Fills *options as it goes, so the object may be partly changed when a status is returned; use it
// only when the result is empty.
std::optional<int> parseOptions(const QStringList &arguments, Options *options)
{
    const ProgramSpec &program = simProgram();
    ParsedCommand parsed;
    if (const std::optional<int> done = parsed.parse(program, program.commands.front(), arguments))
        return done;
    if (!parsed.positional().isEmpty())
        return parsed.usageError(Help::english("unexpected argument '%1'").shown().arg(parsed.positional().first()));

    QString badOption;
    QString badValue;
    // Keeps the first failure and ignores later ones. First means in the order of the checks
    // below, not in the order on the command line.
    const auto check = [&](bool ok, const QString &name, const QString &value) {
        if (!ok && badOption.isEmpty()) {
            badOption = name;
            badValue = value;
        }
    };
    options->links = parsed.values(QStringLiteral("link"));
    options->logPaths = parsed.values(QStringLiteral("log"));
    // value(0) gives an empty string when the list is empty, so neither option has to be present.
    options->link = options->links.value(0);
    options->logPath = options->logPaths.value(0);
    // One log is allowed even without a link, hence the maximum with 1. Two links accept no log or
    // exactly two; a single log for two links fails the second condition, since the devices could
    // not be told apart by position.
    if (options->logPaths.size() > std::max<qsizetype>(1, options->links.size())
        || (options->links.size() > 1 && !options->logPaths.isEmpty() && options->logPaths.size() != options->links.size()))
        return parsed.usageError(Help::english("--log: one per --link, or none").shown());
    options->pace = parsed.isSet(QStringLiteral("pace"));
    options->garbage = parsed.isSet(QStringLiteral("garbage"));
    options->echo = parsed.isSet(QStringLiteral("echo"));
    if (const auto value = parsed.value(QStringLiteral("reply-delay")))
        check(parseMilliseconds(*value, 0, &options->replyDelayMs), QStringLiteral("reply-delay"), *value);
    // The minimum is 1 because chatterMs is 0 when the option is absent; an accepted 0 would look
    // the same as no option.
    if (const auto value = parsed.value(QStringLiteral("chatter")))
        check(parseMilliseconds(*value, 1, &options->chatterMs), QStringLiteral("chatter"), *value);
    if (const auto value = parsed.value(QStringLiteral("imei")))
        check(parseHexPairs(*value, &options->imei), QStringLiteral("imei"), *value);
    if (const auto value = parsed.value(QStringLiteral("identity"))) {
        // Parsed into a local because identity is optional and must stay unset when the option is
        // absent. A bad value leaves bytes empty, and the usage error below then ends the run.
        QByteArray bytes;
        check(parseHexPairs(*value, &bytes), QStringLiteral("identity"), *value);
        options->identity = bytes;
    }

    // The options by code, each possibly repeated.
    struct CodeOption
    {
        const char *name;
        bool numberRequired;
        int defaultNumber;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*apply)(Misbehaviour &, int);
    };
    static const CodeOption codeOptions[] = {
        {"silent", false, 0, [](Misbehaviour &m, int) { m.silent = true; }},
        {"drop", false, 0, [](Misbehaviour &m, int) { m.drop = true; }},
        {"late", true, 0, [](Misbehaviour &m, int n) { m.lateMs = n; }},
        {"short", true, 0, [](Misbehaviour &m, int n) { m.shortBy = n; }},
        {"bursts", false, 50, [](Misbehaviour &m, int n) { m.bursts = true; m.burstGapMs = n; }},
        {"away-after", true, 0, [](Misbehaviour &m, int n) { m.awayMs = n; }},
    };
    for (const CodeOption &option : codeOptions) {
        const QString name = QString::fromLatin1(option.name);
        for (const QString &value : parsed.values(name)) {
            int code = 0;
            // Reset for each value, so a number from one repetition does not leak into the next:
            // "--bursts 1:20 --bursts 2" gives code 2 the default of 50.
            int number = option.defaultNumber;
            const bool ok = parseCodeAndNumber(value, &code, &number, option.numberRequired);
            check(ok, name, value);
            // Indexing byCode creates the entry if needed, so different options for one code
            // gather in one Misbehaviour. After a failed parse it would create an entry for a code
            // nobody gave. The same option repeated for the same code overwrites its number: the
            // last one counts.
            if (ok)
                option.apply(options->byCode[code], number);
        }
    }
    if (!badOption.isEmpty())
        return parsed.usageError(Help::english("bad value '%1' for --%2").shown().arg(badValue, badOption));
    return std::nullopt;
}

} // namespace gsmalarm::sim
