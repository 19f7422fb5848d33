// Helpers of the tests that run our programs as processes: gsmalarmctl run to its end, the simulated
// device on a pseudo-terminal, and what its log says it received.
#pragma once

#include "programpaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

namespace gsmalarm {

// How a program run ended. A run that hangs is killed and comes back with finished false and
// nothing else filled in.
struct ProcessRun
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1; // -1 unless the program exited normally
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// The environment our programs run in under test: the system's, with a Chinese locale, since they
// speak the locale's language and the tests compare their Chinese texts. language: another
// locale, e.g. "C.UTF-8" for English.
QProcessEnvironment programEnvironment(const QString &language = QStringLiteral("zh_CN.UTF-8"));

// Waits until done() holds, at most timeoutMs (an upper bound for a hang, never a length the test
// relies on); false when the time ran out. In the thread of the application it turns the event loop
// meanwhile, so that what it waits for can happen: a window test's exchange, a QProcess's output.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Runs program to its end, at most timeoutMs, in programEnvironment(); whileRunning (if any) is called about every 10 ms
// meanwhile, to act on the other side of the line at the right moment.
ProcessRun runProcess(const QString &program, const QStringList &arguments, int timeoutMs = 30000,
                      const std::function<void()> &whileRunning = {}, const QProcessEnvironment &environment = programEnvironment());

// The whole file as UTF-8 text; empty (and *opened false) when it cannot be read.
QString readTextFile(const QString &path, bool *opened = nullptr);

// One frame as the simulator logged it: when it arrived (seconds), its code and its bytes in hex.
struct ReceivedFrame
{
    double seconds;
    int code;
    QString hex;
};

// The frames in a simulator log, in order. *wellFormed turns false when a frame's line is not
// followed by its bytes.
std::vector<ReceivedFrame> receivedFrames(const QString &log, bool *wellFormed = nullptr);

// Every byte a simulated line took in, as hex pairs: the frames it received and, in --echo mode,
// what it sent back.
QString heardBytes(const QString &log);

// The simulated device, reachable through a symbolic link to its pseudo-terminal. Ends with the
// object if still running.
class SimulatorProcess
{
public:
    SimulatorProcess(QString program, QString link, QString logPath);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Starts it with the given misbehaviour and waits up to 5 s for its link; false when it did not
    // come up.
    bool start(const QStringList &misbehaviour = {});
    // SIGTERM, and SIGKILL when it is still there after 5 s. True when it ended on the SIGTERM (or
    // had ended already).
    bool stop();
    // The cable pulled: SIGKILL, and wait for the end.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QString logPath() const { return m_logPath; }
    QString log() const { return readTextFile(m_logPath); }
    // The pseudo-terminal the link leads to; empty before the start.
    QString device() const { return m_device; }
    QProcess &process() { return m_process; }

private:
    QString m_link;
    QString m_logPath;
    QString m_device;
    QProcess m_process;
};

// Pulls the cable at a given moment: kills the simulator 300 ms after its log first shows a text
// (time for the other side to read what was sent before it). Call poll() while waiting.
class KillAfterLogLine
{
public:
    KillAfterLogLine(SimulatorProcess &simulator, QString text) : m_simulator(simulator), m_text(std::move(text)) {}

    void poll();

private:
    SimulatorProcess &m_simulator;
    QString m_text;
    QElapsedTimer m_sinceLogLine;
};

// A small memory file system of its own (tmpfs of the given size, e.g. "1m"), for filling a disk;
// mounted only when run as root, unmounted when it goes.
class SmallDisk
{
public:
    explicit SmallDisk(const char *size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace gsmalarm
