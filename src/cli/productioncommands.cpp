// gsmalarmctl export / import / station, and the --trace of every command that talks to a device.
#include "cli/productioncommands.h"

#include "cli/commands.h"
#include "cli/linkcommands.h"
#include "cli/renderer.h"
#include "exchange/messages.h"
#include "exchange/station.h"
#include "pages/pages.h"
#include "exchange/profile.h"
#include "store/settingsstore.h"

#include <QCoreApplication>

#include <csignal>

namespace gsmalarm {

namespace {

// The station that Ctrl-C stops. A second Ctrl-C ends the program at once.
Station *volatile runningStation = nullptr;

void stopStation(int signal)
{
    if (Station *station = runningStation)
        station->requestStop();
    std::signal(signal, SIG_DFL);
}

// FILE: the one file argument. False (with the usage) when it is missing or not alone.
bool takeFile(const ParsedCommand &command, QString *file)
{
    const QStringList arguments = command.positional();
    if (arguments.size() != 1) {
        command.usageError(arguments.isEmpty() ? QStringLiteral("FILE missing") : QStringLiteral("one FILE only"));
        return false;
    }
    *file = arguments.first();
    return true;
}

} // namespace

bool CommandLinePort::openTrace(const std::optional<QString> &path)
{
    if (!path)
        return true;
    QString error;
    const QString heading = QStringLiteral("gsmalarmctl ") + QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (!m_trace.open(*path, heading, &error)) {
        printError(error);
        return false;
    }
    m_traced = std::make_unique<TracingPort>(m_serial, m_trace, m_describer);
    return true;
}

SerialPort &CommandLinePort::port()
{
    if (m_traced)
        return *m_traced;
    return m_serial;
}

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
    if (!store.prepare()) {
        printError(QStringLiteral("错误：设置文件夹 %1 不存在或不能使用，没有导出任何设置。").arg(store.folder()));
        return ExitFailed;
    }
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
    SettingsStore store(command.value(QStringLiteral("store")).value_or(SettingsStore::defaultFolder()));
    const ProfileResult result = importProfile(store, file);
    if (!result.ok) {
        for (const QString &line : result.message.split(QLatin1Char('\n')))
            printError(line);
        return ExitFailed;
    }
    printLine(result.message);
    return ExitOk;
}

int runStation(const ParsedCommand &command)
{
    if (!command.positional().isEmpty())
        return command.usageError(QStringLiteral("unexpected argument '%1'").arg(command.positional().first()));
    const std::optional<QString> pagesArgument = command.value(QStringLiteral("pages"));
    const std::optional<QString> portArgument = command.value(QStringLiteral("port"));
    const std::optional<QString> logPath = command.value(QStringLiteral("log"));
    const std::optional<QString> storeFolder = command.value(QStringLiteral("store"));
    const std::optional<QString> tracePath = command.value(QStringLiteral("trace"));
    const std::optional<QString> countArgument = command.value(QStringLiteral("count"));
    StationOptions options;
    if (pagesArgument) {
        QString error;
        if (!parsePageList(*pagesArgument, &options.pages, &error)) {
            printError(QStringLiteral("gsmalarmctl station --pages：%1。").arg(error));
            return ExitUsage;
        }
    }
    if (countArgument) {
        bool ok = false;
        options.deviceLimit = countArgument->toInt(&ok);
        if (!ok || options.deviceLimit < 1) {
            printError(QStringLiteral("gsmalarmctl station --count：应为正整数。"));
            return ExitUsage;
        }
    }
    options.logPath = logPath.value_or(QString());

    CommandLinePort port;
    if (!port.openTrace(tracePath))
        return ExitFailed;
    SettingsStore store = openStore(storeFolder);
    options.portName = choosePort(portArgument, store);
    if (!storedValuesRead(store))
        return ExitFailed;
    SystemClock clock;
    TerminalRenderer renderer(TerminalRenderer::Boxes::LeftOut);
    // When nobody reads what the station prints any more, the device on the bench is finished and
    // logged, then the station stops.
    options.stopWhen = [&renderer] { return standardOutputLost() && !renderer.deviceInProgress(); };
    Station station(options, port.port(), clock, store, renderer);
    QString error;
    if (!station.prepare(&error)) {
        printError(error);
        return ExitUsage;
    }
    printLine(QStringLiteral("生产线写入：第%1页，使用设置文件夹 %2 中的当前设置；%3")
                  .arg(pageListText(station.options().pages), store.folder(),
                       options.logPath.isEmpty() ? QStringLiteral("未指定 --log，不写记录文件。")
                                                 : QStringLiteral("记录文件 %1。").arg(options.logPath)));

    runningStation = &station;
    // Ctrl-C, kill and a closed terminal all end the station after the page being written.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, stopStation);
    const int devices = station.run();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    runningStation = nullptr;

    printLine(QStringLiteral("结束：共写入 %1 台设备，PASS %2 台，FAIL %3 台。").arg(devices).arg(renderer.passed()).arg(renderer.failed()));
    if (standardOutputLost()) {
        printError(QStringLiteral("标准输出已关闭（没有程序再读取本程序的输出）：写完并记录了正在写入的设备后，生产线已停止。"));
        return ExitFailed;
    }
    return renderer.failed() > 0 || !station.logIntact() || !port.traceIntact() ? ExitFailed : ExitOk;
}

} // namespace gsmalarm
