// gsmalarmctl export / import / station, and the --trace of every command that talks to a device.
#include "cli/productioncommands.h"
#include "text/text.h"

#include "cli/commands.h"
#include "cli/linkcommands.h"
#include "cli/renderer.h"
#include "exchange/csv.h"
#include "exchange/messages.h"
#include "exchange/station.h"
#include "pages/pages.h"
#include "exchange/profile.h"
#include "record/productionrecord.h"
#include "record/stationname.h"
#include "session/stationsession.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace gsmalarm {

namespace {

// The station that Ctrl-C stops. A second Ctrl-C ends the program at once.
StationSession *volatile runningStation = nullptr;

// The pointer is copied into a local first, so the null test and the call use the same value. The
// handler only passes the request on; run() in runStation does the stopping and then returns
// there.
void stopStation(int signal)
{
    if (StationSession *station = runningStation)
        station->requestStop();
    // The default comes back for this one signal number. After a Ctrl-C, a SIGTERM still lands
    // here and merely asks again, while another Ctrl-C ends the program.
    std::signal(signal, SIG_DFL);
}

// FILE: the one file argument. False (with the usage) when it is missing or not alone.
bool takeFile(const ParsedCommand &command, QString *file)
{
    const QStringList arguments = command.positional();
    if (arguments.size() != 1) {
        // The status that usageError returns is dropped, because callers return ExitUsage
        // themselves when they get false. *file is left untouched on this path.
        command.usageError(arguments.isEmpty() ? Help::english("FILE missing").shown() : Help::english("one FILE only").shown());
        return false;
    }
    *file = arguments.first();
    return true;
}

// --record and --station, checked before anything is opened: false (with one line) when wrong.
bool takeRecordOptions(const ParsedCommand &command, const QString &commandName, RecordTarget *target, QString *station)
{
    // The folder goes to parseRecordUrl together with the URL. Without --record the URL is an
    // empty string, so what no option means is settled there and not here.
    const QString folder = command.value(QStringLiteral("store")).value_or(SettingsStore::defaultFolder());
    QString error;
    if (!parseRecordUrl(command.value(QStringLiteral("record")).value_or(QString()), folder, target, &error)) {
        printError(Text::tr("gsmalarmctl %1：%2").arg(commandName, error));
        return false;
    }
    *station = command.value(QStringLiteral("station")).value_or(QString());
    // Without --station the name stays empty and is not checked. An empty value typed by the user
    // counts as set, so it does go through stationNameProblem.
    if (command.isSet(QStringLiteral("station"))) {
        if (const QString problem = stationNameProblem(*station); !problem.isEmpty()) {
            printError(Text::tr("gsmalarmctl %1 --station：%2").arg(commandName, problem));
            return false;
        }
    }
    return true;
}

} // namespace

bool CommandLinePort::openTrace(const std::optional<QString> &path)
{
    if (!path)
        return true;
    QString error;
    // The heading is the command line with its words joined by spaces, so a word that itself holds
    // a space is not quoted. It is read afresh from the application, so a --lang that main took
    // out of its own copy still shows.
    const QString heading = QStringLiteral("gsmalarmctl ") + QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (!m_trace.open(*path, heading, &error)) {
        printError(error);
        return false;
    }
    // The wrapper is made only once the trace file is open; until then port() hands out the bare
    // port. m_traced is declared after the three members it is built from, so it is destroyed
    // before them.
    m_traced = std::make_unique<TracingPort>(m_serial, m_trace, m_describer);
    return true;
}

// Call this after openTrace. A reference taken earlier is the bare serial port and would go round
// the trace, which is why runStation opens the trace before it fills stationPorts.
SerialPort &CommandLinePort::port()
{
    if (m_traced)
        return *m_traced;
    return m_serial;
}

// A write to the trace can fail long after openTrace succeeded, so this is asked once the work is
// over. An empty failure text means intact.
bool CommandLinePort::traceIntact()
{
    const QString failure = m_trace.failure();
    if (failure.isEmpty())
        return true;
    printError(failure);
    return false;
}

int runExport(const ParsedCommand &command)
{
    QString file;
    if (!takeFile(command, &file))
        return ExitUsage;
    // Only reads the store: a mistyped --store is an error, not an empty folder made on the way.
    SettingsStore store(command.value(QStringLiteral("store")).value_or(SettingsStore::defaultFolder()));
    store.setReadOnly(true);
    // setReadOnly has to come before prepare(), since prepare() is where a folder that does not
    // exist must turn into an error.
    if (!store.prepare()) {
        printError(Text::tr("错误：设置文件夹 %1 不存在或不能使用，没有导出任何设置。").arg(store.folder()));
        return ExitFailed;
    }
    // ProfileResult carries one message for both outcomes: on failure it goes to standard error,
    // on success to standard output.
    const ProfileResult result = exportProfile(store, file);
    if (!result.ok) {
        printError(result.message);
        return ExitFailed;
    }
    printLine(result.message);
    return ExitOk;
}

int runImport(const ParsedCommand &command)
{
    QString file;
    if (!takeFile(command, &file))
        return ExitUsage;
    // Unlike runExport, the store is not set read-only, because importing writes the settings into
    // it.
    SettingsStore store(command.value(QStringLiteral("store")).value_or(SettingsStore::defaultFolder()));
    const ProfileResult result = importProfile(store, file);
    if (!result.ok) {
        // A refusal can have several lines; each is printed as an error line of its own.
        for (const QString &line : result.message.split(QLatin1Char('\n')))
            printError(line);
        return ExitFailed;
    }
    printLine(result.message);
    return ExitOk;
}

// Works in a fixed order: check the options, open the trace, find the ports, start the session,
// then run it with the signal handlers in place. A wrong option therefore ends the command before
// a trace file or a port is touched.
int runStation(const ParsedCommand &command)
{
    if (!command.positional().isEmpty())
        return command.usageError(Help::english("unexpected argument '%1'").shown().arg(command.positional().first()));
    // Kept as an optional because openStore is given whether a folder was named at all, while the
    // request needs a definite folder and gets the default.
    const std::optional<QString> storeFolder = command.value(QStringLiteral("store"));
    StationRequest request;
    request.pages = command.value(QStringLiteral("pages"));
    request.count = command.value(QStringLiteral("count"));
    request.logPath = command.value(QStringLiteral("log")).value_or(QString());
    request.recordUrl = command.value(QStringLiteral("record")).value_or(QString());
    request.stationName = command.value(QStringLiteral("station"));
    request.storeFolder = storeFolder.value_or(SettingsStore::defaultFolder());
    StationPlan plan;
    if (const std::optional<StationSetupProblem> problem = planStation(request, &plan)) {
        // planStation says which input was wrong, not which option, so this table turns the input
        // into the option's name. Record has an empty name, and value() also gives an empty one
        // for an input not listed; both take the message form without an option.
        static const QHash<StationInput, QString> options{{StationInput::Pages, QStringLiteral("--pages")},
                                                          {StationInput::Count, QStringLiteral("--count")},
                                                          {StationInput::Record, QString()},
                                                          {StationInput::StationName, QStringLiteral("--station")},
                                                          {StationInput::Ports, QStringLiteral("--port")}};
        const QString option = options.value(problem->input);
        printError(option.isEmpty() ? Text::tr("gsmalarmctl %1：%2").arg(QStringLiteral("station"), problem->reason)
                                    : Text::tr("gsmalarmctl station %1：%2").arg(option, problem->reason));
        return ExitUsage;
    }

    // --port more than once: one lane per port, each writing its own devices.
    const QStringList ports = command.values(QStringLiteral("port"));
    // CommandLinePort wraps its own single port in the trace. Several lanes use separate
    // QtSerialPort objects that never pass through that wrapper.
    if (ports.size() > 1 && command.isSet(QStringLiteral("trace"))) {
        printError(Text::tr("gsmalarmctl station --trace：只能用于一个串口（--port 只给一次）。"));
        return ExitUsage;
    }
    CommandLinePort port;
    if (!port.openTrace(command.value(QStringLiteral("trace"))))
        return ExitFailed;
    SettingsStore store = openStore(storeFolder);
    // lanePorts owns the ports and stationPorts only points at them or at port's. Both owners are
    // declared before the session, so they outlive it.
    std::vector<std::unique_ptr<QtSerialPort>> lanePorts;
    std::vector<SerialPort *> stationPorts{&port.port()};
    std::optional<SettingsStore::Failure> unreadable;
    // Turns a port name, or no name, into a device path. An unreadable value file does not stop
    // the search here; it is kept in unreadable and judged once, after the ports have been chosen.
    const auto portPath = [&](const std::optional<QString> &name) {
        SettingsStore::Loaded<QString> path = choosePort(name, store);
        SettingsStore::keepFirst(unreadable, path.unreadable);
        return path.value;
    };
    if (ports.size() > 1) {
        for (const QString &name : ports) {
            // A lane and its port are added in the same pass, so the lanes and stationPorts have
            // equal length and order: with --port COM2 --port COM3, index 0 is COM2 in both.
            request.lanes.push_back(StationLane{name, portPath(name)});
            lanePorts.push_back(std::make_unique<QtSerialPort>());
        }
        // The list starts with the single traceable port; with several lanes that one is not used
        // and must not stand in front of theirs.
        stationPorts.clear();
        for (const std::unique_ptr<QtSerialPort> &lanePort : lanePorts)
            stationPorts.push_back(lanePort.get());
        request.portName = request.lanes.front().path;
        // The first plan was made without lanes, so it has to be made again. The options passed
        // the first time and only the lanes and the port name are new, hence a problem here is
        // reported under --port.
        if (const std::optional<StationSetupProblem> problem = planStation(request, &plan)) {
            printError(Text::tr("gsmalarmctl station --port：%1").arg(problem->reason));
            return ExitUsage;
        }
    } else {
        // With at most one port the first plan stays valid and just lacks its device path.
        plan.portName = portPath(command.value(QStringLiteral("port")));
    }
    // Must stay ahead of the session: a port chosen while a stored value could not be read must
    // not be written to.
    if (!storedValuesRead(unreadable))
        return ExitFailed;
    SystemClock clock;
    TerminalRenderer renderer(TerminalRenderer::Boxes::LeftOut);
    // plan and stationPorts are moved from here on. Later code has to ask station.plan(), as the
    // line that prints the pages does.
    StationSession station(std::move(plan), std::move(stationPorts), clock, store, renderer);
    // When nobody reads what the station prints any more, the device on the bench is finished and
    // logged, then the station stops.
    station.setStopWhen([](const StationSession &session) { return standardOutputLost() && !session.deviceInProgress(); });
    QString error;
    // A record that fails to start is a failed run, while a problem with the station itself counts
    // as wrong usage, so scripts can tell the two apart by the exit status.
    switch (station.start(&error)) {
    case StationSession::StartFailure::None:
        break;
    case StationSession::StartFailure::Record:
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    case StationSession::StartFailure::Station:
        printError(error);
        return ExitUsage;
    }
    const StationPlan &started = station.plan();
    printLine(Text::tr("生产线写入：第%1页，使用设置文件夹 %2 中的当前设置；%3")
                  .arg(pageListText(started.pages), store.folder(),
                       started.logPath.isEmpty() ? Text::tr("未指定 --log，不写 CSV 记录文件。")
                                                 : Text::tr("CSV 记录文件 %1。").arg(started.logPath)));
    printLine(station.recordNotice());

    // The pointer is set before the handlers are installed; otherwise a signal arriving between
    // the two steps would find no station and be lost.
    runningStation = &station;
    // Ctrl-C, kill and a closed terminal all end the station after the page being written.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, stopStation);
    const int devices = station.run();
    // The reverse order of the setup: the handlers go first and the pointer after them, so the
    // handler is not left installed without a station to stop.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    runningStation = nullptr;

    const StationTally &tally = station.tally();
    printLine(Text::tr("结束：共写入 %1 台设备，PASS %2 台，FAIL %3 台。").arg(devices).arg(tally.passed).arg(tally.failed));
    // Tested ahead of the normal result, so a lost output gives ExitFailed even if the devices
    // written all passed.
    if (standardOutputLost()) {
        printError(Text::tr("标准输出已关闭（没有程序再读取本程序的输出）：写完并记录了正在写入的设备后，生产线已停止。"));
        return ExitFailed;
    }
    // The trace is asked only when the station succeeded, since && stops at the first false.
    // Either failure gives ExitFailed.
    return station.succeeded() && port.traceIntact() ? ExitOk : ExitFailed;
}

namespace {

// record status and record sync: the store folder's queue of rows for record servers.
int runQueue(const ParsedCommand &command, bool sync)
{
    const QString folder = command.value(QStringLiteral("store")).value_or(SettingsStore::defaultFolder());
    const QString path = storeQueuePath(folder);
    // Without a queue file nothing has been queued, which is a success for both status and sync.
    // The test comes before the database is opened.
    if (!QFileInfo::exists(path)) {
        printLine(Text::tr("本机没有排队文件 %1：没有等待送往记录服务器的记录。").arg(path));
        return ExitOk;
    }
    RecordTarget queueTarget;
    queueTarget.kind = RecordTarget::Kind::Sqlite;
    queueTarget.path = path;
    RecordDatabase queue(queueTarget, true);
    QString error;
    if (!queue.open(&error)) {
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    }
    QString damage;
    // Damage does not end the command: the rows that can still be read are listed or sent. The
    // text stays in damage, so the exit status is ExitFailed at the end even if everything went
    // out.
    if (!queue.checkIntegrity(&damage)) {
        printError(Text::tr("错误：本机的排队文件 %1 已损坏（%2）：还能读出 %3 条等待送出的记录。")
                       .arg(path, damage)
                       .arg(queue.readableUnsentCount()));
    }
    std::vector<RecordDatabase::Waiting> places;
    if (!queue.waitingByDestination(&places, &error)) {
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    }
    const QString identity = existingStationIdentity(folder);
    printLine(Text::tr("本机排队文件：%1（工位标识 %2）").arg(path, identity.isEmpty() ? Text::tr("还没有") : identity));
    int stillWaiting = 0;
    bool anyWaiting = false;
    for (const RecordDatabase::Waiting &place : places) {
        // status stops here for each destination and contacts no server. Destinations with no
        // waiting rows are listed too, with their last delivery.
        if (!sync) {
            const QString last = place.lastDelivery.isEmpty() ? Text::tr("从未送出") : Text::tr("上次送出 %1").arg(place.lastDelivery);
            printLine(place.rows > 0 ? Text::tr("%1：%2 条等待送出，最早的一条是 %3 写入的设备；%4。").arg(place.destination).arg(place.rows).arg(place.oldest, last)
                                     : Text::tr("%1：没有等待送出的记录；%2。").arg(place.destination, last));
            anyWaiting = anyWaiting || place.rows > 0;
            continue;
        }
        if (place.rows == 0)
            continue;
        RecordTarget target;
        QString problem;
        // The destination is stored as text and parsed again like a --record value. If it does not
        // parse, or does not name a server, its rows count as still waiting and the next
        // destination gets its turn.
        if (!parseRecordUrl(place.destination, folder, &target, &problem) || !target.isServer()) {
            printError(Text::tr("%1：%2 条记录等待送往一个认不出的地址，没有送出。").arg(place.destination).arg(place.rows));
            stillWaiting += place.rows;
            continue;
        }
        RecordDatabase server(target);
        // One server that cannot be opened does not hold up the others; its rows are added to
        // stillWaiting and so make the final status a failure.
        if (!server.open(&problem)) {
            printError(Text::tr("%1：%2 条记录仍在排队，没有送出：%3").arg(place.destination).arg(place.rows).arg(problem));
            stillWaiting += place.rows;
            continue;
        }
        // The server learns which PC goes by which name, as when the station itself connects.
        std::vector<std::pair<QString, QString>> stations;
        // Names are registered before the rows go out. A failure here does not hold the rows back:
        // they are sent either way.
        if (queue.stations(&stations, &problem)) {
            for (const auto &[id, name] : stations)
                server.registerStation(id, name, defaultStationName(), &problem);
        }
        // The deadline is Forever, so a sync started by hand is not cut short by a time limit.
        const DeliveryOutcome outcome = sendWaiting(queue, server, place.destination, QDeadlineTimer(QDeadlineTimer::Forever));
        if (outcome.waiting == 0) {
            printLine(Text::tr("%1：已送出 %2 条，没有等待送出的记录了。").arg(place.destination).arg(outcome.sent));
            continue;
        }
        printError(Text::tr("%1：已送出 %2 条，%3 条仍在排队：%4")
                       .arg(place.destination)
                       .arg(outcome.sent)
                       .arg(outcome.waiting < 0 ? QStringLiteral("?") : QString::number(outcome.waiting), outcome.problem));
        // A negative waiting count means it is not known: the message shows "?" and the sum uses
        // an estimate. With 10 rows at the start and 4 sent, 6 are added.
        stillWaiting += outcome.waiting < 0 ? place.rows - outcome.sent : outcome.waiting;
    }
    if (!sync) {
        if (!anyWaiting)
            printLine(Text::tr("没有等待送往记录服务器的记录。"));
        // For status, waiting rows are a normal answer and leave the exit status alone; only a
        // damaged queue makes it fail.
        return damage.isEmpty() ? ExitOk : ExitFailed;
    }
    if (stillWaiting > 0) {
        printError(Text::tr("%1 条记录仍在本机排队：请在记录服务器恢复后再运行 gsmalarmctl record sync。").arg(stillWaiting));
        return ExitFailed;
    }
    // Said only if nothing was waiting at the start. When rows were sent, the destination's own
    // line has already told so.
    if (places.empty() || std::all_of(places.begin(), places.end(), [](const RecordDatabase::Waiting &p) { return p.rows == 0; }))
        printLine(Text::tr("没有等待送往记录服务器的记录。"));
    return damage.isEmpty() ? ExitOk : ExitFailed;
}

} // namespace

int runRecord(const ParsedCommand &command)
{
    const QStringList arguments = command.positional();
    static const QStringList subcommands = {QStringLiteral("export"), QStringLiteral("summary"), QStringLiteral("status"), QStringLiteral("sync")};
    if (arguments.size() != 1 || !subcommands.contains(arguments.first()))
        return command.usageError(Help::english("export, summary, status or sync expected").shown());
    // These two work on the store folder's queue and leave before --record, --station and --since
    // are looked at.
    if (arguments.first() == QLatin1String("status") || arguments.first() == QLatin1String("sync"))
        return runQueue(command, arguments.first() == QLatin1String("sync"));
    const bool summary = arguments.first() == QLatin1String("summary");
    RecordTarget target;
    RecordFilter filter;
    if (!takeRecordOptions(command, QStringLiteral("record"), &target, &filter.station))
        return ExitUsage;
    if (const std::optional<QString> since = command.value(QStringLiteral("since"))) {
        // The day and nothing after it: "2026-12-16x" is a typing error, not a day.
        static const QRegularExpression day(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
        // The pattern checks the form and QDate the calendar: "2026-02-30" matches the pattern but
        // gives an invalid date, so it is refused as well.
        filter.since = day.match(*since).hasMatch() ? QDate::fromString(*since, Qt::ISODate) : QDate();
        if (!filter.since.isValid()) {
            printError(Text::tr("gsmalarmctl record --since：日期应写成 YYYY-MM-DD（UTC 日期），例如 2026-12-16。"));
            return ExitUsage;
        }
    }
    // Reading makes no file: a record that is not there is said so.
    if (!target.isServer() && !QFileInfo::exists(target.path)) {
        printError(Text::tr("还没有生产记录：%1 不存在（生产线写入第一台设备时建立）。").arg(target.path));
        return ExitFailed;
    }
    RecordDatabase database(target);
    QString error;
    if (!database.open(&error)) {
        // The advice about host and port is added only when the server could not be reached; for
        // other failures it would mislead.
        if (database.failure() == RecordDatabase::Failure::Unreachable)
            error += Text::tr("。请检查记录服务器是否在运行，以及 --record 中的主机和端口。");
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    }
    // The CSV goes straight to the descriptor, past the C library's buffer. Text still in that
    // buffer would otherwise come out after the rows.
    std::fflush(stdout);
    QFile output;
    // Opened from a descriptor, the QFile does not own it, so standard output stays open when
    // output is destroyed.
    if (!output.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        printError(Text::tr("错误：无法写入标准输出。"));
        return ExitFailed;
    }
    // Two results are kept apart because they need different messages: read for the database,
    // written for the output.
    bool read = true;
    bool written = true;
    if (summary) {
        CsvWriter writer(output);
        std::vector<DayCount> counts;
        read = database.dayCounts(filter, &counts, &error);
        if (read) {
            // The heading row is written even if no day matched, so a reader of the CSV finds the
            // columns in an empty result too.
            writer.writeRow({QStringLiteral("station"), QStringLiteral("day_utc"), QStringLiteral("pass"), QStringLiteral("fail")});
            for (const DayCount &count : counts)
                writer.writeRow({count.station, count.day, QString::number(count.passed), QString::number(count.failed)});
        }
        written = writer.flush();
    } else {
        // Streamed from the record to the output: the same memory for a hundred rows or a million.
        bool outputFailed = false;
        // exportCsv also returns false when the output fails. The || runs after the call has set
        // outputFailed and turns that case back into a good read, so it is reported below as a
        // write failure and not as a database error.
        read = database.exportCsv(filter, output, &error, &outputFailed) || outputFailed;
        written = !outputFailed;
    }
    if (!read) {
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    }
    if (!written) {
        printError(Text::tr("错误：写入标准输出失败（%1）：输出不完整。").arg(output.errorString()));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace gsmalarm
