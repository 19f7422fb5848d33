// The line in front of the simulated device: a pseudo-terminal for the tool whose bytes reach the
// device no faster than a 9600 bit/s line would carry them. The device's replies pass at once
// (gsmalarm-sim --pace already sends them at line speed).
#include "bench.h"

#include "sim/pty.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace gsmalarm::bench {

namespace {

// A signal handler may do very little, so it only sets this flag. The main loop tests it on each
// pass, and it waits 100 ms at most.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// Writes all of bytes to a non-blocking descriptor; false when it is gone.
bool writeAll(int fd, const char *bytes, std::size_t size)
{
    // A write may take only part of the bytes, so the pointer and the size move on by what was
    // taken until nothing is left.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            // A full buffer or a signal is no failure: the same bytes are tried again after a
            // short sleep. The relay's loop stands still meanwhile.
            if (errno == EAGAIN || errno == EINTR) {
                ::usleep(200);
                continue;
            }
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

// A byte and the moment it may leave. Due times only grow as bytes are queued, so the front of the
// queue is the next to go.
struct Timed
{
    SteadyClock::time_point due;
    char byte;
};

} // namespace

// Returns 2 for a wrong call, 1 when the set-up fails and 0 once the loop has ended, whether by a
// signal or because a side has gone.
int runRelay(const QStringList &arguments)
{
    const QString to = arguments.value(arguments.indexOf(QStringLiteral("--to")) + 1);
    const QString link = arguments.value(arguments.indexOf(QStringLiteral("--link")) + 1);
    if (!arguments.contains(QStringLiteral("--to")) || !arguments.contains(QStringLiteral("--link"))) {
        std::fputs("usage: gsmalarm-bench relay --to DEVICE --link PATH\n", stderr);
        return 2;
    }

    const int device = ::open(QFile::encodeName(to).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device < 0) {
        std::perror("relay: device");
        return 1;
    }
    sim::makeRaw(device);

    QString slavePath;
    int slave = -1;
    // The slave stays open here until the end, so the master sees no hang-up when a tool closes
    // the port and the next one can open it.
    const int master = sim::openPseudoTerminal(&slavePath, &slave);
    if (master < 0) {
        std::perror("relay: pseudo-terminal");
        return 1;
    }
    if (!sim::createLink(link, slavePath)) {
        std::perror("relay: link");
        return 1;
    }

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::deque<Timed> toDevice;
    SteadyClock::time_point lineFreeAt{};
    char buffer[4096];
    bool up = true;
    while (!stopRequested && up) {
        // Sleeps until the first queued byte is due, but 100 ms at most: due in 2 ms waits 2 ms,
        // overdue waits 0. It also keeps the nanoseconds below one second, as timespec requires.
        auto timeout = std::chrono::nanoseconds(std::chrono::milliseconds(100));
        if (!toDevice.empty())
            timeout = std::clamp(std::chrono::nanoseconds(toDevice.front().due - SteadyClock::now()),
                                 std::chrono::nanoseconds(0), timeout);
        pollfd descriptors[2] = {{master, POLLIN, 0}, {device, POLLIN, 0}};
        const timespec wait {0, long(timeout.count())};
        // An interrupted wait leaves revents at 0, so the pass goes on without reading and the
        // loop then tests the stop flag.
        if (::ppoll(descriptors, 2, &wait, nullptr) < 0 && errno != EINTR)
            break;

        if (descriptors[0].revents & POLLIN) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            // Each byte leaves when the one before it has left, and not before it was written.
            const SteadyClock::time_point now = SteadyClock::now();
            // With an idle line, three bytes read at time t are due at t + 1, t + 2 and t + 3 byte
            // times. A fourth read at t + 1 still waits for them and is due at t + 4.
            SteadyClock::time_point due = std::max(lineFreeAt, now);
            for (ssize_t index = 0; index < count; ++index) {
                due += ByteTime;
                toDevice.push_back({due, buffer[index]});
            }
            lineFreeAt = due;
        }
        // Tested before the hang-up, so that replies still waiting are passed on before the loop
        // ends.
        if (descriptors[1].revents & POLLIN) {
            const ssize_t count = ::read(device, buffer, sizeof buffer);
            if (count > 0)
                up = writeAll(master, buffer, std::size_t(count));
        } else if (descriptors[1].revents & (POLLHUP | POLLERR)) {
            up = false; // the simulator has gone
        }

        QByteArray due;
        const SteadyClock::time_point now = SteadyClock::now();
        while (!toDevice.empty() && toDevice.front().due <= now) {
            due.append(toDevice.front().byte);
            toDevice.pop_front();
        }
        // The call stands before "&& up" so that the due bytes are still sent, while a failure
        // noted earlier in this pass is not overwritten.
        if (!due.isEmpty())
            up = writeAll(device, due.constData(), std::size_t(due.size())) && up;
    }

    ::unlink(QFile::encodeName(link).constData());
    ::close(slave);
    ::close(master);
    ::close(device);
    return 0;
}

} // namespace gsmalarm::bench
