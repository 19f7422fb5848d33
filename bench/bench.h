#pragma once

#include <time.h>

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace gsmalarm::bench {

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point start);

// One figure measured several times: its median and its spread.
class Sample
{
public:
    void add(double value) { m_values.push_back(value); }
    bool isEmpty() const { return m_values.empty(); }
    int count() const { return int(m_values.size()); }
    double median() const;
    double min() const;
    double max() const;

private:
    std::vector<double> m_values;
};

// The time a byte takes on the line: 10 bits (start, 8 data, stop) at 9600 bit/s.
constexpr std::chrono::nanoseconds ByteTime{1'041'667};
double wireMilliseconds(int bytes);

struct ProcessResult
{
    int exitCode = -1;
    double wallMs = 0;   // from spawning to reaping
    long peakKb = 0;     // the child's peak resident memory (ru_maxrss)
};

// Runs a program to its end. Standard output goes to stdoutPath (default /dev/null), standard
// error to stderrPath (default: ours). environment adds or replaces NAME=VALUE entries.
ProcessResult runProcess(const QString &program, const QStringList &arguments, const QStringList &environment = {},
                         const QString &stdoutPath = {}, const QString &stderrPath = {});

// The simulated device at the far end of a line that carries both directions at 9600 bit/s:
// gsmalarm-sim --pace sends its replies at line speed, and our relay in front of it hands the
// tool's frames on at line speed (a pseudo-terminal alone delivers them at once).
class PacedLine
{
public:
    // extra: further options of the simulated device.
    PacedLine(QString folder, int replyDelayMs, QStringList extra = {});
    ~PacedLine();

    bool start(QString *error);
    void stop();
    // What the tool opens.
    QString path() const;
    QString simulatorLog() const;

private:
    QString m_folder;
    int m_replyDelayMs;
    QStringList m_extra;
    QProcess m_simulator;
    QProcess m_relay;
};

// The relay process: gsmalarm-bench relay --to DEVICE --link PATH.
int runRelay(const QStringList &arguments);

// A row of the printed table.
struct Row
{
    QString section;
    QString what;
    QString median;
    QString spread;
    QString reference; // the floor or the target
    QString ratio;
};

// The least time a write can take: its bytes both ways at 9600 bit/s, its required pauses and
// the device's reply delay.
struct Floor
{
    double ms = 0;
    int bytes = 0;
    QString description;
};
Floor batchFloor(int replyDelayMs);
Floor page9Floor(int replyDelayMs);

struct Options
{
    int runs = 5;
    int replyDelayMs = 0;
    QString workFolder;
    QString ctlPath;
    QString simPath;
    QString benchPath;
};

QString formatSeconds(const Sample &sample);
QString formatMilliseconds(const Sample &sample, int decimals = 1);
QString spreadSeconds(const Sample &sample);
QString spreadMilliseconds(const Sample &sample, int decimals = 1);

// Section 1: the writes against the paced line (in-process core loop, the command line, the station).
std::vector<Row> runLineBench(const Options &options);
// Section 2: the window's exchanges, their length and the event loop's longest stall.
std::vector<Row> runWindowBench(const Options &options);
// Section 3: start-up and memory, each run in a fresh process.
std::vector<Row> runStartupBench(const Options &options);
int runStartupChild(int argc, char *argv[]);
// Step-by-step timings of start-up, page switches and saves.
int runPhases(int runs);
// Section 4: gsmalarmctl frames for every page.
std::vector<Row> runFramesBench(const Options &options);
// Section d: the stored data at its largest, the station's log and trace (bench/databench.cpp).
std::vector<Row> runDataBench(const Options &options);
// Section g: the gang station with 1, 2, 4 and 8 lanes plugged at once (bench/gangbench.cpp).
std::vector<Row> runGangBench(const Options &options);
// Section w: the station window, with four lanes writing and over a large record (bench/stationwindowbench.cpp).
std::vector<Row> runStationWindowBench(const Options &options);
// Every text value of every page in folder as long as a value file may be; how many were written.
int fillToTheLargest(const QString &folder);

// Section 5: the shell-script peer, the port finder, the window idle and its start-up against a
// bare Qt window (bench/speedbench.cpp).
std::vector<Row> runSpeedBench(const Options &options);
int runIdleChild(int argc, char *argv[]);
int runBareChild(int argc, char *argv[]);

void progress(const QString &text);

// The largest gap between two ticks of a 1 ms timer: how long the event loop went without
// turning. Measured from start() to stop(), both ends included. With it, the CPU time this thread
// itself spent within that gap: a gap spent waiting for a core (the machine busy) is told from
// one spent working.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { mark(); });
    }

    void start()
    {
        m_longest = 0;
        m_busy = 0;
        m_last = SteadyClock::now();
        m_lastCpu = cpuNow();
        m_timer.start();
    }

    double stop()
    {
        mark();
        m_timer.stop();
        return m_longest;
    }
    double busyInLongest() const { return m_busy; }

private:
    static double cpuNow()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    }
    void mark()
    {
        const SteadyClock::time_point now = SteadyClock::now();
        const double cpu = cpuNow();
        const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
        if (gap > m_longest) {
            m_longest = gap;
            m_busy = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    SteadyClock::time_point m_last;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_busy = 0;
};

} // namespace gsmalarm::bench
