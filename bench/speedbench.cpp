// Section 5: the waits that have no floor of their own. A shell-script peer does the batch over the
// same paced line beside `gsmalarmctl batch`; the port finder asks 30 (and, from the command line, 6)
// silent pseudo-terminals; the window's CPU and longest freeze while it idles on page 1 and while
// its port list is read again; start-up to the painted window against a bare Qt window.
#include "bench.h"

#include "app/mainwindow.h"
#include "exchange/portfinder.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "port/comportmap.h"
#include "port/qtserialport.h"
#include "store/settingsstore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <functional>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace gsmalarm::bench {

namespace {

using namespace std::chrono_literals;

constexpr int IdleSeconds = 6;   // three of the port list's looks
constexpr int FreezeSeconds = 5;
// Each run gives this many start-ups of either window: with 5 runs, 15 of ours and 15 bare ones.
constexpr int StartUpPairsPerRun = 3;

// Blocks the caller but not the application: the nested loop goes on delivering timers, paints and
// posted events until the single-shot timer quits it. A plain sleep here would stop the very
// activity that is being measured.
void runLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of the whole process, every thread included, in milliseconds.
double processCpuMilliseconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // A timeval holds whole seconds and microseconds apart: 1 s and 250,000 us give 1000 + 250 =
    // 1250 ms.
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    // User and system time are added. The total counts from the start of the process, so callers
    // take the difference of two readings; with several threads busy, that difference can exceed
    // the wall time.
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Only differences between such readings mean anything, since the clock's zero point is arbitrary.
// runBareChild subtracts a spawn time handed over by its parent, so both sides must read the same
// clock in the same unit.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Shows window and runs the loop until its first paint has been flushed; the time then, in steady
// nanoseconds, or 0.
qint64 showUntilPainted(QWidget &window)
{
    QEventLoop loop;
    // Stays 0 unless the callback below runs, which is how the callers recognise a window that was
    // never painted.
    qint64 paintedAt = 0;
    struct FirstPaint : QObject
    {
        std::function<void()> onPaint;
        // Watches the window's events without consuming them. The filter sees a paint event before
        // the widget has handled it, so it can only schedule the time reading, not take it.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && onPaint) {
                // A zero timer fires once control is back in the event loop, by when the paint in
                // progress has been finished. The timer keeps its own copy of onPaint, so clearing
                // the member next is harmless to it and makes later paints schedule nothing.
                QTimer::singleShot(0, this, onPaint);
                onPaint = nullptr;
            }
            // False lets the event go on to the window; true would swallow the paint.
            return false;
        }
    } firstPaint;
    firstPaint.onPaint = [&] {
        paintedAt = nowNs();
        loop.quit();
    };
    // The filter has to be in place before show(). Should the first paint already arrive inside
    // show(), its zero timer simply waits for the loop below to start.
    window.installEventFilter(&firstPaint);
    window.show();
    // Upper limit for a window that gets no paint event. The loop is the timer's context object,
    // so a timer still pending when the function returns goes away with the loop.
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    loop.exec();
    window.removeEventFilter(&firstPaint);
    return paintedAt;
}

// Pseudo-terminals whose far end never answers: the slave's path is the port, the master is
// held open and never read or written.
class SilentLines
{
public:
    // Opens up to count lines. The first failure ends the loop and keeps the lines made so far, so
    // callers must go by the size of paths(), not by the count they asked for.
    explicit SilentLines(int count)
    {
        for (int index = 0; index < count; ++index) {
            // O_NOCTTY keeps the terminal from becoming the controlling terminal of the bench
            // process.
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            // grantpt and unlockpt must both succeed before the slave side can be opened by its
            // path. The tests stop at the first failure, so the descriptor may or may not be open
            // in the branch below.
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
                if (master >= 0)
                    ::close(master);
                break;
            }
            m_masters.push_back(master);
            // ptsname returns a buffer that its next call may overwrite, so the name is turned
            // into a QString at once.
            m_paths << QString::fromLocal8Bit(::ptsname(master));
        }
    }
    // Closing a master hangs up its slave, so the object has to outlive every use of its paths.
    ~SilentLines()
    {
        for (const int master : m_masters)
            ::close(master);
    }
    const QStringList &paths() const { return m_paths; }

private:
    // Filled in step with m_paths: the entry at an index is the far end of the path at the same
    // index.
    std::vector<int> m_masters;
    QStringList m_paths;
};

Row row(const QString &what, const QString &median, const QString &spread, const QString &reference, const QString &ratio = {})
{
    return Row{QStringLiteral("5"), what, median, spread, reference, ratio};
}

// Both values must be in the same unit: 1200 against 1500 gives "0.800". A reference of zero or
// below gives an empty text instead of a division.
QString ratioText(double value, double reference)
{
    return reference > 0 ? QStringLiteral("%1").arg(value / reference, 0, 'f', 3) : QString();
}

// The frames of pages 2 to 7 as the batch sends them, one file each, in order.
QStringList writeBatchFrames(SettingsStore &store, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    // Runs on across the pages, not afresh for each, and is raised before use: the first file ends
    // in "-01.bin", and the number alone keeps the names distinct.
    int serial = 0;
    for (const PageWrite &write : storedPageWrites(store, batchPages()).value) {
        std::vector<CommandFrame> frames;
        if (packPage(*write.page, write.values, &frames))
            return {};
        for (const CommandFrame &frame : frames) {
            const QString path = QStringLiteral("%1/frame-%2-%3.bin").arg(folder).arg(write.page->id).arg(++serial, 2, 10, QLatin1Char('0'));
            QFile file(path);
            // A short write counts as a failure too, so a truncated frame is not put on the list.
            if (!file.open(QIODevice::WriteOnly) || file.write(frame.bytes()) != frame.bytes().size())
                return {};
            files << path;
        }
        // A marker and not a file: writePeerScript turns it into the sleep after a page. It can't
        // be mistaken for a frame, as each frame path contains a slash.
        files << QStringLiteral("pause");
    }
    return files;
}

// The peer: a shell script that sets the line raw, sends each frame with cat and takes one reply
// byte with head -c1, with the batch's 50 ms pause after each page.
QString writePeerScript(const QString &folder, const QStringList &frames)
{
    // Descriptor 3 is opened once for both directions and shared by stty, cat and head, so the
    // line is not reopened for each frame. Raw mode matters for the replies: in its usual line
    // mode a terminal holds input back until a newline, and head would not get a lone byte. With
    // set -e the first failing command ends the script with its error code.
    QString script = QStringLiteral("#!/bin/sh\n# The batch of pages 2-7 from a shell: $1 is the line.\nset -e\nexec 3<>\"$1\"\nstty raw -echo 9600 <&3\n");
    // The list order becomes the script order. A page of two frames gives cat, head, cat, head,
    // sleep: the next frame is not sent before head has returned from waiting for the reply to the
    // last.
    for (const QString &frame : frames) {
        if (frame == QLatin1String("pause"))
            script += QStringLiteral("sleep 0.05\n");
        else
            script += QStringLiteral("cat '%1' >&3\nhead -c1 <&3 >/dev/null\n").arg(frame);
    }
    const QString path = folder + QStringLiteral("/peer.sh");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The file is closed, and its buffer written out, when it goes out of scope on return, before
    // the caller starts the shell.
    file.write(script.toUtf8());
    return path;
}

// Runs the two programs in turn over one paced line, so that a change in the machine's load falls
// on both alike. The script's frames come from the same store folder that the batch command is
// given. If the line can't be started, there are no rows at all.
std::vector<Row> runPeerBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/peer");
    PacedLine line(folder, options.replyDelayMs);
    QString error;
    if (!line.start(&error)) {
        progress(QStringLiteral("peer: %1").arg(error));
        return rows;
    }
    const QString storeFolder = folder + QStringLiteral("/store");
    SettingsStore store(storeFolder);
    store.prepare();
    const QString script = writePeerScript(folder, writeBatchFrames(store, folder + QStringLiteral("/frames")));
    const QString errors = folder + QStringLiteral("/errors.txt");
    Sample peer;
    Sample ours;
    int oursFaster = 0;
    bool ok = !script.isEmpty();
    // A failure ends the loop only after both programs of that run have been timed, so the two
    // samples keep the same length and stay paired.
    for (int run = 0; run < options.runs && ok; ++run) {
        progress(QStringLiteral("peer: run %1 of %2").arg(run + 1).arg(options.runs));
        // The script would wait for ever in head if a reply failed to come. timeout ends it after
        // 20 s and exits with a nonzero code, which clears ok.
        const ProcessResult shell = runProcess(QStringLiteral("/usr/bin/timeout"), {QStringLiteral("20"), QStringLiteral("/bin/sh"), script, line.path()},
                                               {}, {}, errors);
        ok = ok && shell.exitCode == 0;
        peer.add(shell.wallMs);
        const ProcessResult batch = runProcess(
            options.ctlPath, {QStringLiteral("batch"), QStringLiteral("--port"), line.path(), QStringLiteral("--store"), storeFolder},
            {}, {}, errors);
        ok = ok && batch.exitCode == 0;
        ours.add(batch.wallMs);
        // Compared within the run, not between medians; a tie does not count as faster.
        oursFaster += batch.wallMs < shell.wallMs ? 1 : 0;
    }
    line.stop();
    if (!ok)
        progress(QStringLiteral("peer: WARNING: a run failed; see %1").arg(errors));
    // The floor and the samples are in milliseconds. Only the text is converted to seconds; the
    // ratios below use the milliseconds as they are.
    const Floor floor = batchFloor(options.replyDelayMs);
    const QString floorText = QStringLiteral("floor %1 s").arg(floor.ms / 1000, 0, 'f', 3);
    rows.push_back(row(QStringLiteral("Batch pages 2-7, shell-script peer (stty raw, cat, head -c1; whole script)"), formatSeconds(peer),
                       spreadSeconds(peer), floorText, ratioText(peer.median(), floor.ms)));
    rows.push_back(row(QStringLiteral("Batch pages 2-7, `gsmalarmctl batch` (whole process), same runs"), formatSeconds(ours),
                       spreadSeconds(ours), floorText, ratioText(ours.median(), floor.ms)));
    // Has no time of its own, just the ratio of the two medians: 2700 ms against 3000 ms gives
    // 0.900, and below 1 means the batch command was the faster.
    rows.push_back(row(QStringLiteral("Batch pages 2-7, `gsmalarmctl batch` to the shell peer"), {}, {},
                       QStringLiteral("target < 1"), ratioText(ours.median(), peer.median())));
    // The total is the number of runs really timed, which is smaller than options.runs after an
    // early end.
    rows.push_back(row(QStringLiteral("Batch pages 2-7, runs in which `gsmalarmctl batch` was faster than the peer"),
                       QStringLiteral("%1 of %2").arg(oursFaster).arg(ours.count()), {}, QStringLiteral("target: every run")));
    return rows;
}

// gsmalarmctl's own start-up: `--version` against a program on Qt Core alone that answers it
// too, started in turn, three of each a run.
std::vector<Row> runVersionBench(const Options &options)
{
    Sample ours;
    Sample hello;
    // One start of each program per turn, so slow spells of the machine touch both samples. With 5
    // runs that makes 15 starts of each.
    for (int start = 0; start < 3 * options.runs; ++start) {
        progress(QStringLiteral("--version: start %1 of %2").arg(start + 1).arg(3 * options.runs));
        ours.add(runProcess(options.ctlPath, {QStringLiteral("--version")}).wallMs);
        // The macro has to expand to a string literal, because QStringLiteral accepts nothing
        // else.
        hello.add(runProcess(QStringLiteral(GSMALARM_BENCH_HELLO_PATH), {QStringLiteral("--version")}).wallMs);
    }
    return {row(QStringLiteral("`gsmalarmctl --version` (whole process)"), formatMilliseconds(ours), spreadMilliseconds(ours), {}),
            row(QStringLiteral("`--version` of a program on Qt Core alone (whole process)"), formatMilliseconds(hello),
                spreadMilliseconds(hello), {}),
            row(QStringLiteral("`gsmalarmctl --version` to the Qt Core program"), {}, {}, QStringLiteral("target <= 1.3"),
                ratioText(ours.median(), hello.median()))};
}

std::vector<Row> runFinderBench(const Options &options)
{
    std::vector<Row> rows;
    // In process: the finder over 30 silent lines, as the window's search runs it.
    {
        // Lives to the end of this block, so the masters stay open through all the runs and are
        // closed before the command-line part opens its own lines.
        SilentLines lines(30);
        std::vector<PortCandidate> candidates;
        for (const QString &path : lines.paths())
            candidates.push_back(PortCandidate{path, {}, {}});
        Sample searched;
        // Set anew in each run, so the row reports the count of the last one. Beside the number of
        // candidates it shows whether the lines were really judged silent.
        int silent = 0;
        for (int run = 0; run < options.runs; ++run) {
            progress(QStringLiteral("finder: %1 silent lines, run %2 of %3").arg(candidates.size()).arg(run + 1).arg(options.runs));
            SystemClock clock;
            // A new finder for each run, so nothing held in the object carries over. It is built
            // before the clock starts, which leaves its construction out of the time.
            PortFinder finder([] { return std::make_unique<QtSerialPort>(); }, clock);
            SilentSink quiet;
            const SteadyClock::time_point start = SteadyClock::now();
            const std::vector<ProbeResult> results = finder.run(candidates, quiet);
            searched.add(millisecondsSince(start));
            silent = int(std::count_if(results.begin(), results.end(), [](const ProbeResult &r) { return r.outcome == ProbeOutcome::Silent; }));
        }
        rows.push_back(row(QStringLiteral("Port finder, %1 silent pseudo-terminals (%2 found silent)").arg(candidates.size()).arg(silent),
                           formatSeconds(searched), spreadSeconds(searched), QStringLiteral("target < 1.5 s"),
                           ratioText(searched.median(), 1500)));
    }
    // The command line: `gsmalarmctl ports --find --com-only` with COM1-COM6 on silent lines.
    {
        // The paths are stored on disk for another process to open, so this object must stay alive
        // until the last run below is over.
        SilentLines lines(6);
        const QString storeFolder = options.workFolder + QStringLiteral("/finder-store");
        {
            SettingsStore store(storeFolder);
            store.prepare();
            // COM numbers count from 1 and the list from 0: COM1 gets the path at index 0, COM6
            // the one at index 5.
            for (int number = 1; number <= lines.paths().size(); ++number)
                store.save(ComPortMap::storeKey(number), ValueKind::Text, lines.paths().at(number - 1));
        }
        Sample searched;
        bool ok = true;
        for (int run = 0; run < options.runs; ++run) {
            progress(QStringLiteral("finder: gsmalarmctl ports --find, run %1 of %2").arg(run + 1).arg(options.runs));
            const ProcessResult result = runProcess(options.ctlPath, {QStringLiteral("ports"), QStringLiteral("--find"), QStringLiteral("--com-only"),
                                                                      QStringLiteral("--store"), storeFolder},
                                                    {}, {}, options.workFolder + QStringLiteral("/finder-errors.txt"));
            ok = ok && result.exitCode == 1; // no device found
            searched.add(result.wallMs);
        }
        // A run with any exit code other than the expected 1 marks the row's title, since its time
        // may then not be that of a full search.
        rows.push_back(row(QStringLiteral("`gsmalarmctl ports --find --com-only`, COM1-COM6 silent (whole process)%1").arg(ok ? QString() : QStringLiteral(" (UNEXPECTED EXIT)")),
                           formatSeconds(searched), spreadSeconds(searched), QStringLiteral("one identity window 1 s"),
                           ratioText(searched.median(), 1000)));
    }
    return rows;
}

// What one child process measured. ok is set only after the child has exited with 0 and its result
// file could be opened; until then values is empty.
struct Figures
{
    bool ok = false;
    std::map<QByteArray, double> values;
};

// Runs the bench itself in a fresh process with mode; the child writes "name value" lines.
Figures runChild(const Options &options, const QString &mode, const QString &storeFolder, const QString &errors)
{
    Figures figures;
    const QString resultPath = options.workFolder + QStringLiteral("/child-result.txt");
    // Without this, a child that dies before writing would leave the previous child's file to be
    // read as its own result.
    QFile::remove(resultPath);
    // The children take the last argument as the result path, so resultPath must stay at the end
    // of the list. The offscreen platform lets them run without a display.
    const ProcessResult process = runProcess(options.benchPath, {mode, resultPath},
                                             {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("GSMALARM_STORE_DIR=") + storeFolder},
                                             {}, errors);
    QFile file(resultPath);
    if (process.exitCode != 0 || !file.open(QIODevice::ReadOnly))
        return figures;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // The text ends in a newline, so the last piece of the split is empty; the check for two
        // parts drops it.
        if (parts.size() == 2)
            figures.values[parts[0]] = parts[1].toDouble();
    }
    figures.ok = true;
    return figures;
}

// Each measurement runs in a process of its own, so every start-up is a real one and the idle
// figures hold nothing of the bench itself. A child that fails adds nothing to the samples; the
// other runs still count.
std::vector<Row> runWindowIdleBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/speed-window");
    QDir().mkpath(folder);
    const QString store = folder + QStringLiteral("/store");
    const QString errors = folder + QStringLiteral("/errors.txt");
    Sample cpu;
    Sample idleFreeze;
    Sample refreshFreeze;
    Sample started;
    Sample ready;
    Sample constructed;
    Sample bare;
    Sample bareReady;
    runChild(options, QStringLiteral("startup-child"), store, errors); // fills the store
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("window idle and start-up: run %1 of %2").arg(run + 1).arg(options.runs));
        const Figures idle = runChild(options, QStringLiteral("idle-child"), store, errors);
        // The check must come before the lookups: at() throws for a name that is not there, and a
        // failed child has no values.
        if (idle.ok) {
            cpu.add(idle.values.at("idle_cpu_percent"));
            idleFreeze.add(idle.values.at("idle_freeze_ms"));
            refreshFreeze.add(idle.values.at("refresh_freeze_ms"));
        }
        // A start-up is short and its time spreads widely on shared cores: three pairs a run,
        // ours and the bare window in turn, so that the ratio's medians rest on more of them.
        for (int pair = 0; pair < StartUpPairsPerRun; ++pair) {
            const Figures ours = runChild(options, QStringLiteral("startup-child"), store, errors);
            if (ours.ok) {
                started.add(ours.values.at("painted_ms"));
                ready.add(ours.values.at("application_ms"));
                constructed.add(ours.values.at("constructed_ms"));
            }
            const Figures plain = runChild(options, QStringLiteral("bare-child"), store, errors);
            if (plain.ok) {
                bare.add(plain.values.at("painted_ms"));
                bareReady.add(plain.values.at("application_ms"));
            }
        }
    }
    // An empty sample, left when every child of its kind failed, is shown as a dash.
    const auto percent = [](const Sample &s) { return s.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 %").arg(s.median(), 0, 'f', 3); };
    const auto percentSpread = [](const Sample &s) {
        return s.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1-%2 %").arg(s.min(), 0, 'f', 3).arg(s.max(), 0, 'f', 3);
    };
    // The samples are already percentages, so the target is 0.2 and not 0.002: a median of 0.05 %
    // gives the ratio 0.250.
    rows.push_back(row(QStringLiteral("Window CPU while idle on page 1 (process CPU time over %1 s)").arg(IdleSeconds), percent(cpu),
                       percentSpread(cpu), QStringLiteral("target < 0.2 %"), ratioText(cpu.median(), 0.2)));
    rows.push_back(row(QStringLiteral("Longest freeze, window idle on page 1 (%1 s, port list polls included)").arg(FreezeSeconds),
                       formatMilliseconds(idleFreeze), spreadMilliseconds(idleFreeze), QStringLiteral("target < 16 ms"),
                       ratioText(idleFreeze.median(), 16)));
    rows.push_back(row(QStringLiteral("Longest freeze, port list read again (刷新串口列表, as on a hot-plug)"), formatMilliseconds(refreshFreeze),
                       spreadMilliseconds(refreshFreeze), QStringLiteral("target < 16 ms"), ratioText(refreshFreeze.median(), 16)));
    rows.push_back(row(QStringLiteral("Start-up to the first painted window, full store"), formatMilliseconds(started),
                       spreadMilliseconds(started), {}));
    rows.push_back(row(QStringLiteral("Start-up to the first painted window, bare Qt window (QWidget and a label)"), formatMilliseconds(bare),
                       spreadMilliseconds(bare), {}));
    // Three medians share one cell, all counted from the spawning of the process, so the gap
    // between two of ours is the time spent in between.
    rows.push_back(row(QStringLiteral("Start-up, where it goes: application ready (ours, bare), window constructed (ours)"),
                       QStringLiteral("%1, %2; %3").arg(formatMilliseconds(ready), formatMilliseconds(bareReady), formatMilliseconds(constructed)), {}, {}));
    rows.push_back(row(QStringLiteral("Start-up, ours to the bare Qt window (medians of %1 starts a run each)").arg(StartUpPairsPerRun), {}, {},
                       QStringLiteral("target < 1.4"),
                       bare.isEmpty() || started.isEmpty() ? QString() : ratioText(started.median(), bare.median())));
    return rows;
}

// Succeeds only if at least one byte was written. The children turn the result into their exit
// code, which runChild tests before it reads the file.
bool writeFigures(const QString &path, const QString &text)
{
    QFile result(path);
    return result.open(QIODevice::WriteOnly) && result.write(text.toUtf8()) > 0;
}

} // namespace

// The benches run strictly one after another, so none of them takes processor time from another;
// the rows keep that order.
std::vector<Row> runSpeedBench(const Options &options)
{
    std::vector<Row> rows;
    const auto append = [&rows](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    append(runVersionBench(options));
    append(runPeerBench(options));
    append(runFinderBench(options));
    append(runWindowIdleBench(options));
    return rows;
}

// The window as the program starts it, idle on page 1: its CPU time over IdleSeconds, then the
// longest freeze of its loop over FreezeSeconds, then over the port list read again by its button.
int runIdleChild(int argc, char *argv[])
{
    // Read before QApplication is constructed, because its constructor may remove the arguments it
    // recognises and change argc.
    const QString resultPath = QString::fromLocal8Bit(argv[argc - 1]);
    QApplication app(argc, argv);
    setUpApplication();
    MainWindow window;
    if (showUntilPainted(window) == 0)
        return 1;
    runLoopFor(1500ms); // the first listing and whatever start-up leaves behind

    // The processor time is taken before the stall meter is started, so that whatever the meter
    // costs is not counted as the window's idling.
    const double cpuBefore = processCpuMilliseconds();
    const SteadyClock::time_point idleStart = SteadyClock::now();
    runLoopFor(std::chrono::seconds(IdleSeconds));
    // Divided by the time that really passed, as the loop may run a little over its six seconds. 6
    // ms of processor time in 6000 ms is 0.1 %.
    const double cpuPercent = (processCpuMilliseconds() - cpuBefore) / millisecondsSince(idleStart) * 100;

    StallMeter meter;
    meter.start();
    runLoopFor(std::chrono::seconds(FreezeSeconds));
    const double idleFreeze = meter.stop();

    // Looked up by object name among all descendants of the window; null if there is no such
    // button.
    auto *refresh = window.findChild<QAbstractButton *>(QStringLiteral("PortPathRefresh"));
    // Started before the click, because click() runs directly connected slots before it returns
    // and that work belongs to the freeze. The second of looping afterwards takes in work that was
    // queued.
    meter.start();
    if (refresh)
        refresh->click();
    runLoopFor(1000ms);
    const double refreshFreeze = meter.stop();

    // The names must match those runWindowIdleBench looks up. The last figure is -1 if the button
    // was not found, which no measured time can be.
    return writeFigures(resultPath, QStringLiteral("idle_cpu_percent %1\nidle_freeze_ms %2\nrefresh_freeze_ms %3\n")
                                        .arg(cpuPercent, 0, 'f', 4)
                                        .arg(idleFreeze, 0, 'f', 3)
                                        .arg(refresh ? refreshFreeze : -1, 0, 'f', 3))
        ? 0
        : 1;
}

// A bare Qt window of the main window's size with one label, timed from spawning to its first paint.
int runBareChild(int argc, char *argv[])
{
    const QString resultPath = QString::fromLocal8Bit(argv[argc - 1]);
    QApplication app(argc, argv);
    // Taken straight after the constructor, so it separates the cost of setting up Qt from that of
    // building and painting the window.
    const qint64 applicationReadyAt = nowNs();
    QWidget window;
    window.setFixedSize(785, 611);
    auto *label = new QLabel(QStringLiteral("GSM报警器"), &window);
    label->move(20, 20);
    const qint64 paintedAt = showUntilPainted(window);
    if (paintedAt == 0)
        return 1;
    // Spawn time in nanoseconds from the environment. Dividing by 1e6 gives milliseconds: spawned
    // at 5,000,000,000 and painted at 5,120,000,000 is 120.000.
    const qint64 spawned = qEnvironmentVariable("GSMALARM_BENCH_SPAWNED_NS").toLongLong();
    return writeFigures(resultPath, QStringLiteral("application_ms %1\npainted_ms %2\n")
                                        .arg(double(applicationReadyAt - spawned) / 1e6, 0, 'f', 3)
                                        .arg(double(paintedAt - spawned) / 1e6, 0, 'f', 3))
        ? 0
        : 1;
}

} // namespace gsmalarm::bench
