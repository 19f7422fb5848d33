// gsmalarm-sim: a simulated device on a pseudo-terminal (or several, one per --link). It answers every command frame as the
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
#include <memory>
#include <vector>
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

    // One device per link (none: one device, reached through its pseudo-terminal's path).
    struct Lane
    {
        QString link;
        QString logPath;
        std::FILE *logFile = nullptr;
        QString slavePath;
        int master = -1;
        int slave = -1;
        std::unique_ptr<Log> log;
        std::unique_ptr<Device> device;
        bool lineUp = true;
    };
    const QStringList links = options.links.isEmpty() ? QStringList{QString()} : options.links;
    const bool several = links.size() > 1;
    std::vector<Lane> lanes(std::size_t(links.size()));
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        Lane &lane = lanes[i];
        lane.link = links.at(qsizetype(i));
        lane.logPath = options.logPaths.value(qsizetype(i));
        if (!lane.logPath.isEmpty()) {
            lane.logFile = std::fopen(QFile::encodeName(lane.logPath).constData(), "w");
            if (!lane.logFile) {
                std::fprintf(stderr, "gsmalarm-sim: cannot write %s: %s\n", qPrintable(lane.logPath), std::strerror(errno));
                return 1;
            }
        }
        lane.master = openPseudoTerminal(&lane.slavePath, &lane.slave);
        if (lane.master < 0) {
            std::fprintf(stderr, "gsmalarm-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
            return 1;
        }
        if (!lane.link.isEmpty() && !createLink(lane.link, lane.slavePath)) {
            std::fprintf(stderr, "gsmalarm-sim: cannot create the link %s: %s\n", qPrintable(lane.link), std::strerror(errno));
            return 1;
        }
    }

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // The first line is the path alone, for scripts that start the simulator; with several links,
    // the first lines are the paths in the order of the links, and each device's log goes to its
    // --log file (to standard output when there are none).
    if (several) {
        for (const Lane &lane : lanes)
            std::fprintf(stdout, "%s\n", qPrintable(lane.slavePath));
        std::fflush(stdout);
    }
    for (Lane &lane : lanes) {
        lane.log = std::make_unique<Log>(several && lane.logFile ? nullptr : stdout, lane.logFile);
        if (!several || lane.logFile)
            lane.log->line(lane.slavePath);
        if (!lane.link.isEmpty())
            lane.log->event(QStringLiteral("LINK %1 -> %2").arg(lane.link, lane.slavePath));
        const int master = lane.master;
        lane.device = std::make_unique<Device>(options, *lane.log, [master](const QByteArray &bytes) -> qsizetype {
            return ::write(master, bytes.constData(), std::size_t(bytes.size()));
        });
    }
    const auto anyLineUp = [&] { return std::any_of(lanes.begin(), lanes.end(), [](const Lane &lane) { return lane.lineUp; }); };
    std::vector<pollfd> descriptors(lanes.size());
    while (!stopRequested && anyLineUp()) {
        std::chrono::microseconds timeout = std::chrono::milliseconds(100);
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            // A line hung up (--drop) is left out: poll skips a negative descriptor.
            descriptors[i] = pollfd{lanes[i].lineUp ? lanes[i].master : -1, POLLIN, 0};
            if (!lanes[i].lineUp)
                continue;
            if (const auto due = lanes[i].device->nextDue()) {
                const auto untilDue = std::chrono::ceil<std::chrono::microseconds>(*due - SimClock::now());
                timeout = std::clamp(untilDue, std::chrono::microseconds(0), timeout);
            }
        }
        const timespec wait {0, long(std::chrono::nanoseconds(timeout).count())};
        const int ready = ::ppoll(descriptors.data(), nfds_t(descriptors.size()), &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            Lane &lane = lanes[i];
            if (!lane.lineUp)
                continue;
            if (ready > 0 && (descriptors[i].revents & POLLIN)) {
                char buffer[1024];
                const ssize_t count = ::read(lane.master, buffer, sizeof buffer);
                if (count > 0)
                    lane.lineUp = lane.device->receive(QByteArray(buffer, count));
            }
            if (!lane.lineUp) {
                // One of several hangs up; the others go on.
                if (several) {
                    ::close(lane.master);
                    lane.master = -1;
                    lane.log->event(QStringLiteral("EXIT line dropped"));
                }
                continue;
            }
            lane.device->expireStaleInput();
            lane.device->tick();
            lane.device->sendDue();
        }
    }

    for (Lane &lane : lanes) {
        const bool open = lane.master >= 0;
        if (open)
            ::close(lane.master);
        ::close(lane.slave);
        if (!lane.link.isEmpty())
            ::unlink(QFile::encodeName(lane.link).constData());
        if (open)
            lane.log->event(stopRequested ? QStringLiteral("STOP") : QStringLiteral("EXIT line dropped"));
        if (lane.logFile)
            std::fclose(lane.logFile);
    }
    return 0;
}
