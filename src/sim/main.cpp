// gsmalarm-sim: a simulated device on a pseudo-terminal. It answers every command frame as the
// device does, logs each frame decoded by the page tables, and misbehaves on request.
#include "devicereplies.h"

#include "commandline/commandline.h"
#include "pages/framedecoder.h"

#include "frame/commandframe.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace gsmalarm;
using Clock = std::chrono::steady_clock;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// The simulator's command line, one row per option; --help and the manual page come from it.
const ProgramSpec &simProgram()
{
    const auto option = [](const char *name, const char *value, const char *help) {
        return OptionSpec{QString::fromUtf8(name), QString::fromUtf8(value), QString::fromUtf8(help)};
    };
    static const ProgramSpec program{
        QStringLiteral("gsmalarm-sim"),
        QStringLiteral("simulated GSM alarm device on a pseudo-terminal"),
        QStringLiteral("CODE: a command code such as 0x36, or 'all'. Options that take a CODE may be\n"
                       "repeated. Exit status: 0 ended by a signal or --drop, 1 the pseudo-terminal, the\n"
                       "link or the log could not be made, 2 bad usage.\n"
                       "See also gsmalarmctl(1) and gsmalarm(1)."),
        {{{}, {}, {},
          QStringLiteral("Opens a pseudo-terminal, prints its path and answers like the device;\n"
                         "logs every frame received, decoded, and misbehaves on request."),
          {option("link", "PATH", "also reachable through the symbolic link PATH (removed on exit)"),
           option("log", "FILE", "write the log to FILE as well as to standard output"),
           option("pace", "", "send replies at the speed of a 9600 bit/s line (about 1.04 ms\na byte)"),
           option("reply-delay", "MS", "wait MS milliseconds before every reply"),
           option("garbage", "", "send junk bytes before and after every reply"),
           option("imei", "DIGITS", "the IMEI the identity query shows (an even number of\nhexadecimal digits; default 123456789055559999)"),
           option("silent", "CODE", "never answer CODE"),
           option("late", "CODE:MS", "answer CODE MS milliseconds late"),
           option("short", "CODE:N", "answer CODE with N bytes too few"),
           option("bursts", "CODE[:GAPMS]", "answer CODE in two bursts with a gap (default 50 ms);\none-byte replies grow to 30 bytes"),
           option("drop", "CODE", "hang up the line when CODE arrives, then exit"),
           option("away-after", "CODE:MS", "after answering CODE, be off the line for MS ms (answer\nnothing), then come back as the next device; logs AWAY\nand BACK"),
           option("identity", "HEX", "answer the identity query with exactly these bytes (a reply\nof another shape)"),
           option("echo", "", "no device: a loopback plug that sends back every byte it\nreceives"),
           option("chatter", "MS", "no device: a line that sends a text line every MS ms and\nanswers nothing")}}}};
    return program;
}

struct Misbehaviour
{
    bool silent = false;
    int lateMs = 0;
    int shortBy = 0;
    bool bursts = false;
    int burstGapMs = 50;
    bool drop = false;
    int awayMs = -1;
};

constexpr int AllCodes = -1;

struct Options
{
    QString link;
    QString logPath;
    bool pace = false;
    int replyDelayMs = 0;
    bool garbage = false;
    QByteArray imei = defaultImeiBytes();
    std::optional<QByteArray> identity;
    bool echo = false;
    int chatterMs = 0;
    std::map<int, Misbehaviour> byCode;

    Misbehaviour behaviourFor(std::uint8_t code) const
    {
        Misbehaviour merged;
        for (const int key : {AllCodes, int(code)}) {
            const auto it = byCode.find(key);
            if (it == byCode.end())
                continue;
            const Misbehaviour &m = it->second;
            merged.silent = merged.silent || m.silent;
            merged.drop = merged.drop || m.drop;
            merged.bursts = merged.bursts || m.bursts;
            if (m.bursts)
                merged.burstGapMs = m.burstGapMs;
            merged.lateMs = std::max(merged.lateMs, m.lateMs);
            merged.shortBy = std::max(merged.shortBy, m.shortBy);
            merged.awayMs = std::max(merged.awayMs, m.awayMs);
        }
        return merged;
    }
};

std::optional<int> parseCode(const QString &text)
{
    if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return AllCodes;
    bool ok = false;
    const int code = text.toInt(&ok, 0);
    if (!ok || code < 0 || code > 0xFF)
        return std::nullopt;
    return code;
}

// "CODE" or "CODE:NUMBER".
bool parseCodeAndNumber(const QString &text, int *code, int *number, bool numberRequired)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 2 || (numberRequired && parts.size() != 2))
        return false;
    const std::optional<int> parsed = parseCode(parts.first());
    if (!parsed)
        return false;
    *code = *parsed;
    if (parts.size() == 2) {
        bool ok = false;
        *number = parts.at(1).toInt(&ok);
        if (!ok || *number < 0)
            return false;
    }
    return true;
}

// The options into *options; the exit status when the program is done (help, version, bad usage).
std::optional<int> parseArguments(int argc, char *argv[], Options *options)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramSpec &program = simProgram();
    ParsedCommand parsed;
    if (const std::optional<int> done = parsed.parse(program, program.commands.front(), arguments))
        return done;
    if (!parsed.positional().isEmpty())
        return parsed.usageError(QStringLiteral("unexpected argument '%1'").arg(parsed.positional().first()));
    options->pace = parsed.isSet(QStringLiteral("pace"));
    options->garbage = parsed.isSet(QStringLiteral("garbage"));
    options->echo = parsed.isSet(QStringLiteral("echo"));
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    // Every value of every option, in the order the options are listed.
    for (const OptionSpec &spec : program.commands.front().options) {
        if (spec.valueName.isEmpty())
            continue;
        const QString &name = spec.name;
        for (const QString &argument : parsed.values(name)) {
            int code = 0;
            int number = 0;
            bool ok = true;
            if (name == QLatin1String("link")) {
                options->link = argument;
            } else if (name == QLatin1String("log")) {
                options->logPath = argument;
            } else if (name == QLatin1String("imei")) {
                ok = hexPairs.match(argument).hasMatch();
                options->imei = QByteArray::fromHex(argument.toLatin1());
            } else if (name == QLatin1String("identity")) {
                ok = hexPairs.match(argument).hasMatch();
                options->identity = QByteArray::fromHex(argument.toLatin1());
            } else if (name == QLatin1String("chatter")) {
                options->chatterMs = argument.toInt(&ok);
                ok = ok && options->chatterMs > 0;
            } else if (name == QLatin1String("away-after")) {
                ok = parseCodeAndNumber(argument, &code, &number, true);
                options->byCode[code].awayMs = number;
            } else if (name == QLatin1String("reply-delay")) {
                options->replyDelayMs = argument.toInt(&ok);
                ok = ok && options->replyDelayMs >= 0;
            } else if (name == QLatin1String("silent")) {
                ok = parseCodeAndNumber(argument, &code, &number, false);
                options->byCode[code].silent = true;
            } else if (name == QLatin1String("drop")) {
                ok = parseCodeAndNumber(argument, &code, &number, false);
                options->byCode[code].drop = true;
            } else if (name == QLatin1String("late")) {
                ok = parseCodeAndNumber(argument, &code, &number, true);
                options->byCode[code].lateMs = number;
            } else if (name == QLatin1String("short")) {
                ok = parseCodeAndNumber(argument, &code, &number, true);
                options->byCode[code].shortBy = number;
            } else if (name == QLatin1String("bursts")) {
                number = 50;
                ok = parseCodeAndNumber(argument, &code, &number, false);
                options->byCode[code].bursts = true;
                options->byCode[code].burstGapMs = number;
            }
            if (!ok)
                return parsed.usageError(QStringLiteral("bad value '%1' for --%2").arg(argument, name));
        }
    }
    return std::nullopt;
}

class Log
{
public:
    explicit Log(std::FILE *file) : m_file(file), m_start(Clock::now()) {}

    void line(const QString &text)
    {
        const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
        std::fputs(bytes.constData(), stdout);
        std::fflush(stdout);
        if (m_file) {
            std::fputs(bytes.constData(), m_file);
            std::fflush(m_file);
        }
    }

    // Seconds since start, to the microsecond: the end-to-end tests measure gaps with it.
    void event(const QString &text)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count();
        line(QStringLiteral("[%1.%2] %3")
                 .arg(elapsed / 1000000, 4, 10, QLatin1Char('0'))
                 .arg(elapsed % 1000000, 6, 10, QLatin1Char('0'))
                 .arg(text));
    }

private:
    std::FILE *m_file;
    Clock::time_point m_start;
};

struct Pending
{
    Clock::time_point due;
    QByteArray bytes;
    QByteArray burst; // set on a burst's first piece: what is logged when it starts
};

class Device
{
public:
    Device(const Options &options, int master, Log &log) : m_options(options), m_master(master), m_log(log) {}

    // False when the line has been dropped on request.
    bool receive(const QByteArray &bytes)
    {
        if (m_options.echo) {
            m_log.event(QStringLiteral("ECHO %1 bytes: %2").arg(bytes.size()).arg(toHexPairs(bytes)));
            sendPaced(bytes, Clock::now());
            return true;
        }
        if (m_options.chatterMs > 0 || isAway())
            return true; // nobody there to listen
        m_input += bytes;
        m_lastInput = Clock::now();
        return frameInput();
    }

    // A frame that stops half-way is dropped after a second of silence, so the next one is seen.
    void expireStaleInput()
    {
        if (!m_input.isEmpty() && Clock::now() - m_lastInput > std::chrono::seconds(1)) {
            m_log.event(QStringLiteral("DISCARD %1 bytes (no complete frame): %2").arg(m_input.size()).arg(toHexPairs(m_input)));
            m_input.clear();
        }
    }

    std::optional<Clock::time_point> nextDue() const
    {
        std::optional<Clock::time_point> due;
        const auto consider = [&due](Clock::time_point t) { due = due ? std::min(*due, t) : t; };
        if (!m_pending.empty())
            consider(m_pending.front().due);
        if (m_awayFrom)
            consider(*m_awayFrom);
        if (m_awayUntil)
            consider(*m_awayUntil);
        if (m_options.chatterMs > 0)
            consider(m_nextChatter);
        return due;
    }

    // Comings and goings, and the chatter of a line with no device on it.
    void tick()
    {
        const Clock::time_point now = Clock::now();
        if (m_awayFrom && *m_awayFrom <= now) {
            m_awayFrom.reset();
            m_log.event(QStringLiteral("AWAY for %1 ms").arg(std::chrono::duration_cast<std::chrono::milliseconds>(*m_awayUntil - now).count()));
        }
        if (!m_awayFrom && m_awayUntil && *m_awayUntil <= now) {
            m_awayUntil.reset();
            m_input.clear();
            // The monotonic clock too, which other processes on this machine share (the benchmark).
            m_log.event(QStringLiteral("BACK monotonic %1").arg(
                std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), 0, 'f', 6));
        }
        if (m_options.chatterMs > 0 && m_nextChatter <= now) {
            static const QByteArray line("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
            m_log.event(QStringLiteral("CHATTER %1 bytes").arg(line.size()));
            sendPaced(line, now);
            m_nextChatter = now + std::chrono::milliseconds(m_options.chatterMs);
        }
    }

    void sendDue()
    {
        while (!m_pending.empty() && m_pending.front().due <= Clock::now()) {
            Pending &next = m_pending.front();
            const ssize_t written = ::write(m_master, next.bytes.constData(), std::size_t(next.bytes.size()));
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                m_log.event(QStringLiteral("TX failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
                m_pending.erase(m_pending.begin());
                continue;
            }
            if (written < next.bytes.size()) {
                next.bytes.remove(0, std::max<qsizetype>(written, 0));
                next.due = Clock::now() + std::chrono::milliseconds(1);
                return;
            }
            if (!next.burst.isEmpty())
                m_log.event(QStringLiteral("TX %1 bytes: %2").arg(next.burst.size()).arg(toHexPairs(next.burst)));
            m_pending.erase(m_pending.begin());
        }
    }

private:
    bool frameInput()
    {
        static const QByteArray signature(FrameSignature);
        for (;;) {
            const qsizetype start = m_input.indexOf(signature);
            if (start < 0) {
                // Keep a possible beginning of a header; the rest is line noise.
                const qsizetype keep = std::min<qsizetype>(m_input.size(), signature.size() - 1);
                skip(m_input.size() - keep);
                return true;
            }
            skip(start);
            if (m_input.size() < FrameHeaderLength)
                return true;
            const auto code = std::uint8_t(m_input.at(7));
            if (m_input.size() < bytesNeededForLength(code))
                return true;
            const int length = commandFrameLength(code, m_input.size() > 8 ? std::uint8_t(m_input.at(8)) : 0);
            if (length == 0) {
                m_log.event(QStringLiteral("UNKNOWN command code 0x%1, header skipped").arg(code, 2, 16, QLatin1Char('0')));
                skip(1);
                continue;
            }
            if (m_input.size() < length)
                return true;
            const QByteArray frame = m_input.left(length);
            m_input.remove(0, length);
            if (!handleFrame(frame))
                return false;
        }
    }

    void skip(qsizetype count)
    {
        if (count <= 0)
            return;
        m_log.event(QStringLiteral("SKIP %1 bytes before a header: %2").arg(count).arg(toHexPairs(m_input.left(count))));
        m_input.remove(0, count);
    }

    bool handleFrame(const QByteArray &frame)
    {
        const auto code = std::uint8_t(frame.at(7));
        m_log.event(QStringLiteral("RX 0x%1 %2 bytes %3")
                        .arg(code, 2, 16, QLatin1Char('0'))
                        .arg(frame.size())
                        .arg(describeFrame(frame)));
        m_log.line(QStringLiteral("FRAME ") + toHexPairs(frame));
        for (const QString &line : decodeFields(frame))
            m_log.line(line);

        const Misbehaviour behaviour = m_options.behaviourFor(code);
        if (behaviour.drop) {
            m_log.event(QStringLiteral("DROP line hung up on request"));
            return false;
        }
        if (behaviour.silent) {
            m_log.event(QStringLiteral("SILENT no reply on request"));
            return true;
        }
        QByteArray reply = code == CommandCode::IdentityQuery && m_options.identity ? *m_options.identity
                                                                                    : normalReply(frame, m_options.imei);
        reply.chop(std::min<qsizetype>(behaviour.shortBy, reply.size()));
        if (behaviour.bursts && code != CommandCode::IdentityQuery && reply.size() < 30)
            reply.append(QByteArray(30 - reply.size(), char(code)));
        if (m_options.garbage)
            reply = QByteArray::fromHex("A55A00") + reply + QByteArray::fromHex("FE01");
        if (reply.isEmpty())
            return true;

        Clock::time_point due = Clock::now() + std::chrono::milliseconds(m_options.replyDelayMs + behaviour.lateMs);
        std::vector<QByteArray> bursts;
        if (behaviour.bursts && reply.size() > 1) {
            bursts.push_back(reply.left(reply.size() / 2));
            bursts.push_back(reply.mid(reply.size() / 2));
        } else {
            bursts.push_back(reply);
        }
        for (const QByteArray &burst : bursts) {
            if (m_options.pace) {
                // 10 bits a byte at 9600 bit/s.
                const auto perByte = std::chrono::microseconds(1042);
                for (qsizetype i = 0; i < burst.size(); ++i)
                    schedule({due + perByte * (i + 1), burst.mid(i, 1), i == 0 ? burst : QByteArray()});
                due += perByte * burst.size();
            } else {
                schedule({due, burst, burst});
            }
            due += std::chrono::milliseconds(behaviour.burstGapMs);
        }
        if (behaviour.awayMs >= 0) {
            // Taken off the bench once the reply has left, put back (as the next device) later.
            const Clock::time_point gone = due - std::chrono::milliseconds(behaviour.burstGapMs);
            m_awayFrom = m_awayStart = gone;
            m_awayUntil = m_awayEnd = gone + std::chrono::milliseconds(behaviour.awayMs);
        }
        return true;
    }

    bool isAway() const
    {
        const Clock::time_point now = Clock::now();
        return now >= m_awayStart && now < m_awayEnd;
    }

    void sendPaced(const QByteArray &bytes, Clock::time_point from)
    {
        if (!m_options.pace) {
            schedule({from, bytes, bytes});
            return;
        }
        const auto perByte = std::chrono::microseconds(1042);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            schedule({from + perByte * (i + 1), bytes.mid(i, 1), i == 0 ? bytes : QByteArray()});
    }

    void schedule(Pending pending)
    {
        auto it = m_pending.begin();
        while (it != m_pending.end() && it->due <= pending.due)
            ++it;
        m_pending.insert(it, std::move(pending));
    }

    const Options &m_options;
    int m_master;
    Log &m_log;
    QByteArray m_input;
    Clock::time_point m_lastInput;
    std::vector<Pending> m_pending;
    std::optional<Clock::time_point> m_awayFrom;  // set until the device has gone
    std::optional<Clock::time_point> m_awayUntil; // set until it is back
    Clock::time_point m_awayStart;
    Clock::time_point m_awayEnd;
    Clock::time_point m_nextChatter = Clock::now();
};

int openPty(QString *slavePath, int *slaveFd)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return -1;
    }
    const char *name = ::ptsname(master);
    if (!name) {
        ::close(master);
        return -1;
    }
    *slavePath = QString::fromLocal8Bit(name);
    // Holding the slave open keeps the line up between the tool's sessions (no hang-up when the
    // tool closes it) and lets us put it into raw mode before anyone opens it.
    *slaveFd = ::open(name, O_RDWR | O_NOCTTY);
    if (*slaveFd < 0) {
        ::close(master);
        return -1;
    }
    termios settings {};
    if (::tcgetattr(*slaveFd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B9600);
        ::cfsetospeed(&settings, B9600);
        ::tcsetattr(*slaveFd, TCSANOW, &settings);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    if (const std::optional<int> done = parseArguments(argc, argv, &options))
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
    const int master = openPty(&slavePath, &slave);
    if (master < 0) {
        std::fprintf(stderr, "gsmalarm-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }

    bool linked = false;
    if (!options.link.isEmpty()) {
        const QByteArray link = QFile::encodeName(options.link);
        // A link left behind by an earlier run that was killed is replaced; anything else is not.
        struct stat info {};
        if (::lstat(link.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            ::unlink(link.constData());
        if (::symlink(QFile::encodeName(slavePath).constData(), link.constData()) != 0) {
            std::fprintf(stderr, "gsmalarm-sim: cannot create the link %s: %s\n", link.constData(), std::strerror(errno));
            return 1;
        }
        linked = true;
    }

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Log log(logFile);
    // The first line is the path alone, for scripts that start the simulator.
    log.line(slavePath);
    if (linked)
        log.event(QStringLiteral("LINK %1 -> %2").arg(options.link, slavePath));

    Device device(options, master, log);
    bool lineUp = true;
    while (!stopRequested && lineUp) {
        std::chrono::microseconds timeout = std::chrono::milliseconds(100);
        if (const auto due = device.nextDue()) {
            const auto untilDue = std::chrono::ceil<std::chrono::microseconds>(*due - Clock::now());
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
