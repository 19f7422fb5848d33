// Section d: the stored data at its largest. Start-up and memory with every text value as long as
// a value file may be, against a store of ordinary values; page 9's tab with those values; the
// station's start with a long production log, against an empty one; and how fast the traffic trace
// of a station waiting on a silent line grows.
#include "bench.h"

#include "app/mainwindow.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QThread>

namespace gsmalarm::bench {

namespace {

const std::vector<const PageSpec *> &allPages()
{
    static const std::vector<const PageSpec *> pages = {
        &portPage(),        &smsCommandsPage(),     &dtmfPage(),    &ringRelay8Page(), &relayOutputsPage(),
        &smsDataTransferPage(), &alarm1Page(), &alarm2Page(), &adBoardPage(),   &ringRelays1To7Window(),
    };
    return pages;
}

} // namespace

// Every text value of every page as long as its file may be: Chinese characters of two bytes each,
// and the line end, 64 KB in all.
int fillToTheLargest(const QString &folder)
{
    SettingsStore store(folder);
    store.prepare();
    const QString largest((SettingsStore::MaximumFileSize - 2) / 2, QChar(u'测'));
    int filled = 0;
    for (const PageSpec *page : allPages()) {
        for (const SettingList *list : {&page->settings, &page->initialValues}) {
            for (const Setting &setting : *list) {
                if (setting.kind == ValueKind::Text && store.save(setting.storeKey, ValueKind::Text, largest))
                    ++filled;
            }
        }
    }
    return filled;
}

namespace {

struct StartupChild
{
    bool ok = false;
    double paintedMs = 0;
    double visitMs = 0;
    long peakKb = 0;
};

// The window in a fresh process (gsmalarm-bench startup-child), on the given store.
StartupChild runStartupChildOn(const Options &options, const QString &folder, const QString &storeFolder)
{
    StartupChild child;
    const QString resultPath = folder + QStringLiteral("/result.txt");
    QFile::remove(resultPath);
    const ProcessResult process = runProcess(options.benchPath, {QStringLiteral("startup-child"), resultPath},
                                             {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("GSMALARM_STORE_DIR=") + storeFolder},
                                             {}, folder + QStringLiteral("/startup.err"));
    QFile file(resultPath);
    if (process.exitCode != 0 || !file.open(QIODevice::ReadOnly))
        return child;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "painted_ms")
            child.paintedMs = parts[1].toDouble();
        else if (parts[0] == "visit_ms")
            child.visitMs = parts[1].toDouble();
        else if (parts[0] == "peak_kb")
            child.peakKb = parts[1].toLong();
    }
    child.ok = true;
    return child;
}

QString ratioText(double value, double reference)
{
    return reference > 0 ? QStringLiteral("%1").arg(value / reference, 0, 'f', 3) : QString();
}

Row msRow(const QString &what, const Sample &sample, const QString &reference = {}, double limit = 0)
{
    Row row{QStringLiteral("d"), what, formatMilliseconds(sample), spreadMilliseconds(sample), reference, {}};
    if (limit > 0 && !sample.isEmpty())
        row.ratio = ratioText(sample.median(), limit);
    return row;
}

// Page 9's tab chosen again and again in a window on the store: how long the window's thread is
// held each time (the tab's handler, which builds the page and loads its values).
Sample page9Visits(const Options &options, const QString &storeFolder)
{
    Sample visits;
    qputenv("GSMALARM_STORE_DIR", QFile::encodeName(storeFolder));
    {
        MainWindow window;
        window.show();
        QApplication::processEvents();
        for (int run = 0; run < options.runs; ++run) {
            window.tabBar()->setCurrentIndex(0);
            QApplication::processEvents();
            const SteadyClock::time_point start = SteadyClock::now();
            window.tabBar()->setCurrentIndex(8);
            visits.add(millisecondsSince(start));
            QApplication::processEvents();
        }
        // The box that names the values shown cut, and any other, goes with the window.
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            box->close();
    }
    qunsetenv("GSMALARM_STORE_DIR");
    return visits;
}

// A production log of rows as the station writes them.
void writeLog(const QString &path, int rows)
{
    QFile log(path);
    log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray bytes = "device,time,imei,result,pages,page_results,values_sha256\n";
    const QByteArray hash(64, 'a');
    for (int row = 1; row <= rows; ++row) {
        bytes += QByteArray::number(row) + ",2026-12-01T08:00:00.000+08:00,123456789055559999,PASS,2-7,"
                 "2:ok 3:ok 4:ok 5:ok 6:ok 7:ok," + hash + '\n';
        if (bytes.size() > (1 << 20)) {
            log.write(bytes);
            bytes.clear();
        }
    }
    log.write(bytes);
}

// gsmalarmctl station up to its first look at the line: its output goes to /dev/full, so that it
// stops as soon as it has printed its first line, as it does when nobody reads it any more.
ProcessResult stationStart(const Options &options, const QString &folder, const QString &store, const QString &log)
{
    return runProcess(options.ctlPath,
                      {QStringLiteral("station"), QStringLiteral("--port"), folder + QStringLiteral("/no-such-port"),
                       QStringLiteral("--log"), log, QStringLiteral("--store"), store},
                      {}, QStringLiteral("/dev/full"), folder + QStringLiteral("/station.err"));
}

// A station waiting on a line where nothing answers, traced: the trace's growth between two
// moments after the first look, per hour.
struct TraceGrowth
{
    bool ok = false;
    double seconds = 0;
    qint64 grown = 0;
    qint64 finalSize = 0;
    QString repeats;
};

TraceGrowth traceGrowth(const Options &options, const QString &folder, const QString &store, int seconds)
{
    TraceGrowth growth;
    const QString link = folder + QStringLiteral("/ttySILENT");
    const QString trace = folder + QStringLiteral("/trace.txt");
    QFile::remove(trace);
    QProcess simulator;
    simulator.setProgram(options.simPath);
    simulator.setArguments({QStringLiteral("--link"), link, QStringLiteral("--silent"), QStringLiteral("all"), QStringLiteral("--log"),
                            folder + QStringLiteral("/silent-sim.log")});
    simulator.setStandardOutputFile(QProcess::nullDevice());
    simulator.start();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(link) && waited.elapsed() < 5000)
        QThread::msleep(5);
    QProcess station;
    station.setProgram(options.ctlPath);
    station.setArguments({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--trace"), trace,
                          QStringLiteral("--store"), store});
    station.setStandardOutputFile(QProcess::nullDevice());
    station.setStandardErrorFile(folder + QStringLiteral("/station-trace.err"));
    if (QFile::exists(link)) {
        station.start();
        if (station.waitForStarted(5000)) {
            // The first looks written in full; then the run of repeats.
            QThread::sleep(3);
            const qint64 before = QFileInfo(trace).size();
            const SteadyClock::time_point start = SteadyClock::now();
            QThread::sleep(unsigned(seconds));
            growth.grown = QFileInfo(trace).size() - before;
            growth.seconds = millisecondsSince(start) / 1000;
            station.terminate();
            growth.ok = station.waitForFinished(10000);
            growth.finalSize = QFileInfo(trace).size();
            QFile file(trace);
            if (file.open(QIODevice::ReadOnly)) {
                const QRegularExpressionMatch match =
                    QRegularExpression(QStringLiteral("又重复了 (\\d+) 次")).match(QString::fromUtf8(file.readAll()));
                growth.repeats = match.hasMatch() ? match.captured(1) : QStringLiteral("0");
            }
        }
    }
    if (station.state() != QProcess::NotRunning) {
        station.kill();
        station.waitForFinished(2000);
    }
    simulator.terminate();
    if (!simulator.waitForFinished(5000))
        simulator.kill();
    return growth;
}

} // namespace

std::vector<Row> runDataBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/data");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    // An ordinary store, as the window leaves it after every page was shown; the same with every
    // text at its largest.
    const QString normalStore = folder + QStringLiteral("/normal");
    const QString largestStore = folder + QStringLiteral("/largest");
    runStartupChildOn(options, folder, normalStore);
    runStartupChildOn(options, folder, largestStore);
    const int filled = fillToTheLargest(largestStore);

    Sample normalStart;
    Sample largestStart;
    Sample normalPeak;
    Sample largestPeak;
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("data: start-up, run %1 of %2").arg(run + 1).arg(options.runs));
        const StartupChild normal = runStartupChildOn(options, folder, normalStore);
        const StartupChild largest = runStartupChildOn(options, folder, largestStore);
        if (normal.ok && largest.ok) {
            normalStart.add(normal.paintedMs);
            largestStart.add(largest.paintedMs);
            normalPeak.add(double(normal.peakKb) / 1024);
            largestPeak.add(double(largest.peakKb) / 1024);
        }
    }
    rows.push_back(msRow(QStringLiteral("Start-up to the first painted window, ordinary values"), normalStart));
    Row largestRow = msRow(QStringLiteral("Start-up to the first painted window, %1 text values of 64 KB").arg(filled), largestStart,
                           QStringLiteral("target <= 1.3 x ordinary"));
    if (!largestStart.isEmpty())
        largestRow.ratio = ratioText(largestStart.median(), normalStart.median());
    rows.push_back(largestRow);
    const auto megabytes = [](const Sample &sample) {
        return sample.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 MB").arg(sample.median(), 0, 'f', 1);
    };
    const auto megabyteSpread = [](const Sample &sample) {
        return sample.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1-%2 MB").arg(sample.min(), 0, 'f', 1).arg(sample.max(), 0, 'f', 1);
    };
    rows.push_back({QStringLiteral("d"), QStringLiteral("Peak memory after visiting every page, ordinary values"), megabytes(normalPeak),
                    megabyteSpread(normalPeak), {}, {}});
    rows.push_back({QStringLiteral("d"), QStringLiteral("Peak memory after visiting every page, largest values"), megabytes(largestPeak),
                    megabyteSpread(largestPeak), QStringLiteral("ordinary %1").arg(megabytes(normalPeak)),
                    normalPeak.isEmpty() ? QString() : ratioText(largestPeak.median(), normalPeak.median())});

    progress(QStringLiteral("data: page 9 with the largest values"));
    rows.push_back(msRow(QStringLiteral("Tab \"A/D转换板设置\" chosen, largest values (window's thread held)"), page9Visits(options, largestStore),
                         QStringLiteral("target <= 16 ms"), 16));

    // The station's start: a log of 100,000 rows against one with only its header.
    const QString longLog = folder + QStringLiteral("/long.csv");
    const QString emptyLog = folder + QStringLiteral("/empty.csv");
    writeLog(longLog, 100000);
    writeLog(emptyLog, 0);
    Sample emptyStart;
    Sample longStart;
    Sample emptyPeak;
    Sample longPeak;
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("data: station start, run %1 of %2").arg(run + 1).arg(options.runs));
        const ProcessResult empty = stationStart(options, folder, normalStore, emptyLog);
        const ProcessResult full = stationStart(options, folder, normalStore, longLog);
        emptyStart.add(empty.wallMs);
        longStart.add(full.wallMs);
        emptyPeak.add(double(empty.peakKb) / 1024);
        longPeak.add(double(full.peakKb) / 1024);
    }
    rows.push_back(msRow(QStringLiteral("Station start (to its first look), log with its header only"), emptyStart));
    Row longRow = msRow(QStringLiteral("Station start (to its first look), log of 100,000 rows (%1 MB)")
                            .arg(double(QFileInfo(longLog).size()) / (1 << 20), 0, 'f', 1),
                        longStart, QStringLiteral("target <= 1.05 x header only"));
    if (!longStart.isEmpty())
        longRow.ratio = ratioText(longStart.median(), emptyStart.median());
    rows.push_back(longRow);
    rows.push_back({QStringLiteral("d"), QStringLiteral("Station's peak memory, log of 100,000 rows"), megabytes(longPeak),
                    megabyteSpread(longPeak), QStringLiteral("header only %1").arg(megabytes(emptyPeak)),
                    emptyPeak.isEmpty() ? QString() : ratioText(longPeak.median(), emptyPeak.median())});

    constexpr int TraceSeconds = 20;
    progress(QStringLiteral("data: a traced station waiting on a silent line for %1 s").arg(TraceSeconds + 3));
    const TraceGrowth growth = traceGrowth(options, folder, normalStore, TraceSeconds);
    Row traceRow{QStringLiteral("d"), QStringLiteral("Trace of a station waiting on a silent line, growth per hour (from %1 s)").arg(TraceSeconds),
                 QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("target: a few KB"), {}};
    if (growth.ok && growth.seconds > 0) {
        traceRow.median = QStringLiteral("%1 KB").arg(double(growth.grown) / growth.seconds * 3600 / 1024, 0, 'f', 1);
        traceRow.spread = QStringLiteral("%1 bytes in %2 s; %3 repeats in one record; trace %4 bytes in all")
                              .arg(growth.grown)
                              .arg(growth.seconds, 0, 'f', 1)
                              .arg(growth.repeats)
                              .arg(growth.finalSize);
    }
    rows.push_back(traceRow);
    return rows;
}

} // namespace gsmalarm::bench
