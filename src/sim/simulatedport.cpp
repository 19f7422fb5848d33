/*
 * Runs a simulated device inside the caller's process, moved on by the calls that open, poll or
 * wait on the port. Written bytes reach the device at once, or through the queue m_toDevice when
 * the line is paced; its replies come back through a callback into m_received, where input() takes
 * them. advance() does this pumping, and the callers ask isGone() again after it because the
 * device can hang up meanwhile. AdapterPort forwards to such a device and makes a new one when its
 * name changes.
 */
#include "sim/simulatedport.h"

#include <algorithm>
#include <thread>

namespace gsmalarm::sim {

SimulatedPort::SimulatedPort(const Options &options)
    : m_options(options), m_log(nullptr, nullptr), m_device(m_options, m_log, [this](const QByteArray &bytes) {
          // Bytes that reach a closed port, or a line that is gone, are lost as on a real one.
          if (m_open && !isGone())
              m_received += bytes;
          // Reports the full size even when the bytes were dropped, so the device sees a complete
          // write.
          return bytes.size();
      })
{
    // The device's log lines go into the same list as record() writes to, which keeps calls and
    // device events in one order.
    m_log.keepLines(&m_transcript);
}

void SimulatedPort::setPortName(const QString &name)
{
    if (!m_open)
        m_portName = name;
}

bool SimulatedPort::open(PortOpenError *error, QString *detail)
{
    m_open = false;
    *error = PortOpenError::None;
    detail->clear();
    // A missing name or a line that is gone takes precedence over the error set with
    // setOpenError().
    if (m_portName.isEmpty() || isGone())
        *error = PortOpenError::NotFound;
    else if (m_openError != PortOpenError::None) {
        *error = m_openError;
        *detail = m_openDetail;
    }
    // With an empty name the trailing space goes, so the transcript reads "open failed" with a
    // single space.
    const QString call = (QStringLiteral("open ") + m_portName).trimmed();
    if (*error != PortOpenError::None) {
        record(call + QStringLiteral(" failed"));
        return false;
    }
    record(call);
    // What the device sent while nobody listened is gone; what it sends from now on is heard.
    advance();
    // While m_open is false the callback drops what advance() makes the device send; this clears
    // what an earlier opening left unread.
    m_received.clear();
    m_open = true;
    return true;
}

void SimulatedPort::close()
{
    // Recorded even if the port was not open. Paced bytes still in m_toDevice stay there and can
    // reach the device after the next open.
    record(QStringLiteral("close"));
    m_open = false;
    m_received.clear();
}

bool SimulatedPort::output(const QByteArray &bytes)
{
    if (!m_open || isGone())
        return false;
    if (!m_options.pace) {
        if (!m_device.receive(bytes))
            m_goneAt = SimClock::now(); // hung up on the frame; the bytes had left
        return true;
    }
    // Each byte leaves when the one before it has left, and not before it was written.
    SimClock::time_point due = std::max(m_lineFreeAt, SimClock::now());
    // With T for LineByteTime, three bytes written to an idle line at 0 are due at T, 2T and 3T; a
    // byte written before 3T is due at 4T.
    for (const char byte : bytes) {
        due += LineByteTime;
        m_toDevice.push_back({due, byte});
    }
    m_lineFreeAt = due;
    return true;
}

int SimulatedPort::inBufferCount()
{
    if (!m_open || isGone())
        return -1;
    advance();
    return isGone() ? -1 : int(m_received.size());
}

bool SimulatedPort::waitForInput(std::chrono::milliseconds timeout)
{
    const SimClock::time_point until = SimClock::now() + timeout;
    // Only bytes beyond those already waiting end the wait. A closed or lost port ends it with
    // true as well, so that the caller polls and sees -1.
    const qsizetype counted = m_received.size();
    for (;;) {
        if (!m_open || isGone())
            return true;
        advance();
        if (isGone() || m_received.size() > counted)
            return true;
        const SimClock::time_point now = SimClock::now();
        if (now >= until)
            return false;
        // Sleeps until the earliest of the timeout, the device's next action, the next paced byte
        // and the moment the line goes.
        SimClock::time_point wake = until;
        if (const auto due = m_device.nextDue())
            wake = std::min(wake, *due);
        if (!m_toDevice.empty())
            wake = std::min(wake, m_toDevice.front().due);
        if (m_goneAt)
            wake = std::min(wake, *m_goneAt);
        // Never a busy loop on something due that the device leaves for later.
        std::this_thread::sleep_until(std::max(wake, now + std::chrono::microseconds(200)));
    }
}

QByteArray SimulatedPort::input(int maxBytes)
{
    if (!m_open || isGone() || maxBytes <= 0)
        return {};
    // Takes only what earlier polls collected; the device is not moved on here.
    const QByteArray taken = m_received.left(maxBytes);
    m_received.remove(0, taken.size());
    return taken;
}

void SimulatedPort::setOpenError(PortOpenError error, const QString &detail)
{
    m_openError = error;
    m_openDetail = detail;
}

void SimulatedPort::vanishAt(SimClock::time_point moment)
{
    // Replaces an earlier moment, so a future one makes a lost line present again until then.
    m_goneAt = moment;
}

bool SimulatedPort::isGone() const
{
    return m_goneAt && SimClock::now() >= *m_goneAt;
}

QStringList SimulatedPort::calls() const
{
    static const QString prefix = QStringLiteral("PORT ");
    QStringList calls;
    for (const QString &line : m_transcript) {
        if (line.startsWith(prefix))
            calls.append(line.mid(prefix.size()));
    }
    return calls;
}

QList<QByteArray> SimulatedPort::framesReceived() const
{
    static const QString prefix = QStringLiteral("FRAME ");
    QList<QByteArray> frames;
    for (const QString &line : m_transcript) {
        if (line.startsWith(prefix))
            frames.append(QByteArray::fromHex(line.mid(prefix.size()).toLatin1()));
    }
    return frames;
}

void SimulatedPort::record(const QString &call)
{
    m_transcript.append(QStringLiteral("PORT ") + call);
}

void SimulatedPort::advance()
{
    if (isGone())
        return;
    QByteArray arrived;
    const SimClock::time_point now = SimClock::now();
    // Bytes whose time has come are handed over in one call. The queue is in order of due time, so
    // the first one not yet due ends the loop.
    while (!m_toDevice.empty() && m_toDevice.front().due <= now) {
        arrived.append(m_toDevice.front().byte);
        m_toDevice.pop_front();
    }
    if (!arrived.isEmpty() && !m_device.receive(arrived)) {
        m_goneAt = now;
        return;
    }
    m_device.expireStaleInput();
    m_device.tick();
    m_device.sendDue();
}

void AdapterPort::setPortName(const QString &name)
{
    // Keeping the device keeps its state and transcript. A name that had no device is asked for
    // again, while a new name destroys the old device even if it is open.
    if (m_device && name == m_name)
        return;
    m_name = name;
    const std::optional<Options> options = m_devicesFor(name);
    m_device = options ? std::make_unique<SimulatedPort>(*options) : nullptr;
    if (m_device)
        m_device->setPortName(name);
}

bool AdapterPort::open(PortOpenError *error, QString *detail)
{
    if (m_device)
        return m_device->open(error, detail);
    *error = PortOpenError::NotFound;
    return false;
}

void AdapterPort::close()
{
    if (m_device)
        m_device->close();
}

} // namespace gsmalarm::sim
