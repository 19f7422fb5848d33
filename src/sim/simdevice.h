#pragma once

// The simulated device's model: it frames the bytes that arrive, answers each command frame as the
// device does (or misbehaves as its options say), schedules the replies at the line's pace, and
// logs every frame decoded by the page tables. The pseudo-terminal is outside: bytes come in
// through receive() and leave through the writer.
#include "sim/devicereplies.h"
#include "sim/simoptions.h"

#include "frame/commandframe.h"
#include "pages/framedecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace gsmalarm::sim {

using SimClock = std::chrono::steady_clock;

// A byte's time on the line: 10 bits (start, 8 data, stop) at 9600 bit/s.
constexpr std::chrono::microseconds LineByteTime{1042};

// The simulator's log: to the console, to a file, and (for tests) kept in memory; any may be off.
class Log
{
public:
    Log(std::FILE *console, std::FILE *file);
    void keepLines(QStringList *lines) { m_kept = lines; }

    void line(const QString &text);
    // Seconds since start, to the microsecond: the end-to-end tests measure gaps with it.
    void event(const QString &text);

private:
    std::FILE *m_console;
    std::FILE *m_file;
    QStringList *m_kept = nullptr;
    SimClock::time_point m_start;
};

struct Pending
{
    SimClock::time_point due;
    QByteArray bytes;
    QByteArray burst; // set on a burst's first piece: what is logged when it starts
};

class Device
{
public:
    // write sends bytes down the line: the count written, or -1 with errno set.
    using Writer = std::function<qsizetype(const QByteArray &)>;
    Device(const Options &options, Log &log, Writer write) : m_options(options), m_log(log), m_write(std::move(write)) {}

    // False when the line has been dropped on request.
    bool receive(const QByteArray &bytes)
    {
        if (m_options.echo) {
            m_log.event(QStringLiteral("ECHO %1 bytes: %2").arg(bytes.size()).arg(toHexPairs(bytes)));
            sendPaced(bytes, SimClock::now());
            return true;
        }
        if (isAway()) {
            // Nobody there to listen; the requests that go unanswered are counted.
            m_awayInput += bytes;
            return true;
        }
        if (m_options.chatterMs > 0)
            return true; // nobody there to listen
        m_input += bytes;
        m_lastInput = SimClock::now();
        return frameInput();
    }

    // A frame that stops half-way is dropped after a second of silence, so the next one is seen.
    void expireStaleInput()
    {
        if (!m_input.isEmpty() && SimClock::now() - m_lastInput > std::chrono::seconds(1)) {
            m_log.event(QStringLiteral("DISCARD %1 bytes (no complete frame): %2").arg(m_input.size()).arg(toHexPairs(m_input)));
            m_input.clear();
        }
    }

    std::optional<SimClock::time_point> nextDue() const
    {
        std::optional<SimClock::time_point> due;
        const auto consider = [&due](SimClock::time_point t) { due = due ? std::min(*due, t) : t; };
        if (!m_pending.empty())
            consider(m_pending.front().due);
        if (m_awayFrom)
            consider(*m_awayFrom);
        if (m_awayUntil && awayLongEnough())
            consider(*m_awayUntil);
        if (m_options.chatterMs > 0)
            consider(m_nextChatter);
        return due;
    }

    // Comings and goings, and the chatter of a line with no device on it.
    void tick()
    {
        const SimClock::time_point now = SimClock::now();
        if (m_awayFrom && *m_awayFrom <= now) {
            m_awayFrom.reset();
            m_log.event(QStringLiteral("AWAY for %1 ms").arg(std::chrono::duration_cast<std::chrono::milliseconds>(*m_awayUntil - now).count()));
        }
        if (!m_awayFrom && m_awayUntil && *m_awayUntil <= now && awayLongEnough()) {
            m_awayUntil.reset();
            m_awayInput.clear();
            m_input.clear();
            // The monotonic clock too, which other processes on this machine share (the benchmark).
            m_log.event(QStringLiteral("BACK monotonic %1").arg(
                std::chrono::duration<double>(SimClock::now().time_since_epoch()).count(), 0, 'f', 6));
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
        while (!m_pending.empty() && m_pending.front().due <= SimClock::now()) {
            Pending &next = m_pending.front();
            const qsizetype written = m_write(next.bytes);
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                m_log.event(QStringLiteral("TX failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
                m_pending.erase(m_pending.begin());
                continue;
            }
            if (written < next.bytes.size()) {
                next.bytes.remove(0, std::max<qsizetype>(written, 0));
                next.due = SimClock::now() + std::chrono::milliseconds(1);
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

        SimClock::time_point due = SimClock::now() + std::chrono::milliseconds(m_options.replyDelayMs + behaviour.lateMs);
        std::vector<QByteArray> bursts;
        if (behaviour.bursts && reply.size() > 1) {
            bursts.push_back(reply.left(reply.size() / 2));
            bursts.push_back(reply.mid(reply.size() / 2));
        } else {
            bursts.push_back(reply);
        }
        for (const QByteArray &burst : bursts) {
            if (m_options.pace) {
                for (qsizetype i = 0; i < burst.size(); ++i)
                    schedule({due + LineByteTime * (i + 1), burst.mid(i, 1), i == 0 ? burst : QByteArray()});
                due += LineByteTime * burst.size();
            } else {
                schedule({due, burst, burst});
            }
            due += std::chrono::milliseconds(behaviour.burstGapMs);
        }
        if (behaviour.awayMs >= 0) {
            // Taken off the bench once the reply has left, put back (as the next device) later.
            const SimClock::time_point gone = due - std::chrono::milliseconds(behaviour.burstGapMs);
            m_awayFrom = m_awayStart = gone;
            m_awayUntil = gone + std::chrono::milliseconds(behaviour.awayMs);
            m_awayInput.clear();
        }
        return true;
    }

    bool isAway() const
    {
        const SimClock::time_point now = SimClock::now();
        return m_awayUntil && now >= m_awayStart;
    }

    // Back no sooner than a station can have seen the device gone: two requests unanswered (its
    // rule for a device taken off), however long they took to come on a loaded machine.
    bool awayLongEnough() const { return m_awayInput.count(FrameSignature) >= 2; }

    void sendPaced(const QByteArray &bytes, SimClock::time_point from)
    {
        if (!m_options.pace) {
            schedule({from, bytes, bytes});
            return;
        }
        for (qsizetype i = 0; i < bytes.size(); ++i)
            schedule({from + LineByteTime * (i + 1), bytes.mid(i, 1), i == 0 ? bytes : QByteArray()});
    }

    void schedule(Pending pending)
    {
        auto it = m_pending.begin();
        while (it != m_pending.end() && it->due <= pending.due)
            ++it;
        m_pending.insert(it, std::move(pending));
    }

    const Options &m_options;
    Log &m_log;
    Writer m_write;
    QByteArray m_input;
    SimClock::time_point m_lastInput;
    std::vector<Pending> m_pending;
    std::optional<SimClock::time_point> m_awayFrom;  // set until the device has gone
    std::optional<SimClock::time_point> m_awayUntil; // set until it is back
    SimClock::time_point m_awayStart;
    QByteArray m_awayInput; // what reached the line while the device was away
    SimClock::time_point m_nextChatter = SimClock::now();
};

} // namespace gsmalarm::sim
