// gsmalarm-sim: a simulated device on a pseudo-terminal. It answers every command frame as the
// device does, logs each frame decoded by the page tables, and misbehaves on request. The options
// are in simoptions, the device in simdevice, the pseudo-terminal in pty; this is the loop.
#include "sim/pty.h"
#include "sim/simdevice.h"
#include "sim/simoptions.h"

#include "commandline/commandline.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

using namespace gsmalarm;
using namespace gsmalarm::sim;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gsmalarm-sim"));
    QCoreApplication::setApplicationVersion(programVersion());
    // --lang, else the locale: the language of the help and the usage errors (the log is the same
    // in every language).
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (const std::optional<int> done = chooseLanguage(simProgram(), &arguments))
        return *done;
    Options options;
    if (const std::optional<int> done = parseOptions(arguments, &options))
        return *done;

    std::FILE *logFile = nullptr;
    if (!options.logPath.isEmpty()) {
        logFile = std::fopen(QFile::encodeName(options.logPath).constData(), "w");
        if (!logFile) {
            std::fprintf(stderr, "gsmalarm-sim: cannot write %s: %s\n", qPrintable(options.logPath), std::strerror(errno));
            return 1;
        }
    }

    QString slavePath;
    int slave = -1;
    const int master = openPseudoTerminal(&slavePath, &slave);
    if (master < 0) {
        std::fprintf(stderr, "gsmalarm-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const bool linked = !options.link.isEmpty();
    if (linked && !createLink(options.link, slavePath)) {
        std::fprintf(stderr, "gsmalarm-sim: cannot create the link %s: %s\n", qPrintable(options.link), std::strerror(errno));
        return 1;
    }

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Log log(stdout, logFile);
    // The first line is the path alone, for scripts that start the simulator.
    log.line(slavePath);
    if (linked)
        log.event(QStringLiteral("LINK %1 -> %2").arg(options.link, slavePath));

    Device device(options, log, [master](const QByteArray &bytes) -> qsizetype {
        return ::write(master, bytes.constData(), std::size_t(bytes.size()));
    });
    bool lineUp = true;
    while (!stopRequested && lineUp) {
        std::chrono::microseconds timeout = std::chrono::milliseconds(100);
        if (const auto due = device.nextDue()) {
            const auto untilDue = std::chrono::ceil<std::chrono::microseconds>(*due - SimClock::now());
            timeout = std::clamp(untilDue, std::chrono::microseconds(0), timeout);
        }
        pollfd descriptor {master, POLLIN, 0};
        const timespec wait {0, long(std::chrono::nanoseconds(timeout).count())};
        const int ready = ::ppoll(&descriptor, 1, &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (descriptor.revents & POLLIN)) {
            char buffer[1024];
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count > 0)
                lineUp = device.receive(QByteArray(buffer, count));
        }
        device.expireStaleInput();
        device.tick();
        device.sendDue();
    }

    ::close(master);
    ::close(slave);
    if (linked)
        ::unlink(QFile::encodeName(options.link).constData());
    log.event(stopRequested ? QStringLiteral("STOP") : QStringLiteral("EXIT line dropped"));
    if (logFile)
        std::fclose(logFile);
    return 0;
}
