/*
 * Holds what the benchmark sections share: statistics over repeated timings and their text form, a
 * runner for measured child processes, and the simulated serial line. Times are kept in
 * milliseconds and become seconds only when formatted. runProcess hands the program to a launcher
 * and reads the figures back from a temporary file. PacedLine chains two processes, simulator
 * first and relay second, joined by links in one folder; start() must succeed before path() is
 * opened.
 */
#include "bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace gsmalarm::bench {

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double Sample::median() const
{
    if (m_values.empty())
        return 0;
    // The copy leaves m_values in the order measured. With 1, 2, 3, 4 middle is 2 and the result
    // is (2 + 3) / 2 = 2.5; with 1, 3, 5 middle is 1 and the result is 3.
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Sample::min() const
{
    return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double Sample::max() const
{
    return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

double wireMilliseconds(int bytes)
{
    // 96 bytes give 96 x 1,041,667 ns, about 100 ms; the double keeps fractions of a millisecond.
    return std::chrono::duration<double, std::milli>(ByteTime * bytes).count();
}

QString formatSeconds(const Sample &sample)
{
    // An empty sample must be caught here, since median() would give 0 and print as a real time. A
    // median of 1500 ms prints as 1.500 s.
    return sample.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 s").arg(sample.median() / 1000, 0, 'f', 3);
}

QString spreadSeconds(const Sample &sample)
{
    if (sample.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1-%2 s").arg(sample.min() / 1000, 0, 'f', 3).arg(sample.max() / 1000, 0, 'f', 3);
}

QString formatMilliseconds(const Sample &sample, int decimals)
{
    return sample.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(sample.median(), 0, 'f', decimals);
}

QString spreadMilliseconds(const Sample &sample, int decimals)
{
    if (sample.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1-%2 ms").arg(sample.min(), 0, 'f', decimals).arg(sample.max(), 0, 'f', decimals);
}

void progress(const QString &text)
{
    std::fprintf(stderr, "bench: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// Blocks until the launcher has ended. If spawning, waiting or reading the figures fails, the
// result keeps its defaults, with exitCode -1.
ProcessResult runProcess(const QString &program, const QStringList &arguments, const QStringList &environment,
                         const QString &stdoutPath, const QString &stderrPath)
{
    static int serial = 0;
    const QString resultPath = QDir::temp().filePath(
        QStringLiteral("gsmalarm-bench-%1-%2.txt").arg(QCoreApplication::applicationPid()).arg(++serial));
    std::vector<QByteArray> argumentBytes{
        QByteArrayLiteral(GSMALARM_BENCH_LAUNCH_PATH), QFile::encodeName(resultPath),
        stdoutPath.isEmpty() ? QByteArrayLiteral("/dev/null") : QFile::encodeName(stdoutPath),
        stderrPath.isEmpty() ? QByteArrayLiteral("-") : QFile::encodeName(stderrPath), QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // These pointers lead into the byte arrays' own buffers, so argumentBytes must stay unchanged
    // until the spawn.
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    // Our environment with the given entries replaced or added.
    std::vector<QByteArray> environmentBytes;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray line(*entry);
        // The name keeps its equals sign, so that an extra PATH=x replaces PATH but leaves PATHEXT
        // alone.
        const QByteArray name = line.left(line.indexOf('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const QString &extra) { return extra.toLocal8Bit().startsWith(name); });
        if (!replaced)
            environmentBytes.push_back(line);
    }
    for (const QString &extra : environment)
        environmentBytes.push_back(extra.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.front(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    QFile file(resultPath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    file.remove();
    if (fields.size() != 3)
        return result;
    // A file holding "0 1500000000 20480" gives exit code 0, 1500 ms and 20480 KB; the second
    // field is in nanoseconds.
    result.exitCode = fields[0].toInt();
    result.wallMs = double(fields[1].toLongLong()) / 1e6;
    result.peakKb = fields[2].toLong();
    return result;
}

PacedLine::PacedLine(QString folder, int replyDelayMs, QStringList extra)
    : m_folder(std::move(folder)), m_replyDelayMs(replyDelayMs), m_extra(std::move(extra))
{
}

PacedLine::~PacedLine()
{
    stop();
}

QString PacedLine::path() const
{
    return m_folder + QStringLiteral("/ttyBENCH");
}

QString PacedLine::simulatorLog() const
{
    return m_folder + QStringLiteral("/sim.log");
}

// On failure error is set, and processes already started keep running until stop() or the
// destructor.
bool PacedLine::start(QString *error)
{
    QDir().mkpath(m_folder);
    const QString simulatorLink = m_folder + QStringLiteral("/ttySIM");
    m_simulator.setProgram(QStringLiteral(GSMALARM_SIM_PATH));
    m_simulator.setArguments(QStringList{QStringLiteral("--pace"), QStringLiteral("--reply-delay"), QString::number(m_replyDelayMs),
                                         QStringLiteral("--link"), simulatorLink, QStringLiteral("--log"), simulatorLog()}
                             + m_extra);
    m_simulator.setStandardOutputFile(QProcess::nullDevice());
    m_simulator.start();
    if (!m_simulator.waitForStarted(5000)) {
        *error = QStringLiteral("gsmalarm-sim did not start");
        return false;
    }
    // A started process may not have made its link yet, so the path is polled every 5 ms for about
    // 5 s. exists() follows links, so one whose target is gone counts as absent.
    const auto waitForFile = [](const QString &path) {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(path)) {
            if (timer.elapsed() > 5000)
                return false;
            QThread::msleep(5);
        }
        return true;
    };
    if (!waitForFile(simulatorLink)) {
        *error = QStringLiteral("gsmalarm-sim did not come up");
        return false;
    }
    // The relay is this same executable in its relay mode. It must wait for the simulator's link,
    // which it is given as its device.
    m_relay.setProgram(QCoreApplication::applicationFilePath());
    m_relay.setArguments({QStringLiteral("relay"), QStringLiteral("--to"), simulatorLink, QStringLiteral("--link"), path()});
    m_relay.setStandardOutputFile(QProcess::nullDevice());
    m_relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_relay.start();
    if (!m_relay.waitForStarted(5000) || !waitForFile(path())) {
        *error = QStringLiteral("the pacing relay did not come up");
        return false;
    }
    return true;
}

void PacedLine::stop()
{
    // The relay goes first, as it depends on the simulator's line. Each process gets 5 s to end on
    // request before it is killed; one not running is skipped, so the destructor can follow an
    // explicit stop().
    for (QProcess *process : {&m_relay, &m_simulator}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(1000);
        }
    }
}

} // namespace gsmalarm::bench
