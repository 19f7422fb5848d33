// gsmalarm-bench: times the writes against a 9600 bit/s line, the window's event loop during
// them, start-up and memory, and `gsmalarmctl frames`; prints one table of medians with their
// spread. Reports only: nothing here passes or fails.
#include "bench.h"

#include "app/mainwindow.h"
#include "commandline/commandline.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

using namespace gsmalarm;
using namespace gsmalarm::bench;

namespace {

// The benchmark's command line: the figures (the default) or the phases of the window's start-up.
const ProgramSpec &benchProgram()
{
    // The order of the two commands matters: main picks them by position, 0 for the figures and 1
    // for phases. Being static, the object is built at the first call and the returned reference
    // stays valid until the program ends.
    static const ProgramSpec program{
        QStringLiteral("gsmalarm-bench"),
        Help::english("timing and memory figures of the settings tool"),
        Help::english("Reports only: nothing here passes or fails."),
        {{{}, {}, Help::english("time the writes, the window, the start-up and `gsmalarmctl frames`"), {},
          {{QStringLiteral("runs"), QStringLiteral("N"), Help::english("runs of each figure (default 5); the table shows the\nmedian and min-max")},
           {QStringLiteral("reply-delay"), QStringLiteral("MS"), Help::english("the simulated device's delay before each reply (default 0)")},
           {QStringLiteral("sections"), QStringLiteral("LIST"),
            Help::english("which sections to run (default 12345d): 1 line, 2 window,\n3 start-up, 4 frames, 5 peer, finder, idle, d data at its largest,\ng gang station, w station window (not by default)")},
           {QStringLiteral("work"), QStringLiteral("DIR"),
            Help::english("keep the stores, logs and results there\n(default: a temporary folder)")}}},
         {QStringLiteral("phases"), {}, Help::english("time start-up, page switches and saves step by step"), {},
          {{QStringLiteral("runs"), QStringLiteral("N"), Help::english("runs of each step (default 5)")}}}}};
    return program;
}

// A whole number of at least minimum, or nothing.
std::optional<int> numberOption(const ParsedCommand &parsed, const QString &name, int fallback, int minimum)
{
    // An absent option gives the fallback without checking it against minimum; a present one must
    // pass both tests below. With a minimum of 1, "0" and "5x" both give nothing, and the caller
    // turns that into a usage error.
    const std::optional<QString> text = parsed.value(name);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

// Times one process per page and run, and makes one row per page from the median of wall time and
// peak memory. Neither has a floor, so the last two columns of these rows stay empty.
std::vector<Row> runFrames(const Options &options)
{
    std::vector<Row> rows;
    const QString store = options.workFolder + QStringLiteral("/frames-store");
    const QStringList pages = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                               QStringLiteral("9"), QStringLiteral("ring")};
    // The store filled first, so that every timed run reads and none writes defaults.
    for (const QString &page : pages)
        runProcess(options.ctlPath, {QStringLiteral("frames"), page, QStringLiteral("--store"), store});
    for (const QString &page : pages) {
        progress(QStringLiteral("frames: page %1").arg(page));
        Sample wall;
        Sample peak;
        // One failed run is enough to mark the whole row as FAILED, though its time and memory
        // still count in the medians.
        bool ok = true;
        for (int run = 0; run < options.runs; ++run) {
            const ProcessResult result =
                runProcess(options.ctlPath, {QStringLiteral("frames"), page, QStringLiteral("--store"), store});
            ok = ok && result.exitCode == 0;
            wall.add(result.wallMs);
            // The peak is in kilobytes and the table shows megabytes: 51200 becomes 50.0 MB.
            peak.add(double(result.peakKb) / 1024);
        }
        rows.push_back({QStringLiteral("4"), QStringLiteral("`gsmalarmctl frames %1`: wall time, peak memory%2").arg(page, ok ? QString() : QStringLiteral(" (FAILED)")),
                        QStringLiteral("%1 ms, %2 MB").arg(wall.median(), 0, 'f', 1).arg(peak.median(), 0, 'f', 1),
                        QStringLiteral("%1-%2 ms, %3-%4 MB")
                            .arg(wall.min(), 0, 'f', 1)
                            .arg(wall.max(), 0, 'f', 1)
                            .arg(peak.min(), 0, 'f', 1)
                            .arg(peak.max(), 0, 'f', 1),
                        {}, {}});
    }
    return rows;
}

// Returns the text after the first colon of the first line that starts with prefix, trimmed:
// "model name : Some CPU" gives "Some CPU". A file that can't be opened or has no such line gives
// an empty string, which leaves a gap in the heading but does not stop the report.
QString firstLineOf(const QString &path, const QByteArray &prefix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of 0, so the text is read to its end in one go and then
    // split, without relying on the size.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return {};
}

// Prints the heading, the rows as a Markdown table in the order they were collected, and the
// make-up of the two floors.
void printTable(const std::vector<Row> &rows, const Options &options)
{
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    QString load;
    // Keeps the first three fields, the load averages: "0.10 0.20 0.30 1/200 4321" becomes "0.10
    // 0.20 0.30". If the file can't be read, load stays empty.
    if (loadAverage.open(QIODevice::ReadOnly))
        load = QString::fromLatin1(loadAverage.readAll()).section(QLatin1Char(' '), 0, 2);
    std::printf("gsmalarm-bench %s, %s\n", GSMALARM_VERSION, qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
    std::printf("machine: %s, %d cores, %s, Qt %s, load average %s\n",
                qPrintable(firstLineOf(QStringLiteral("/proc/cpuinfo"), "model name")), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()), qVersion(), qPrintable(load));
    std::printf("runs: %d per figure (median, spread min-max); device reply delay %d ms; line 9600 bit/s both ways\n\n",
                options.runs, options.replyDelayMs);
    std::printf("| # | Measure | Median | Spread | Floor / target | Ratio |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row &row : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(row.section), qPrintable(row.what), qPrintable(row.median),
                    qPrintable(row.spread), qPrintable(row.reference), qPrintable(row.ratio.isEmpty() ? QStringLiteral("-") : row.ratio));
    }
    // Worked out afresh from the same reply delay that section 1 used, so both lines appear even
    // when that section was not chosen.
    const Floor batch = batchFloor(options.replyDelayMs);
    const Floor page9 = page9Floor(options.replyDelayMs);
    std::printf("\nfloor, batch pages 2-7: %s\nfloor, page 9: %s\n", qPrintable(batch.description), qPrintable(page9.description));
    std::fflush(stdout);
}

} // namespace

// The first argument decides the role of the process. The relay and the child modes leave before
// an application object is made here, so none of its cost falls into what they do. Otherwise the
// options are parsed, the chosen sections run one after another, and the table comes last.
int main(int argc, char *argv[])
{
    // Copied before QApplication is constructed, since that may take its own options out of argc
    // and argv.
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "relay") {
        QStringList arguments;
        for (int index = 2; index < argc; ++index)
            arguments << QString::fromLocal8Bit(argv[index]);
        return runRelay(arguments);
    }
    if (command == "startup-child")
        return runStartupChild(argc, argv);
    if (command == "idle-child")
        return runIdleChild(argc, argv);
    if (command == "bare-child")
        return runBareChild(argc, argv);

    // Must come before QApplication, which picks its platform plugin while it is constructed. The
    // offscreen plugin needs no display; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();
    const ProgramSpec &program = benchProgram();
    QStringList arguments = QApplication::arguments().mid(1);
    const CommandSpec &chosen = program.commands.at(command == "phases" ? 1 : 0);
    // The command word was matched above, so it is taken out before parsing; otherwise it would be
    // left as a positional argument and rejected below.
    if (command == "phases")
        arguments.removeFirst();
    ParsedCommand parsed;
    // A returned value is the exit code and ends the program here; nothing returned means that the
    // run goes on.
    if (const std::optional<int> done = parsed.parse(program, chosen, arguments))
        return *done;
    if (!parsed.positional().isEmpty())
        return parsed.usageError(QStringLiteral("unexpected argument '%1'").arg(parsed.positional().first()));
    const std::optional<int> runs = numberOption(parsed, QStringLiteral("runs"), 5, 1);
    if (!runs)
        return parsed.usageError(QStringLiteral("--runs takes a whole number of at least 1"));
    // Phases takes no option but --runs, so it leaves before the options of the figures are read.
    if (command == "phases")
        return runPhases(*runs);

    Options options;
    options.runs = *runs;
    // Here 0 is both the default and the smallest value allowed, while --runs starts at 1 because
    // a median needs at least one run.
    const std::optional<int> replyDelay = numberOption(parsed, QStringLiteral("reply-delay"), 0, 0);
    if (!replyDelay)
        return parsed.usageError(QStringLiteral("--reply-delay takes a whole number of milliseconds"));
    options.replyDelayMs = *replyDelay;
    const QString sections = parsed.value(QStringLiteral("sections")).value_or(QStringLiteral("12345d"));
    options.workFolder = parsed.value(QStringLiteral("work")).value_or(QString());
    // Lives until main returns, so the folder is still there while the sections run and the table
    // is printed; its destructor then removes it. With --work the results go to the given folder,
    // which this object does not touch.
    QTemporaryDir temporary;
    if (options.workFolder.isEmpty())
        options.workFolder = temporary.path();
    options.ctlPath = QStringLiteral(GSMALARMCTL_PATH);
    options.simPath = QStringLiteral(GSMALARM_SIM_PATH);
    // The path of this very program, through which it can be started again in one of the modes
    // tested at the top of main.
    options.benchPath = QApplication::applicationFilePath();

    std::vector<Row> rows;
    const auto append = [&rows](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    // The list is only searched for each character, so its order and repeats change nothing: "41"
    // and "114" both run the line and then the frames. A character that matches no section is
    // passed over.
    if (sections.contains(QLatin1Char('1')))
        append(runLineBench(options));
    if (sections.contains(QLatin1Char('2')))
        append(runWindowBench(options));
    if (sections.contains(QLatin1Char('3')))
        append(runStartupBench(options));
    if (sections.contains(QLatin1Char('4')))
        append(runFrames(options));
    if (sections.contains(QLatin1Char('5')))
        append(runSpeedBench(options));
    if (sections.contains(QLatin1Char('d')))
        append(runDataBench(options));
    if (sections.contains(QLatin1Char('g')))
        append(runGangBench(options));
    if (sections.contains(QLatin1Char('w')))
        append(runStationWindowBench(options));
    printTable(rows, options);
    return 0;
}
