// Sections 2 and 3: the window. Its exchanges against the paced line, with the longest time its
// event loop went without turning; and start-up to the first painted window, in fresh processes.
#include "bench.h"

#include "app/mainwindow.h"
#include "app/pageview.h"
#include "port/comportmap.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <functional>

namespace gsmalarm::bench {

namespace {

using namespace std::chrono_literals;

// Answers a message box, should one come up, and counts it: a benchmark run with one is void.
class MessageWatch
{
public:
    // The timer keeps firing inside a message box's own event loop, so a box that blocks its
    // caller is still answered within about 50 ms and the run goes on unattended. Title and text
    // are logged before the click, because the click may end the box's life.
    MessageWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                progress(QStringLiteral("window: message box \"%1\": %2").arg(box->windowTitle(), box->text()));
                ++messages;
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(50);
    }

    // Only ever rises. runWindowBench compares it before and after an exchange, and leaves that
    // exchange's times out of the samples when it has changed.
    int messages = 0;

private:
    QTimer m_timer;
};

// What one exchange gave: the time from just before the click until the wait ended, and the
// longest gap the StallMeter saw meanwhile. Both are in milliseconds.
struct ExchangeRun
{
    double elapsedMs = 0;
    double longestStallMs = 0;
};

// Clicks a write button and runs the event loop until the exchange has finished and the window
// has unlocked its inputs.
ExchangeRun runExchange(MainWindow &window, QAbstractButton *button)
{
    StallMeter meter;
    QEventLoop loop;
    // Connected before the click, so that an exchange which ends quickly cannot signal unheard.
    // The connection goes with the local loop, so the next exchange starts with only its own.
    QObject::connect(&window, &MainWindow::exchangeFinished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Bounds the wait: without it, an exchange that never reports its end would hang the
    // benchmark.
    guard.start(30s);
    ExchangeRun run;
    meter.start();
    const SteadyClock::time_point start = SteadyClock::now();
    button->click();
    // The click runs its handler at once. If no exchange is running afterwards, the loop must not
    // be entered: a quit sent before exec() has no effect, so the wait would last until the
    // guard's 30 s.
    if (window.isExchangeRunning())
        loop.exec();
    run.elapsedMs = millisecondsSince(start);
    run.longestStallMs = meter.stop();
    // A single-shot timer turns inactive once it has fired, so an inactive guard here means that
    // the wait ended by time-out and not by the window's signal.
    if (!guard.isActive())
        progress(QStringLiteral("window: WARNING: the exchange did not finish in 30 s"));
    return run;
}

// Chooses a tab and returns how long the window took to do so (the handler alone).
double timeTabChoice(MainWindow &window, int index)
{
    // The tab bar signals the change from inside setCurrentIndex, so the handler's work falls
    // between the two clock readings. Painting waits for processEvents, which comes after the
    // second reading: it is not counted, yet is done before the next measurement. Choosing the tab
    // that is already current would signal nothing and measure nothing.
    const SteadyClock::time_point start = SteadyClock::now();
    window.tabBar()->setCurrentIndex(index);
    const double elapsed = millisecondsSince(start);
    QApplication::processEvents();
    return elapsed;
}

// A row for a time in milliseconds. The ratio is the median over the limit, so 25 ms against a
// limit of 50 gives 0.500 and anything below 1 meets the target. A limit of 0 means there is no
// target; then, or with an empty sample, the ratio column stays blank.
Row msRow(const QString &section, const QString &what, const Sample &sample, const QString &reference,
          double limit = 0, int decimals = 1)
{
    Row row{section, what, formatMilliseconds(sample, decimals), spreadMilliseconds(sample, decimals), reference, {}};
    if (limit > 0 && !sample.isEmpty())
        row.ratio = QStringLiteral("%1").arg(sample.median() / limit, 0, 'f', 3);
    return row;
}

// The sample and the floor are both in milliseconds; only the printed columns are in seconds. A
// floor of 2000 ms with a median of 2100 ms reads "floor 2.000 s" and a ratio of 1.050, that is, 5
// % above the floor.
Row secondsRow(const QString &what, const Sample &sample, const Floor &floor)
{
    Row row{QStringLiteral("2"), what, formatSeconds(sample), spreadSeconds(sample), {}, {}};
    row.reference = QStringLiteral("floor %1 s").arg(floor.ms / 1000, 0, 'f', 3);
    if (!sample.isEmpty())
        row.ratio = QStringLiteral("%1").arg(sample.median() / floor.ms, 0, 'f', 3);
    return row;
}

// Searches the page's whole widget tree by object name. Gives null for a null page as well as for
// an unknown name.
QAbstractButton *button(QWidget *page, const QString &name)
{
    return page ? page->findChild<QAbstractButton *>(name) : nullptr;
}

// The field is passed with its colon, and the number is what follows it up to the next blank:
// "VmHWM:    61440 kB" gives 61440. Gives 0 when the file cannot be opened or has no such field.
long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Counts from the clock's own epoch rather than from a start in this process, because
// runStartupChild subtracts a spawn time that was handed to it as a number in its environment.
qint64 nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

} // namespace

// Drives one real window against a paced line for every run, collecting samples first and turning
// them into rows at the end. Needs a running QApplication. If the line cannot start, it logs the
// reason and returns no rows.
std::vector<Row> runWindowBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/window");
    PacedLine line(folder, options.replyDelayMs);
    QString error;
    if (!line.start(&error)) {
        progress(QStringLiteral("window: %1").arg(error));
        return rows;
    }
    const QString storeFolder = folder + QStringLiteral("/store");
    // The folder must be named, and the line's path saved under the key for port 1, before the
    // window is constructed, so that the window finds both when it starts.
    qputenv("GSMALARM_STORE_DIR", QFile::encodeName(storeFolder));
    {
        SettingsStore store(storeFolder);
        store.prepare();
        store.save(ComPortMap::storeKey(1), ValueKind::Text, line.path());
    }

    MainWindow window;
    window.show();
    QApplication::processEvents();
    MessageWatch messages;

    Sample idle;
    Sample page9Tab;
    Sample page8Tab;
    Sample page9Time;
    Sample page9Stall;
    Sample batchTime;
    Sample batchStall;
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("window: run %1 of %2").arg(run + 1).arg(options.runs));
        {
            // The meter's own resolution: the idle loop for half a second.
            StallMeter meter;
            meter.start();
            QEventLoop loop;
            QTimer::singleShot(500ms, &loop, &QEventLoop::quit);
            loop.exec();
            // A baseline taken with no exchange running: a stall no longer than this gap says
            // nothing about the window.
            idle.add(meter.stop());
        }

        // Tab indexes start at 0, so 7 is page 8 and 8 is page 9. Page 9 comes second because its
        // write button is clicked next.
        page8Tab.add(timeTabChoice(window, 7));
        page9Tab.add(timeTabChoice(window, 8));
        const int before = messages.messages;
        const ExchangeRun page9 = runExchange(window, button(window.adBoardWindow(), adBoardPage().writeButton));
        if (messages.messages == before) {
            page9Time.add(page9.elapsedMs);
            page9Stall.add(page9.longestStallMs);
        }

        // Back to the first page, whose Command9 starts the batch. This time is not kept, but the
        // move also makes the next run's choice of index 7 a real change of tab.
        timeTabChoice(window, 0);
        const int beforeBatch = messages.messages;
        const ExchangeRun batch = runExchange(window, button(window.panel(1), QStringLiteral("Command9")));
        if (messages.messages == beforeBatch) {
            batchTime.add(batch.elapsedMs);
            batchStall.add(batch.longestStallMs);
        }
    }
    window.close();
    // Keeps the bench's store folder from leaking into whatever runs later in this process.
    qunsetenv("GSMALARM_STORE_DIR");

    const QString stallTarget = QStringLiteral("target < 50 ms");
    rows.push_back(msRow(QStringLiteral("2"), QStringLiteral("Longest event-loop stall, page 9 write (window)"), page9Stall,
                         stallTarget, 50));
    rows.push_back(msRow(QStringLiteral("2"), QStringLiteral("Longest event-loop stall, batch pages 2-7 (window)"), batchStall,
                         stallTarget, 50));
    rows.push_back(msRow(QStringLiteral("2"), QStringLiteral("Longest gap of the idle loop (the meter's resolution)"), idle, {}));
    rows.push_back(secondsRow(QStringLiteral("Page 9 write in the window (click to inputs unlocked)"), page9Time,
                              page9Floor(options.replyDelayMs)));
    rows.push_back(secondsRow(QStringLiteral("Batch pages 2-7 in the window (click to inputs unlocked)"), batchTime,
                              batchFloor(options.replyDelayMs)));
    rows.push_back(msRow(QStringLiteral("2"), QStringLiteral("Tab \"报警设置 2 \": Form2 built and loaded (UI thread)"), page8Tab,
                         stallTarget, 50));
    rows.push_back(msRow(QStringLiteral("2"), QStringLiteral("Tab \"A/D转换板设置\": Form6 built and loaded (UI thread)"), page9Tab,
                         stallTarget, 50));
    return rows;
}

// Starts a new process for each measurement, since a process can show its first window only once.
// Each run times one child on an empty store and one on a store that an earlier child has filled.
std::vector<Row> runStartupBench(const Options &options)
{
    std::vector<Row> rows;
    const QString folder = options.workFolder + QStringLiteral("/startup");
    // Stores left by an earlier benchmark would make the "fresh" folders start out full.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString errors = folder + QStringLiteral("/startup.err");

    struct ChildResult
    {
        // Stays false when the child exits with an error or its result cannot be read; the caller
        // then adds nothing to the samples.
        bool ok = false;
        double paintedMs = 0;
        int files = 0;
        double visitMs = 0;
        long peakKb = 0;
    };
    const auto runChild = [&](const QString &storeFolder) {
        ChildResult child;
        const QString resultPath = folder + QStringLiteral("/result.txt");
        // Otherwise a child that wrote nothing could be credited with the figures of the one
        // before.
        QFile::remove(resultPath);
        const ProcessResult process = runProcess(options.benchPath, {QStringLiteral("startup-child"), resultPath},
                                                 {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                                  QStringLiteral("GSMALARM_STORE_DIR=") + storeFolder},
                                                 {}, errors);
        QFile file(resultPath);
        if (process.exitCode != 0 || !file.open(QIODevice::ReadOnly))
            return child;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // Skips the empty piece after the last newline. Names not matched below, such as
            // application_ms, are passed over, so the child may write more than is read here.
            if (parts.size() != 2)
                continue;
            if (parts[0] == "painted_ms")
                child.paintedMs = parts[1].toDouble();
            else if (parts[0] == "files")
                child.files = parts[1].toInt();
            else if (parts[0] == "visit_ms")
                child.visitMs = parts[1].toDouble();
            else if (parts[0] == "peak_kb")
                child.peakKb = parts[1].toLong();
        }
        child.ok = true;
        return child;
    };

    Sample fresh;
    Sample full;
    Sample visit;
    Sample peak;
    int freshFiles = 0;
    const QString fullStore = folder + QStringLiteral("/full");
    runChild(fullStore); // fills it: every page visited writes every key's file
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("start-up: run %1 of %2").arg(run + 1).arg(options.runs));
        // A folder per run, because the child writes files into its store and a second start there
        // would no longer be fresh.
        const QString freshStore = folder + QStringLiteral("/fresh-%1").arg(run);
        const ChildResult first = runChild(freshStore);
        if (first.ok) {
            fresh.add(first.paintedMs);
            freshFiles = first.files;
        }
        const ChildResult again = runChild(fullStore);
        if (again.ok) {
            full.add(again.paintedMs);
            visit.add(again.visitMs);
            // The child reports kilobytes: 65536 becomes 64 MB.
            peak.add(double(again.peakKb) / 1024);
        }
    }
    const int fullFiles = int(QDir(fullStore).entryList({QStringLiteral("*.cck")}, QDir::Files).size());

    const QString startTarget = QStringLiteral("target < 300 ms");
    rows.push_back(msRow(QStringLiteral("3"),
                         QStringLiteral("Start-up to the first painted window, fresh store (%1 files written)").arg(freshFiles),
                         fresh, startTarget, 300));
    rows.push_back(msRow(QStringLiteral("3"), QStringLiteral("Start-up to the first painted window, full store (%1 files)").arg(fullFiles),
                         full, startTarget, 300));
    rows.push_back(msRow(QStringLiteral("3"), QStringLiteral("Visiting tabs 1-9, the help and the ring window, painted"), visit, {}));
    // Built by hand because msRow formats only times. A median of 64 MB against the target of 80
    // gives a ratio of 0.800.
    Row memory{QStringLiteral("3"), QStringLiteral("Window's peak resident memory (VmHWM) after visiting every page"),
               peak.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 MB").arg(peak.median(), 0, 'f', 1),
               peak.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1-%2 MB").arg(peak.min(), 0, 'f', 1).arg(peak.max(), 0, 'f', 1),
               QStringLiteral("target < 80 MB"),
               peak.isEmpty() ? QString() : QStringLiteral("%1").arg(peak.median() / 80, 0, 'f', 3)};
    rows.push_back(memory);
    return rows;
}

// The window as the program starts it (src/app/main.cpp), timed to its first paint; then every
// page visited and painted, and the peak memory. Writes "name value" lines to the result file.
int runStartupChild(int argc, char *argv[])
{
    // Copied out before QApplication is constructed, since that may take the options it knows out
    // of argv and lower argc.
    const QString resultPath = QString::fromLocal8Bit(argv[argc - 1]);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gsmalarm"));
    QApplication::setApplicationVersion(QStringLiteral(GSMALARM_VERSION));
    setUpApplication();
    const qint64 applicationReadyAt = nowNanoseconds();

    MainWindow window;
    const qint64 constructedAt = nowNanoseconds();
    QEventLoop loop;
    qint64 paintedAt = 0;
    struct FirstPaint : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The filter runs before the window handles the event, so the time cannot be read
            // here; the zero timer fires once control is back in the event loop. The timer takes
            // its copy of onPaint before the member is cleared, and clearing it makes later paints
            // pass unnoticed.
            if (event->type() == QEvent::Paint && onPaint) {
                // The whole window is painted and flushed in this one pass; note the time after it.
                QTimer::singleShot(0, this, onPaint);
                onPaint = nullptr;
            }
            return false;
        }
    } firstPaint;
    firstPaint.onPaint = [&] {
        paintedAt = nowNanoseconds();
        loop.quit();
    };
    window.installEventFilter(&firstPaint);
    window.show();
    // If no paint comes within 10 s, paintedAt is still 0 and the child exits with 1, which
    // runStartupBench takes as a failed run.
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    loop.exec();
    window.removeEventFilter(&firstPaint);
    if (paintedAt == 0)
        return 1;
    const qint64 spawned = qEnvironmentVariable("GSMALARM_BENCH_SPAWNED_NS").toLongLong();
    // Counted before the tabs are visited, so that it covers only the files that starting up
    // leaves in the store.
    const int files = int(QDir(SettingsStore::defaultFolder()).entryList({QStringLiteral("*.cck")}, QDir::Files).size());

    // Every tab but the exit, then the help window (page 2) and the ring window (page 4).
    const SteadyClock::time_point visitStart = SteadyClock::now();
    for (int index = 0; index < 9; ++index) {
        window.tabBar()->setCurrentIndex(index);
        QApplication::processEvents();
        // Index 1 is page 2. The processEvents at the end of the loop body paints the window that
        // this click opens.
        if (index == 1)
            if (QAbstractButton *help = button(window.panel(2), QStringLiteral("Command3")))
                help->click();
        if (index == 3)
            if (QAbstractButton *ring = button(window.panel(4), QStringLiteral("Command4")))
                ring->click();
        QApplication::processEvents();
    }
    const double visitMs = millisecondsSince(visitStart);

    QFile result(resultPath);
    if (!result.open(QIODevice::WriteOnly))
        return 1;
    // Each arg() fills the lowest number still left, so the values follow the numbers and not the
    // order of the lines: the first goes to painted_ms, the fifth to application_ms. Times count
    // from the spawn, so 250000000 ns after it is written as 250.000. The peak is read last and
    // thus covers every page.
    result.write(QStringLiteral("application_ms %5\nconstructed_ms %6\npainted_ms %1\nfiles %2\nvisit_ms %3\npeak_kb %4\n")
                     .arg(double(paintedAt - spawned) / 1e6, 0, 'f', 3)
                     .arg(files)
                     .arg(visitMs, 0, 'f', 3)
                     .arg(statusKilobytes("VmHWM:"))
                     .arg(double(applicationReadyAt - spawned) / 1e6, 0, 'f', 3)
                     .arg(double(constructedAt - spawned) / 1e6, 0, 'f', 3)
                     .toUtf8());
    return 0;
}

} // namespace gsmalarm::bench
