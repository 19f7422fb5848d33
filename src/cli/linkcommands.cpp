// gsmalarmctl query / write / batch / ports: the same exchanges as the window, printed.
#include "cli/linkcommands.h"
#include "text/text.h"

#include "cli/commands.h"
#include "cli/findports.h"
#include "cli/productioncommands.h"
#include "cli/renderer.h"
#include "exchange/identityquery.h"
#include "exchange/writetransaction.h"
#include "port/comportmap.h"
#include "port/qtserialport.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <chrono>
#include <functional>

namespace gsmalarm {

// The device the exchange uses: --port (COM1..COM6 through the map, or a path), else the COM
// option chosen on page 1 as the store holds it.
SettingsStore::Loaded<QString> choosePort(const std::optional<QString> &port, SettingsStore &store)
{
    ComPortMap map;
    // A failure is carried along, not reported here: the path is still worked out, and the caller
    // decides whether it matters. A query goes on regardless, while writing pages stops.
    std::optional<SettingsStore::Failure> unreadable = map.load(store);
    QString path;
    QString com;
    if (port) {
        // The port may be a COM name or a device path. For a path comNumber gives 0, com stays
        // empty and the message below shows the path alone; for COM1 it shows the name and the
        // path it leads to.
        path = map.resolve(*port);
        if (ComPortMap::comNumber(*port))
            com = ComPortMap::comName(ComPortMap::comNumber(*port));
    } else {
        // Page 1's values are read only when no --port was given, so a damaged file there cannot
        // disturb a command that names its port.
        const SettingsStore::Loaded<ValueSet> portPageValues = loadPageValues(store, portPage());
        SettingsStore::keepFirst(unreadable, portPageValues.unreadable);
        const int number = choosePortNumber(portPageValues.value, 1);
        path = map.path(number);
        com = ComPortMap::comName(number);
    }
    // The placeholder is for the message only; the path returned stays as it was found, even when
    // empty.
    const QString shown = path.trimmed().isEmpty() ? Text::tr("（未指定）") : path;
    // Goes to standard error, so output redirected to a file does not contain this line.
    printError(com.isEmpty() ? Text::tr("串口：%1").arg(shown) : Text::tr("串口：%1（%2）").arg(com, shown));
    return {path, std::move(unreadable)};
}

namespace {

// The options every exchange takes.
struct LinkOptions
{
    // Each field is empty when its option was not given: the port then comes from page 1, and the
    // store from the default folder.
    std::optional<QString> port;
    std::optional<QString> store;
    std::optional<QString> trace;
};

LinkOptions linkOptions(const ParsedCommand &command)
{
    return {command.value(QStringLiteral("port")), command.value(QStringLiteral("store")), command.value(QStringLiteral("trace"))};
}

// Opens the trace and the store, picks the device, then runs the use case on it. The use case
// is told of a value file that could not be read while the device was picked.
using UseCase = std::function<int(ExchangeContext &, SettingsStore &, const std::optional<SettingsStore::Failure> &unreadable)>;
// The port, clock, renderer and store live in this function, and the use case has finished before
// it returns. A use case may therefore use them freely but must not keep references to them.
int runOnPort(const LinkOptions &options, const UseCase &useCase, TerminalRenderer::Job job = TerminalRenderer::Job::Pages)
{
    CommandLinePort port;
    // The trace is opened first, so a file that cannot be opened ends the command before a device
    // is picked or a byte is sent.
    if (!port.openTrace(options.trace))
        return ExitFailed;
    SettingsStore store = openStore(options.store);
    const SettingsStore::Loaded<QString> path = choosePort(options.port, store);
    SystemClock clock;
    TerminalRenderer renderer(TerminalRenderer::Boxes::Shown, job);
    ExchangeContext context{port.port(), clock, renderer, path.value};
    // The read failure is handed over instead of checked here, because a query sends no stored
    // values and can do without them.
    const int status = useCase(context, store, path.unreadable);
    // A trace cut short (a full disk) is a failure too: the record the user asked for is not whole.
    if (!port.traceIntact() && status == ExitOk)
        return ExitFailed;
    // A failed exchange keeps its own status even if the trace was cut short too: 4 from a query
    // stays 4, and only 0 turns into 1.
    return status;
}

// Writes the pages with the stored values, one line each. The values are only read: saving them
// back could undo what another program (an import) has changed meanwhile. Nothing is sent when a
// value file could not be read, here or before (unreadable).
int writeStoredPages(const std::vector<const PageSpec *> &pages, std::chrono::milliseconds pauseAfterEach,
                     ExchangeContext &context, SettingsStore &store, std::optional<SettingsStore::Failure> unreadable)
{
    // The values of all pages are read before the first page is sent, so an unreadable file for
    // the last page also holds back the first.
    const SettingsStore::Loaded<std::vector<PageWrite>> writes = storedPageWrites(store, pages);
    SettingsStore::keepFirst(unreadable, writes.unreadable);
    if (!storedValuesRead(unreadable))
        return ExitFailed;
    const SequenceResult result = writePages(writes.value, SequenceOptions{pauseAfterEach, nullptr}, context);
    // Tested before the answers: if one page could not be packed and another got no reply, the
    // status is 2, not 1.
    if (result.anyUnpackable())
        return ExitUsage;
    return result.allAnswered() ? ExitOk : ExitFailed;
}

} // namespace

int runQuery(const ParsedCommand &command)
{
    if (!command.positional().isEmpty())
        return command.usageError(Help::english("unexpected argument '%1'").shown().arg(command.positional().first()));
    return runOnPort(linkOptions(command), [](ExchangeContext &context, SettingsStore &, const std::optional<SettingsStore::Failure> &) {
        // Three outcomes: the right identity gives 0, a reply that is something else gives 4, and
        // no reply at all gives 1.
        const IdentityResult result = queryIdentity(context);
        if (result.correct())
            return int(ExitOk);
        return int(result.answered() ? ExitNotTheDevice : ExitFailed);
    });
}

int runWrite(const ParsedCommand &command)
{
    if (command.positional().isEmpty())
        return command.usageError(Help::english("PAGE missing (PAGE: 2-9 or ring)").shown());
    // Every id is looked up before the port is opened, so in `write 2 x` the unknown x ends the
    // command with page 2 unsent. The list keeps the order given.
    std::vector<const PageSpec *> pages;
    for (const QString &id : command.positional()) {
        const PageSpec *page = pageById(id);
        if (!page)
            return command.usageError(Help::english("unknown page '%1' (PAGE: 2-9 or ring)").shown().arg(id));
        pages.push_back(page);
    }
    // Capturing pages by reference works because runOnPort runs the use case before it returns.
    return runOnPort(linkOptions(command), [&pages](ExchangeContext &context, SettingsStore &store,
                                                    const std::optional<SettingsStore::Failure> &unreadable) {
        return writeStoredPages(pages, std::chrono::milliseconds(0), context, store, unreadable);
    });
}

int runBatch(const ParsedCommand &command)
{
    if (!command.positional().isEmpty())
        return command.usageError(Help::english("unexpected argument '%1'").shown().arg(command.positional().first()));
    // Shares writeStoredPages with runWrite; what differs is the fixed page list, the pause and
    // the job named to the renderer.
    return runOnPort(linkOptions(command), [](ExchangeContext &context, SettingsStore &store,
                                              const std::optional<SettingsStore::Failure> &unreadable) {
        return writeStoredPages(batchPages(), BatchPause, context, store, unreadable);
    }, TerminalRenderer::Job::Batch);
}

int runPorts(const ParsedCommand &command)
{
    if (command.isSet(QStringLiteral("find"))) {
        if (command.isSet(QStringLiteral("set")))
            return command.usageError(Help::english("--find and --set do not go together").shown());
        if (!command.positional().isEmpty())
            return command.usageError(Help::english("unexpected argument '%1'").shown().arg(command.positional().first()));
        const bool use = command.isSet(QStringLiteral("use"));
        // Only --use saves anything, so a plain search opens the store read-only.
        SettingsStore store = openStore(command.value(QStringLiteral("store")), use ? StoreAccess::ReadWrite : StoreAccess::ReadOnly);
        return findPorts(store, use, command.isSet(QStringLiteral("com-only")));
    }
    if (command.isSet(QStringLiteral("use")) || command.isSet(QStringLiteral("com-only")))
        return command.usageError(Help::english("--use and --com-only go with --find").shown());
    // Stays empty for a plain listing. It is filled only after the COM name and the path have been
    // checked, so a usage error never opens the store for writing.
    std::optional<std::pair<int, QString>> change;
    const QStringList arguments = command.positional();
    // The option's value is the COM name alone; the path arrives as the positional argument.
    // `ports --set COM1 /dev/ttyUSB0` gives "COM1" here and one entry in arguments.
    if (const std::optional<QString> com = command.value(QStringLiteral("set"))) {
        const int number = ComPortMap::comNumber(*com);
        if (number == 0)
            return command.usageError(Help::english("--set takes COM1-COM6, not '%1'").shown().arg(*com));
        if (arguments.size() != 1 || arguments.first().trimmed().isEmpty())
            return command.usageError(Help::english("--set %1 needs the device PATH").shown().arg(*com));
        change = std::make_pair(number, arguments.first());
    } else if (!arguments.isEmpty()) {
        return command.usageError(Help::english("unexpected argument '%1'").shown().arg(arguments.first()));
    }
    SettingsStore store = openStore(command.value(QStringLiteral("store")), change ? StoreAccess::ReadWrite : StoreAccess::ReadOnly);
    ComPortMap map;
    map.load(store);
    if (change) {
        map.setPath(change->first, change->second);
        // The map was loaded before the change, so saving it carries the other COM entries along.
        // On failure the listing is skipped, as it would show a path that was not stored.
        if (const SettingsStore::SaveResult saved = map.save(store); !saved) {
            printError(Text::tr("无法保存COM口设置：%1").arg(saved.failure->message()));
            return ExitFailed;
        }
    }
    const int chosen = choosePortNumber(loadPageValues(store, portPage()).value, 1);
    printLine(Text::tr("COM口对应的串口设备："));
    // Counting starts at 1, since comNumber uses 0 for text that is not a COM name.
    for (int number = 1; number <= ComPortMap::PortCount; ++number) {
        printLine(QStringLiteral("  %1 -> %2%3")
                      .arg(ComPortMap::comName(number), map.path(number),
                           number == chosen ? Text::tr("   （“版本查询”页当前选中）") : QString()));
    }
    printLine(Text::tr("本机现有的串口："));
    // This list is independent of the map above: a path that a COM name leads to need not appear
    // in it.
    const std::vector<SerialPortDescription> present = presentSerialPorts();
    if (present.empty())
        printLine(Text::tr("  （没有找到串口）"));
    for (const SerialPortDescription &port : present)
        printLine(QStringLiteral("  ") + port.summary());
    printLine(Text::tr("提示：伪终端（如 /dev/pts/3）不会列出，可直接用 --port 指定其路径；"
                             "用 gsmalarmctl ports --set COM1 /dev/ttyUSB0 修改对应关系。"));
    return ExitOk;
}

} // namespace gsmalarm
