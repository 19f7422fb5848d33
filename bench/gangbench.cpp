// Section g: the gang station. 1, 2, 4 and 8 lanes, each a paced line (9600 bit/s both ways) with
// a simulated device on it, every device on the bench before the station starts; the station
// writes one device per lane and ends. Output is devices per minute from the station's first look
// at its lines to its last PASS; the per-device time is what the station prints for each device
// (identity reply to the last page's end); the CPU is the station process's, per lane.
#include "bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/time.h>

#include <memory>

namespace gsmalarm::bench {

namespace {

// Adds user and system time: 1 s 250,000 us of user and 50,000 us of system time give 1250 + 50 =
// 1300 ms.
double cpuMilliseconds(const rusage &usage)
{
    const auto ms = [](const timeval &time) { return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct GangRun
{
    // The other figures count only when this is true; after a failed run spanMs may rest on
    // moments never seen.
    bool ok = false;
    double spanMs = 0;              // first look at the lines to the last PASS
    std::vector<double> deviceMs;   // as the station printed each device's time
    double cpuMs = 0;               // the station process, user and system
};

// Runs one station over the given number of lanes. An early return leaves ok false, and the lines
// already started are stopped by their destructors.
GangRun runGang(const Options &options, int lanes, int run)
{
    GangRun result;
    // Each lane count and run has its own folder, keeping their stores and logs apart. Starting
    // the lines creates it, which the station's error file needs.
    const QString folder = options.workFolder + QStringLiteral("/gang-%1-%2").arg(lanes).arg(run);
    std::vector<std::unique_ptr<PacedLine>> lines;
    QStringList arguments = {QStringLiteral("station"), QStringLiteral("--count"), QString::number(lanes), QStringLiteral("--store"),
                             folder + QStringLiteral("/store"), QStringLiteral("--log"), folder + QStringLiteral("/station.csv")};
    for (int i = 0; i < lanes; ++i) {
        lines.push_back(std::make_unique<PacedLine>(folder + QStringLiteral("/lane%1").arg(i), options.replyDelayMs));
        QString error;
        if (!lines.back()->start(&error)) {
            progress(QStringLiteral("gang %1: %2").arg(lanes).arg(error));
            return result;
        }
        arguments << QStringLiteral("--port") << lines.back()->path();
    }
    QProcess station;
    station.setProgram(options.ctlPath);
    station.setArguments(arguments);
    station.setStandardErrorFile(folder + QStringLiteral("/station.err"));
    // RUSAGE_CHILDREN covers only children that have ended and been waited for. This run's
    // simulators and relays, still running, are in neither reading, and children of earlier runs
    // are in both, so the difference is the station's.
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    station.start();
    // Takes either language's unit and plain or full-width brackets: "PASS 1 (12.5 s)" yields
    // 12.5, stored below as 12500 ms.
    static const QRegularExpression time(QStringLiteral(R"(PASS .*[(（]([0-9.]+) (?:s|秒)[)）])"));
    QElapsedTimer clock;
    clock.start();
    double firstLook = -1;
    double lastPass = -1;
    QByteArray pending;
    // The station has 30 s in all. Reading follows the wait in the same pass, so output that came
    // with the station's exit is still parsed before the loop ends.
    while (station.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        station.waitForReadyRead(5);
        pending += station.readAllStandardOutput();
        // Only complete lines are decoded; a partial one stays in pending, so a multi-byte
        // character split between two reads is not cut.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            // Only the first waiting line sets the start, while each PASS moves the end. Both come
            // from one clock, so the moment it was started drops out of the span.
            if (firstLook < 0 && (line.contains(QStringLiteral("等待设备接入")) || line.contains(QStringLiteral("Waiting for a device"))))
                firstLook = double(clock.nsecsElapsed()) / 1e6;
            if (const QRegularExpressionMatch match = time.match(line); match.hasMatch()) {
                lastPass = double(clock.nsecsElapsed()) / 1e6;
                result.deviceMs.push_back(match.captured(1).toDouble() * 1000.0);
            }
        }
    }
    if (station.state() != QProcess::NotRunning) {
        station.kill();
        station.waitForFinished(2000);
    }
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    // The station must be reaped before the second reading and the lines stopped after it, or
    // their CPU time would be counted as the station's.
    result.cpuMs = cpuMilliseconds(after) - cpuMilliseconds(before);
    for (const auto &line : lines)
        line->stop();
    result.ok = station.exitCode() == 0 && int(result.deviceMs.size()) == lanes && firstLook >= 0;
    result.spanMs = lastPass - firstLook;
    if (!result.ok)
        progress(QStringLiteral("gang %1: WARNING: %2 of %1 devices passed; see %3/station.err").arg(lanes).arg(result.deviceMs.size()).arg(folder));
    return result;
}

} // namespace

std::vector<Row> runGangBench(const Options &options)
{
    std::vector<Row> rows;
    double oneLanePerMinute = 0;
    double oneLaneDevice = 0;
    // One lane must come first, since its medians are the base of the ratios that follow.
    for (const int lanes : {1, 2, 4, 8}) {
        progress(QStringLiteral("gang station: %1 lanes").arg(lanes));
        Sample perMinute;
        Sample perDevice;
        Sample cpuPerLane;
        for (int run = 0; run < options.runs; ++run) {
            const GangRun result = runGang(options, lanes, run);
            if (!result.ok)
                continue;
            // Four devices in a span of 30,000 ms give 4 x 60000 / 30000 = 8 per minute.
            perMinute.add(double(lanes) * 60000.0 / result.spanMs);
            // Devices count singly: five good runs of 8 lanes give 40 times here but only five
            // rates.
            for (const double ms : result.deviceMs)
                perDevice.add(ms);
            cpuPerLane.add(result.cpuMs / double(lanes));
        }
        if (perMinute.isEmpty())
            continue;
        if (lanes == 1) {
            oneLanePerMinute = perMinute.median();
            oneLaneDevice = perDevice.median();
        }
        const QString section = QStringLiteral("g");
        // With one lane at 2.0 per minute, 7.8 at four lanes prints as 3.90x, above the 3.8x
        // target.
        rows.push_back({section, QStringLiteral("Gang station, %1 lanes plugged at once: devices per minute").arg(lanes),
                        QString::number(perMinute.median(), 'f', 1),
                        QStringLiteral("%1-%2").arg(perMinute.min(), 0, 'f', 1).arg(perMinute.max(), 0, 'f', 1),
                        lanes == 4 ? QStringLiteral("target >= 3.8x one lane") : QStringLiteral("one lane x %1").arg(lanes),
                        QStringLiteral("%1x").arg(perMinute.median() / oneLanePerMinute, 0, 'f', 2)});
        rows.push_back({section, QStringLiteral("Gang station, %1 lanes: per-device time").arg(lanes), formatMilliseconds(perDevice),
                        spreadMilliseconds(perDevice), QStringLiteral("target <= 1.05x one lane"),
                        QStringLiteral("%1x").arg(perDevice.median() / oneLaneDevice, 0, 'f', 3)});
        rows.push_back({section, QStringLiteral("Gang station, %1 lanes: CPU per lane (the station process)").arg(lanes),
                        formatMilliseconds(cpuPerLane), spreadMilliseconds(cpuPerLane), {}, {}});
    }
    return rows;
}

} // namespace gsmalarm::bench
