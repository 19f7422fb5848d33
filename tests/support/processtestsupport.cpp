/*
 * Starts programs as child processes for the tests, waits for them within time limits, and turns
 * the text they leave behind into values to compare. A plain run hands back its output through
 * pipes, while the simulated device is followed through its log file, which is read whole on each
 * look and parsed into frames. The device's pseudo-terminal is known only after a successful
 * start, because it is read from the link the device makes.
 */
#include "processtestsupport.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace gsmalarm {

QProcessEnvironment programEnvironment(const QString &language)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), language);
    return environment;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Events are turned only in the application's own thread; any other thread just sleeps between
    // looks.
    const bool eventLoop = application && QThread::currentThread() == application->thread();
    // A window's exchange reports through the event loop: it is turned often. Elsewhere the
    // condition (often a file read) is looked at every 10 ms.
    const bool window = eventLoop && application->inherits("QGuiApplication");
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds gives true even with a
    // limit of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (eventLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(window ? 1 : 10);
    }
    return true;
}

ProcessRun runProcess(const QString &program, const QStringList &arguments, int timeoutMs,
                      const std::function<void()> &whileRunning, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Started before the program, so both elapsedMs and the time limit include its start-up.
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    ProcessRun run;
    if (!process.waitForStarted(5000))
        return run;
    // Each wait of up to 10 ms paces whileRunning and also collects output, so a program that
    // writes a lot does not stall on a full pipe.
    while (!process.waitForFinished(10)) {
        if (whileRunning)
            whileRunning();
        if (timer.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished();
            return run; // a hang
        }
    }
    run.finished = true;
    run.elapsedMs = timer.elapsed();
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    if (!run.crashed)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString readTextFile(const QString &path, bool *opened)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    return ok ? QString::fromUtf8(file.readAll()) : QString();
}

std::vector<ReceivedFrame> receivedFrames(const QString &log, bool *wellFormed)
{
    static const QRegularExpression rx(QStringLiteral(R"(^\[(\d+\.\d+)\] RX 0x([0-9a-f]{2}) )"));
    const QStringList lines = log.split(QLatin1Char('\n'));
    std::vector<ReceivedFrame> frames;
    // A frame takes two lines, so the last line is never tried as a first one. "[1.250] RX 0x32 "
    // followed by "FRAME 0A 0B" gives 1.25, 50 and "0A 0B".
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch match = rx.match(lines.at(i));
        if (!match.hasMatch())
            continue;
        // Only ever set to false, so the caller must set it to true beforehand. The frame is kept
        // either way.
        if (wellFormed && !lines.at(i + 1).startsWith(QLatin1String("FRAME ")))
            *wellFormed = false;
        frames.push_back({match.captured(1).toDouble(), match.captured(2).toInt(nullptr, 16), lines.at(i + 1).mid(6)});
    }
    return frames;
}

QString heardBytes(const QString &log)
{
    static const QRegularExpression echo(QStringLiteral(R"(ECHO \d+ bytes: ([0-9A-F ]+))"));
    QStringList bytes;
    for (const ReceivedFrame &frame : receivedFrames(log))
        bytes << frame.hex.trimmed();
    // Echoes come after all frames, so a log with both does not give its bytes in order of
    // arrival.
    for (auto it = echo.globalMatch(log); it.hasNext();)
        bytes << it.next().captured(1).trimmed();
    return bytes.join(QLatin1Char(' '));
}

SimulatorProcess::SimulatorProcess(QString program, QString link, QString logPath)
    : m_link(std::move(link)), m_logPath(std::move(logPath))
{
    m_process.setProgram(std::move(program));
}

SimulatorProcess::~SimulatorProcess()
{
    stop();
}

bool SimulatorProcess::start(const QStringList &misbehaviour)
{
    m_process.setArguments(QStringList{QStringLiteral("--link"), m_link, QStringLiteral("--log"), m_logPath} + misbehaviour);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // The link is made once the pseudo-terminal is open; a dangling one would be a stale link.
    QElapsedTimer waited;
    waited.start();
    const auto up = [this] {
        const QFileInfo link(m_link);
        return link.isSymLink() && link.exists();
    };
    while (!up()) {
        // The 10 ms wait is both the pause between looks and the check for an early exit. On a
        // timeout the process keeps running until stop(), kill() or the destructor ends it.
        if (waited.elapsed() > 5000 || m_process.waitForFinished(10))
            return false; // never came up, or gave up at once (a link it may not replace, say)
    }
    m_device = QFileInfo(m_link).symLinkTarget();
    return true;
}

bool SimulatorProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    if (m_process.waitForFinished(5000))
        return true;
    kill();
    return false;
}

void SimulatorProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

void KillAfterLogLine::poll()
{
    if (m_text.isEmpty() || m_simulator.process().state() != QProcess::Running)
        return;
    // Once the timer is valid the log is not read again, so the 300 ms count from the first poll
    // that saw the text.
    if (!m_sinceLogLine.isValid() && m_simulator.log().contains(m_text))
        m_sinceLogLine.start();
    if (m_sinceLogLine.isValid() && m_sinceLogLine.elapsed() >= 300)
        m_simulator.kill();
}

SmallDisk::SmallDisk(const char *size)
{
    const QByteArray options = QByteArray("size=") + size;
    // Checked left to right: mount is tried only as root and on a folder that exists. Otherwise
    // filePath() leads into the ordinary temporary folder.
    m_mounted = m_folder.isValid() && ::geteuid() == 0
        && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // Runs before m_folder's destructor, which could not remove a folder still mounted on.
    // MNT_DETACH works even while files there are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

} // namespace gsmalarm
