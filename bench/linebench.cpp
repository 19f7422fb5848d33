// Section 1: how long the writes take on a 9600 bit/s line, against the least they could take.
#include "bench.h"

#include "frame/commandframe.h"
#include "port/qtserialport.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace gsmalarm::bench {

namespace {

using namespace std::chrono_literals;

// Times the pages written one after another as the command line does, with a pause after each.
double timeCoreWrites(const std::vector<const PageSpec *> &pages, const QString &portPath, SettingsStore &store,
                      std::chrono::milliseconds pauseAfterEach, bool *allAnswered)
{
    // The stored values are read before the clock starts, so the figure covers the sequence of
    // writes and its pauses but not this load.
    const std::vector<PageWrite> writes = storedPageWrites(store, pages).value;
    QtSerialPort port;
    SystemClock clock;
    SilentSink quiet;
    ExchangeContext context{port, clock, quiet, portPath};
    const SteadyClock::time_point start = SteadyClock::now();
    const SequenceResult result = writePages(writes, SequenceOptions{pauseAfterEach, &store}, context);
    *allAnswered = result.allAnswered();
    return millisecondsSince(start);
}

// Builds a section 1 table row that sets the sample's median against the floor. The floor is in
// milliseconds and shown in seconds: a floor.ms of 1500 gives "floor 1.500 s", and a median of
// 1530 ms then gives a ratio of 1.020, 2 % over the least possible time.
Row lineRow(const QString &what, const Sample &sample, const Floor &floor)
{
    Row row{QStringLiteral("1"), what, formatSeconds(sample), spreadSeconds(sample), {}, {}};
    row.reference = QStringLiteral("floor %1 s").arg(floor.ms / 1000, 0, 'f', 3);
    // An empty sample has no median to divide, so the ratio stays empty and printTable shows "-"
    // in its place.
    if (!sample.isEmpty())
        row.ratio = QStringLiteral("%1").arg(sample.median() / floor.ms, 0, 'f', 3);
    return row;
}

// Time per device on the production line, from plug-in to PASS: one station runs while the
// simulated device is taken off after its page 7 and put back (as the next device) 0.5 s later.
// Plug-in is the simulator's BACK (on the machine's monotonic clock), PASS the moment the station
// prints it. The floor: the identity request and its 16-byte reply, then the batch with its pauses.
Row runStationBench(const Options &options, const QString &storeFolder, const Floor &batch)
{
    const int identityBytes = int(identityQueryFrame().bytes().size()) + 16;
    // The batch floor already holds its own reply delays and pauses, so just one more delay is
    // added here, for the identity reply.
    const double floorMs = batch.ms + wireMilliseconds(identityBytes) + options.replyDelayMs;
    const QString folder = options.workFolder + QStringLiteral("/station");
    PacedLine line(folder, options.replyDelayMs, {QStringLiteral("--away-after"), QStringLiteral("0x37:500")});
    QString error;
    if (!line.start(&error)) {
        progress(QStringLiteral("station: %1").arg(error));
        return {};
    }
    const QString log = folder + QStringLiteral("/station.csv");
    // With --work the folder outlives a run, so a log left by an earlier one is removed before the
    // station starts.
    QFile::remove(log);
    QProcess station;
    station.setProgram(options.ctlPath);
    // One device more than the runs asked for, because the first gives no interval: 5 runs ask for
    // 6 devices and yield 5 times from plug-in to PASS.
    station.setArguments({QStringLiteral("station"), QStringLiteral("--count"), QString::number(options.runs + 1), QStringLiteral("--port"),
                          line.path(), QStringLiteral("--store"), storeFolder, QStringLiteral("--log"), log});
    station.setStandardErrorFile(folder + QStringLiteral("/station.err"));
    station.start();
    std::vector<double> passes; // monotonic seconds
    QByteArray pending;
    // An upper limit in case the station never finishes its count: with 5 runs it is 10 + 25 = 35
    // seconds.
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(10 + 5 * options.runs);
    while (station.state() != QProcess::NotRunning && SteadyClock::now() < deadline) {
        // The wait ends as soon as output arrives, or after 20 ms, so the time taken just below
        // lies close to the moment the station printed its line. Lines that arrive in one read
        // share that time.
        station.waitForReadyRead(20);
        pending += station.readAllStandardOutput();
        const double now = std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
        // Only complete lines are taken. A line cut off at the end of a read stays in pending
        // until the rest of it arrives, so a PASS split over two reads is still counted once.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            if (pending.startsWith("PASS"))
                passes.push_back(now);
            pending.remove(0, end + 1);
        }
    }
    // Reached with the station still running only when the deadline has passed. The passes seen so
    // far are still used.
    if (station.state() != QProcess::NotRunning) {
        station.kill();
        station.waitForFinished(2000);
    }
    line.stop();

    // The first device was on the bench before the station started: its plug-in is not known.
    std::vector<double> backs;
    // The captured number is in seconds, the same unit and clock as the entries in passes, so the
    // two can be subtracted directly.
    static const QRegularExpression back(QStringLiteral(R"(BACK monotonic (\d+\.\d+))"));
    QFile simulatorLog(line.simulatorLog());
    simulatorLog.open(QIODevice::ReadOnly);
    for (auto it = back.globalMatch(QString::fromUtf8(simulatorLog.readAll())); it.hasNext();)
        backs.push_back(it.next().captured(1).toDouble());
    Sample perDevice;
    // Pass i belongs to the device put back by BACK i - 1, as the first pass has no BACK. Passes
    // at 10.0 and 13.0 s with one BACK at 11.0 s give a single value, (13.0 - 11.0) * 1000 = 2000
    // ms. The second bound drops a pass that has no BACK in the log.
    for (std::size_t i = 1; i < passes.size() && i - 1 < backs.size(); ++i)
        perDevice.add((passes.at(i) - backs.at(i - 1)) * 1000.0);
    if (int(perDevice.count()) < options.runs)
        progress(QStringLiteral("station: WARNING: %1 of %2 devices passed; see %3/station.err").arg(perDevice.count()).arg(options.runs).arg(folder));
    // lineRow reads only the milliseconds of a floor, so the byte count and the description are
    // left empty here.
    return lineRow(QStringLiteral("Station, per device from plug-in to PASS (detection, query, pages 2-7; 0.5 s swaps)"), perDevice,
                   {floorMs, 0, {}});
}

} // namespace

// Adds up what no implementation can avoid: the bytes of each frame and its reply at line speed,
// the pauses within and after the pages, and one device delay per frame. A page with one frame of
// 20 bytes, a 4-byte reply, 2 sleeps of 50 ms, a 50 ms pause after it and a 10 ms delay comes to
// wireMilliseconds(24) + 150 + 10.
Floor writeFloor(const std::vector<const PageSpec *> &pages, std::chrono::milliseconds pauseAfterEach, int replyDelayMs)
{
    Floor floor;
    double pauses = 0;
    int replies = 0;
    for (const PageSpec *page : pages) {
        for (const FrameSpec &frame : page->frames) {
            // Request and reply are summed, not overlapped: the floor takes it that the reply
            // follows the request on the line.
            floor.bytes += frame.length + frame.replyBytes;
            pauses += double(frame.pauseSleeps * frame.pauseInterval.count());
            ++replies;
        }
        // Counted after every page, the last one included, as the core loop's row says: six pages
        // at 50 ms make 300 ms.
        pauses += double(pauseAfterEach.count());
    }
    floor.ms = wireMilliseconds(floor.bytes) + pauses + double(replies * replyDelayMs);
    floor.description = QStringLiteral("%1 bytes on the wire = %2 ms, pauses %3 ms, %4 replies x %5 ms delay")
                            .arg(floor.bytes)
                            .arg(wireMilliseconds(floor.bytes), 0, 'f', 1)
                            .arg(pauses, 0, 'f', 0)
                            .arg(replies)
                            .arg(replyDelayMs);
    return floor;
}

// Used both for the ratios in section 1 and for the note under the table, so the two agree as long
// as they get the same reply delay.
Floor batchFloor(int replyDelayMs)
{
    return writeFloor(batchPages(), BatchPause, replyDelayMs);
}

Floor page9Floor(int replyDelayMs)
{
    // A single page has no pause after it, which matches the 0ms that runLineBench passes when it
    // times page 9.
    return writeFloor({&adBoardPage()}, 0ms, replyDelayMs);
}

// Each run times the same writes twice, first in this process and then through the command-line
// tool, so the gap between the two rows is what a whole process adds. Taking the four measures in
// turn within a run spreads any drift in the machine's load over all of them.
std::vector<Row> runLineBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/line");
    PacedLine line(folder, options.replyDelayMs);
    QString error;
    if (!line.start(&error)) {
        progress(QStringLiteral("line: %1").arg(error));
        return rows;
    }
    const QString storeFolder = folder + QStringLiteral("/store");
    SettingsStore store(storeFolder);
    store.prepare();
    const QString errors = folder + QStringLiteral("/gsmalarmctl.err");

    const Floor batch = batchFloor(options.replyDelayMs);
    const Floor page9 = page9Floor(options.replyDelayMs);
    Sample coreBatch;
    Sample cliBatch;
    Sample corePage9;
    Sample cliPage9;
    // Stays false once any write or process has failed. Failed runs keep their place in the
    // samples; the only sign of them is the warning after the loop.
    bool allAnswered = true;
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("line: run %1 of %2").arg(run + 1).arg(options.runs));
        bool answered = false;
        coreBatch.add(timeCoreWrites(batchPages(), line.path(), store, BatchPause, &answered));
        allAnswered = allAnswered && answered;
        const ProcessResult batchProcess = runProcess(
            options.ctlPath, {QStringLiteral("batch"), QStringLiteral("--port"), line.path(), QStringLiteral("--store"), storeFolder},
            {}, {}, errors);
        allAnswered = allAnswered && batchProcess.exitCode == 0;
        cliBatch.add(batchProcess.wallMs);

        corePage9.add(timeCoreWrites({&adBoardPage()}, line.path(), store, 0ms, &answered));
        allAnswered = allAnswered && answered;
        const ProcessResult page9Process =
            runProcess(options.ctlPath,
                       {QStringLiteral("write"), QStringLiteral("9"), QStringLiteral("--port"), line.path(),
                        QStringLiteral("--store"), storeFolder},
                       {}, {}, errors);
        allAnswered = allAnswered && page9Process.exitCode == 0;
        cliPage9.add(page9Process.wallMs);
    }
    if (!allAnswered)
        progress(QStringLiteral("line: WARNING: some writes were not answered; see %1").arg(errors));

    rows.push_back(lineRow(QStringLiteral("Batch pages 2-7, core loop (6 x runWriteTransaction + 50 ms)"), coreBatch, batch));
    rows.push_back(lineRow(QStringLiteral("Batch pages 2-7, `gsmalarmctl batch` (whole process)"), cliBatch, batch));
    rows.push_back(lineRow(QStringLiteral("Page 9, core loop (runWriteTransaction)"), corePage9, page9));
    rows.push_back(lineRow(QStringLiteral("Page 9, `gsmalarmctl write 9` (whole process)"), cliPage9, page9));

    // The station bench starts a line of its own with other simulator options, so this one is
    // stopped first. The store folder is shared with it.
    line.stop();
    rows.push_back(runStationBench(options, storeFolder, batch));
    return rows;
}

} // namespace gsmalarm::bench
