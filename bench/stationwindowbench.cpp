// Section w: the station window. The longest time its event loop goes without turning while four
// lanes write devices at once (simulated devices in this process, each on a line paced at 9600
// bit/s, taken off after their last page and put back as the next device); and while it opens over
// a record of 100,000 and of 1,000,000 rows, from the click to the day's counts shown.
#include "bench.h"

#include "app/mainwindow.h"
#include "app/productioncontrols.h"
#include "app/stationwindow.h"
#include "record/productionrecord.h"
#include "sim/simulatedport.h"
#include "store/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <map>

#include <time.h>
#include <memory>

namespace gsmalarm::bench {

namespace {

// A lane's adapter with its device, paced at 9600 bit/s, off the line after the last page and back
// as the next device.
std::optional<sim::Options> laneDevice(const QString &)
{
    sim::Options options;
    options.pace = true;
    options.byCode[0x37].awayMs = 300;
    return options;
}

// Turns the event loop until done or the time is up.
template<typename Condition>
bool turnUntil(Condition done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// rows devices in the store folder's record, found over the last days, perDay of them each day
// (today's the last).
bool fillRecord(const QString &storeFolder, int rows, int perDay)
{
    RecordDatabase record(RecordTarget{RecordTarget::Kind::StoreFolder, storeRecordPath(storeFolder)});
    QString error;
    if (!record.open(&error)) {
        progress(QStringLiteral("station window: %1").arg(error));
        return false;
    }
    const QDateTime morning(QDate::currentDate(), QTime(6, 0));
    std::vector<RecordRow> block;
    for (int i = 0; i < rows; ++i) {
        const int daysBack = (rows - 1 - i) / perDay;
        const QDateTime found = morning.addDays(-daysBack).addMSecs(qint64(i % perDay) * 1500);
        RecordRow row;
        row.stationId = QStringLiteral("bench-station");
        row.station = QStringLiteral("line-1");
        row.localNumber = i + 1;
        row.started = found.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        row.finished = found.addMSecs(1400).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        row.imei = QStringLiteral("123456789055559999");
        row.result = i % 37 == 0 ? QStringLiteral("FAIL") : QStringLiteral("PASS");
        row.pages = QStringLiteral("2-7");
        row.pageResults = QStringLiteral("2:ok 3:ok 4:ok 5:ok 6:ok 7:ok");
        row.valuesHash = QStringLiteral("208923a7").repeated(8);
        block.push_back(row);
        if (block.size() == 20000 || i + 1 == rows) {
            if (!record.insert(block, &error)) {
                progress(QStringLiteral("station window: %1").arg(error));
                return false;
            }
            block.clear();
        }
    }
    return true;
}

} // namespace

std::vector<Row> runStationWindowBench(const Options &options)
{
    std::vector<Row> rows;
    const QString section = QStringLiteral("w");
    const QString folder = options.workFolder + QStringLiteral("/station-window");
    const QString storeFolder = folder + QStringLiteral("/store");
    QDir(folder).removeRecursively();
    qputenv("GSMALARM_STORE_DIR", QFile::encodeName(storeFolder));
    {
        SettingsStore store(storeFolder);
        store.prepare();
    }
    auto window = std::make_unique<MainWindow>();
    window->setPortFactory([] { return std::make_unique<sim::AdapterPort>(laneDevice); });
    window->show();
    turnUntil([] { return false; }, 300);

    // The meter's own resolution on this machine now: the idle loop for half a second.
    Sample idle;
    for (int run = 0; run < options.runs; ++run) {
        StallMeter meter;
        meter.start();
        turnUntil([] { return false; }, 500);
        idle.add(meter.stop());
    }
    rows.push_back({section, QStringLiteral("Station window: longest gap of the idle loop (the meter's resolution)"), formatMilliseconds(idle),
                    spreadMilliseconds(idle), {}, {}});

    // Four lanes writing, three devices each.
    Sample writingStall;
    Sample startCall;
    Sample paintTime;
    Sample busyInLongest;
    for (int run = 0; run < options.runs; ++run) {
        progress(QStringLiteral("station window: 4 lanes, run %1 of %2").arg(run + 1).arg(options.runs));
        StationWindow *station = window->productionControls()->openStationWindow();
        station->setLogPath(folder + QStringLiteral("/station.csv"));
        station->setPorts({QStringLiteral("/dev/lane1"), QStringLiteral("/dev/lane2"), QStringLiteral("/dev/lane3"), QStringLiteral("/dev/lane4")});
        turnUntil([station] { return !station->isLoadingDay(); }, 10000);
        // The click on the start button on its own (the pages saved to the store first, the
        // tiles built), then the lanes writing.
        QElapsedTimer startClock;
        startClock.start();
        if (!station->start())
            break;
        startCall.add(double(startClock.nsecsElapsed()) / 1e6);
        QElapsedTimer paint;
        paint.start();
        station->grab();
        paintTime.add(double(paint.nsecsElapsed()) / 1e6);
        StallMeter meter;
        meter.start();
        const bool written = turnUntil([station] { return station->passCount() + station->failCount() >= 12; }, 60000);
        const double longest = meter.stop();
        busyInLongest.add(meter.busyInLongest());
        station->stop();
        turnUntil([&] { return !window->isExchangeRunning(); }, 30000);
        if (written && station->failCount() == 0)
            writingStall.add(longest);
        else
            progress(QStringLiteral("station window: run %1 void: %2 PASS, %3 FAIL").arg(run + 1).arg(station->passCount()).arg(station->failCount()));
        delete station;
    }
    rows.push_back({section, QStringLiteral("Station window, 4 lanes: the start button's own time"), formatMilliseconds(startCall),
                    spreadMilliseconds(startCall), {}, {}});
    rows.push_back({section, QStringLiteral("Station window, 4 lanes: painting the whole window once"), formatMilliseconds(paintTime),
                    spreadMilliseconds(paintTime), {}, {}});
    rows.push_back({section, QStringLiteral("Station window, 4 lanes writing: the window thread's own CPU time within that longest stall"),
                    formatMilliseconds(busyInLongest), spreadMilliseconds(busyInLongest), {}, {}});
    rows.push_back({section, QStringLiteral("Station window, 4 lanes writing (12 devices): longest event-loop stall"),
                    formatMilliseconds(writingStall), spreadMilliseconds(writingStall), QStringLiteral("target <= 16 ms"),
                    writingStall.isEmpty() ? QString() : QString::number(writingStall.median() / 16.0, 'f', 3)});

    // Opening over a large record: the rows of earlier days and today's.
    window.reset();
    QDir(storeFolder).removeRecursively();
    int filled = 0;
    for (const auto &[size, perDay] : {std::pair{100000, 100000}, std::pair{1000000, 20000}}) {
        progress(QStringLiteral("station window: a record of %1 rows").arg(size));
        if (!fillRecord(storeFolder, size - filled, perDay))
            break;
        filled = size;
        window = std::make_unique<MainWindow>();
        window->show();
        turnUntil([] { return false; }, 300);
        Sample openStall;
        Sample openBusy;
        Sample shown;
        for (int run = 0; run < options.runs; ++run) {
            StallMeter meter;
            meter.start();
            QElapsedTimer clock;
            clock.start();
            StationWindow *station = window->productionControls()->openStationWindow();
            station->setStationName(QStringLiteral("line-1"));
            const bool loaded = turnUntil([station] { return !station->isLoadingDay(); }, 60000);
            const double toCounts = double(clock.nsecsElapsed()) / 1e6;
            turnUntil([] { return false; }, 50);
            openStall.add(meter.stop());
            openBusy.add(meter.busyInLongest());
            if (loaded)
                shown.add(toCounts);
            delete station;
        }
        window.reset();
        const QString today = perDay == size ? QStringLiteral("all today") : QStringLiteral("%1 today").arg(perDay);
        rows.push_back({section, QStringLiteral("Station window opened over %1 record rows (%2): longest event-loop stall").arg(size).arg(today),
                        formatMilliseconds(openStall), spreadMilliseconds(openStall), QStringLiteral("target <= 16 ms"),
                        QString::number(openStall.median() / 16.0, 'f', 3)});
        rows.push_back({section, QStringLiteral("Station window opened over %1 record rows: the window thread's own CPU time within that stall").arg(size),
                        formatMilliseconds(openBusy), spreadMilliseconds(openBusy), {}, {}});
        rows.push_back({section, QStringLiteral("Station window opened over %1 record rows: the day's counts shown (worker)").arg(size),
                        formatMilliseconds(shown), spreadMilliseconds(shown), {}, {}});
    }
    qunsetenv("GSMALARM_STORE_DIR");
    return rows;
}

} // namespace gsmalarm::bench
