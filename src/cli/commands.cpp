/*
 * Keeps the table of gsmalarmctl's commands: each entry pairs a usage (name, arguments, options,
 * help) with the function that runs it. The program description is derived from that table by
 * copying every entry's usage, so a command added to the table reaches the help without a second
 * edit. The option builders give commands that share an option the same name and wording. Of the
 * runners, only the one for frames is defined here: it turns a page id into a byte map, or into
 * frames packed from the stored values with their secret bytes masked, and it sends nothing.
 */
#include "cli/commands.h"
#include "text/text.h"
#include "cli/cardcommand.h"
#include "cli/linkcommands.h"
#include "cli/productioncommands.h"

#include "frame/commandframe.h"
#include "pages/framedecoder.h"
#include "pages/layoutmap.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <algorithm>

namespace gsmalarm {

namespace {

// A frame as `frames` prints it: hexadecimal pairs, each byte of a secret field (page 7's
// passphrase) as "**", as the traffic trace shows it.
QString maskedHex(const QByteArray &bytes, const std::vector<std::pair<int, int>> &hidden)
{
    QStringList pairs;
    for (int i = 0; i < bytes.size(); ++i) {
        // Spans are closed at both ends: with {4, 6} the bytes at offsets 4, 5 and 6 are masked
        // and 7 is shown. Offsets count from the frame's first byte, overlapping spans do no harm
        // because one match is enough, and an empty list masks nothing.
        const bool masked = std::any_of(hidden.begin(), hidden.end(), [i](const auto &span) { return i >= span.first && i <= span.second; });
        // The quint8 cast matters where char is signed: 0xFF would otherwise be negative and not
        // print as the pair FF. Width 2 with a '0' fill gives 0x0A as 0A, so a shown byte and a
        // masked one both take two characters and the pairs still line up with the offsets.
        pairs << (masked ? QStringLiteral("**") : QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper());
    }
    return pairs.join(QLatin1Char(' '));
}

} // namespace

// The default is not filled in by the table: an absent --port reaches choosePort
// (cli/linkcommands.cpp) as an empty optional, and page 1's choice is looked up there. The station
// command spells out a port option of its own, since it accepts the option more than once.
OptionSpec portOption()
{
    return {QStringLiteral("port"), QStringLiteral("PORT"),
            Help::english("the device: COM1-COM6 (through the map that `ports` shows)\n"
                          "or a device path; default: the COM port chosen on page 1")};
}

OptionSpec traceOption()
{
    return {QStringLiteral("trace"), QStringLiteral("FILE"),
            Help::english("append every frame sent and every reply received,\ndecoded, to FILE")};
}

// Used by both station and record, so the two commands describe the same URL forms and the same
// default.
OptionSpec recordOption()
{
    return {QStringLiteral("record"), QStringLiteral("URL"),
            Help::english("the production record: postgresql://USER@HOST[:PORT]/DBNAME\n"
                          "or sqlite:PATH (default: a SQLite file in the store folder)")};
}

// In the table below only station takes this one. The record command has its own --station,
// because there the name selects rows instead of labelling them.
OptionSpec stationOption()
{
    return {QStringLiteral("station"), QStringLiteral("NAME"), Help::english("the station's name in the record (default: the host name)")};
}

// Checks come before any work: the argument count, then the page id, and only then the store. A
// usage error or a --layout request therefore never touches the settings folder. Results go to
// standard output, refusals and read errors to standard error.
int runFrames(const ParsedCommand &command)
{
    const QStringList arguments = command.positional();
    if (arguments.size() != 1)
        return command.usageError(arguments.isEmpty() ? Help::english("PAGE missing").shown() : Help::english("one PAGE only").shown());
    const QString id = arguments.first();
    const bool layout = command.isSet(QStringLiteral("layout"));
    // Page 1 is answered before the page lookup because its one frame, the identity query, is
    // built without any stored value. Neither the store nor the masking is involved, so --store
    // and --show-passphrase change nothing here.
    if (id == QLatin1String("1")) {
        printLine(layout ? layoutMarkdown(portPage().displayName, {identityQueryLayout()}) : identityQueryFrame().toHex());
        return ExitOk;
    }
    // An unknown id gives a null pointer, and everything after this check dereferences the page.
    const PageSpec *page = pageById(id);
    if (!page)
        return command.usageError(Help::english("unknown page '%1' (PAGE: 1-9 or ring)").shown().arg(id));
    // The byte map comes from the page's table alone, so this returns before the store is opened
    // and works even when the settings folder is missing or unreadable.
    if (layout) {
        printLine(layoutMarkdown(page->displayName, pageLayout(*page)));
        return ExitOk;
    }
    SettingsStore store = openStore(command.value(QStringLiteral("store")));
    // When a value file cannot be read, storedValuesRead has already printed why, so only the
    // status is left to return. Going on would print bytes that a write with the real values would
    // not send.
    const SettingsStore::Loaded<ValueSet> loaded = loadPageValues(store, *page);
    if (!storedValuesRead(loaded.unreadable))
        return ExitFailed;
    const ValueSet &values = loaded.value;
    std::vector<CommandFrame> frames;
    // All frames are packed before the first is printed, so a refused value leaves standard output
    // empty instead of holding part of a page. The status is 2, not 1, because the help counts a
    // value that cannot be sent together with bad usage.
    if (const PackRefusals refusals = packPageRefusals(*page, values, &frames); !refusals.empty()) {
        printError(refusalsMessage(refusals));
        return ExitUsage;
    }
    const bool showSecrets = command.isSet(QStringLiteral("show-passphrase"));
    // The hidden spans are worked out anew from each frame's own bytes, because offsets found in
    // one frame need not hold for the next. With --show-passphrase that lookup is skipped and the
    // frame prints itself.
    for (const CommandFrame &frame : frames)
        printLine(showSecrets ? frame.toHex() : maskedHex(frame.bytes(), hiddenSpans(frame.bytes(), tracedSecrets())));
    return ExitOk;
}

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers. Being local to the function, the table does not depend on the initialization order of
// other source files, and C++ runs its initializer once even if threads race to it.
const std::vector<CliCommand> &cliCommands()
{
    // In an option the second string names its value; an empty one, as for --layout, marks a flag
    // that the runner reads with isSet. Runners look options up by these names as plain strings,
    // so a name changed here must be changed in the runner too: the compiler will not notice a
    // mismatch.
    static const std::vector<CliCommand> commands = {
        {{QStringLiteral("frames"), QStringLiteral("PAGE"),
          Help::english("print the frames a page's write would send, one line per frame,\nin hexadecimal; "
                        "--layout prints where each byte comes from"),
          Help::english("PAGE: 1 (the identity query), 2-9, ring (ring control of relays 1-7).\n"
                        "The frames are built from the stored values; nothing is sent.\n"
                        "--layout prints, in Markdown, one table per frame from the page's table: each\n"
                        "field's offset, length, encoding, control and caption, the header, the bytes\n"
                        "the page's own rule fills and the unused bytes (FF); no value is read.\n"
                        "Page 7's passphrase is shown as ** (one per byte) unless --show-passphrase.\n"
                        "Exit status: 0 printed, 2 bad usage or a value that cannot be sent."),
          {storeOption(), {QStringLiteral("layout"), {}, Help::english("print the byte map of each frame instead of its bytes")},
           {QStringLiteral("show-passphrase"), {}, Help::english("print page 7's passphrase bytes instead of **")}}},
         runFrames},
        {{QStringLiteral("query"), {}, Help::english("ask the device for its model and IMEI"),
          Help::english("Exit status: 0 the device answered with the identity of a correct link,\n"
                        "1 no answer or the port failed, 2 bad usage, 4 something answered\n"
                        "that is not the device (a loop-back plug, another number, junk)."),
          {portOption(), storeOption(), traceOption()}},
         runQuery},
        {{QStringLiteral("write"), QStringLiteral("PAGE..."),
          Help::english("write pages (2-9, ring) in the order given, with the stored values;\none line per page"),
          Help::english("Exit status: 0 every page answered, 1 any failed, 2 bad usage or a value\n"
                        "that cannot be sent (nothing is sent for that page)."),
          {portOption(), storeOption(), traceOption()}},
         runWrite},
        {{QStringLiteral("batch"), {}, Help::english("write pages 2 to 7 one after another, as page 1's batch button does"),
          Help::english("50 ms pass between the pages.\n"
                        "Exit status: 0 every page answered, 1 any failed, 2 bad usage or a value\n"
                        "that cannot be sent."),
          {portOption(), storeOption(), traceOption()}},
         runBatch},
        {{QStringLiteral("ports"), {}, Help::english("show where COM1-COM6 lead and the serial ports present;\n--set changes the map, --find looks for the device"),
          Help::english("Example: gsmalarmctl ports --set COM1 /dev/ttyUSB0\n"
                        "--find asks every serial port present and every path COM1-COM6 lead to, all\n"
                        "at the same time (about a second in all), for the device's identity (nothing\n"
                        "else is sent; a port another program holds is left alone), and prints one line\n"
                        "per port.\n"
                        "Exit status: 0 shown (--find: exactly one device answered), 1 the map could not\n"
                        "be saved (--find: no device answered), 2 bad usage, 3 (--find) several devices\n"
                        "answered: nothing is chosen; 130 (--find) stopped by Ctrl-C: every port\n"
                        "closed, nothing is chosen."),
          {storeOption(), {QStringLiteral("set"), QStringLiteral("COMn PATH"), Help::english("let COMn (COM1-COM6) lead to the device PATH")},
           {QStringLiteral("find"), {}, Help::english("look for the device on every port")},
           {QStringLiteral("use"), {}, Help::english("with --find: choose the one device found as page 1's COM port\n"
                                                     "(and point a COM option at it where none does)")},
           {QStringLiteral("com-only"), {}, Help::english("with --find: ask only the paths COM1-COM6 lead to")}}},
         runPorts},
        {{QStringLiteral("station"), {},
          Help::english("production line: wait for a device, write the pages with the stored values,\n"
                        "print PASS or FAIL with its IMEI, wait for the next device; Ctrl-C ends"),
          Help::english("Each device's row is kept in the production record before its PASS or FAIL\n"
                        "is printed. With a server, rows wait on this machine while it cannot be\n"
                        "reached and are sent between devices; the password comes from PGPASSWORD\n"
                        "or ~/.pgpass, never from the URL.\n"
                        "Exit status: 0 every device passed, 1 any failed or a row was not kept,\n"
                        "2 bad usage or settings that cannot be sent."),
          {{QStringLiteral("pages"), QStringLiteral("LIST"), Help::english("the pages to write, as 2-7 (the default), 2,4,6 or 2-9,ring")},
           {QStringLiteral("port"), QStringLiteral("PORT"),
            Help::english("the device: COM1-COM6 or a device path (default: page 1's COM\n"
                          "port); more than once: one lane per port, each writing its own\n"
                          "devices at the same time ([COM2] before each of its lines)")},
           {QStringLiteral("log"), QStringLiteral("FILE"), Help::english("also append one CSV row per device to FILE")},
           recordOption(),
           stationOption(),
           storeOption(),
           traceOption(),
           {QStringLiteral("count"), QStringLiteral("N"), Help::english("end after N devices")}}},
         runStation},
        {{QStringLiteral("record"), QStringLiteral("export|summary|status|sync"),
          Help::english("read the production record: every device as CSV (export), or\nPASS and FAIL per station and day (summary);\n"
                        "this PC's queue for a record server: what waits (status), send it now (sync)"),
          Help::english("export prints a header line and one row per device, oldest first; summary\n"
                        "prints station,day,pass,fail per station and UTC day. status lists the rows\n"
                        "of the store folder's queue that wait, per server; sync sends them to every\n"
                        "server they wait for (sending twice never doubles a row).\n"
                        "Exit status: 0 printed (sync: nothing waits any more), 1 the record could\n"
                        "not be read (sync: rows still wait), 2 bad usage."),
          {recordOption(),
           {QStringLiteral("since"), QStringLiteral("DATE"), Help::english("only devices from this UTC day on (YYYY-MM-DD)")},
           {QStringLiteral("station"), QStringLiteral("NAME"), Help::english("only this station's devices")},
           storeOption()}},
         runRecord},
        {{QStringLiteral("export"), QStringLiteral("FILE"),
          Help::english("write every stored value of pages 1-9 and the ring window to a settings\nprofile (UTF-8 text)"),
          Help::english("Exit status: 0 written, 1 not, 2 bad usage."),
          {storeOption()}},
         runExport},
        {{QStringLiteral("import"), QStringLiteral("FILE"),
          Help::english("read a settings profile into the store; nothing changes unless the whole\nfile is valid"),
          Help::english("Exit status: 0 imported, 1 not (the store is as it was), 2 bad usage."),
          {storeOption()}},
         runImport},
        cardCommand(),
    };
    return commands;
}

// The first call also builds the cliCommands() table if it does not exist yet. The dependency must
// stay one-way: if building that table ever called back into this function, a static's initializer
// would be re-entered, which is undefined behaviour.
const ProgramSpec &cliProgram()
{
    // The lambda, called on the spot, lets the command list be filled by a loop while the static
    // itself stays const.
    static const ProgramSpec program = [] {
        ProgramSpec table{QStringLiteral("gsmalarmctl"),
                         Help::english("command line of the GSM SMS alarm settings tool"),
                         Help::english("PORT: COM1-COM6 (through the map that `ports` shows) or a device path;\n"
                                       "the default is the COM port chosen on page 1 of the window.\n"
                                       "Exit status: 0 done, 1 the device or a file failed, 2 bad usage\n"
                                       "(each command's --help says more).\n"
                                       "--lang zh_CN|en: the language of the messages, with any command;\n"
                                       "without it, the locale's (LC_ALL, LC_MESSAGES, LANG): Chinese for zh_*,\n"
                                       "else English."),
                         {}};
        // Only the usage is copied; the function to run stays in cliCommands(). Both lists have
        // the same order, frames first, so the help follows the order of the table above.
        for (const CliCommand &command : cliCommands())
            table.commands.push_back(command.usage);
        return table;
    }();
    return program;
}

} // namespace gsmalarm
