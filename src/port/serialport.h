#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

namespace gsmalarm {

// Why a port could not be opened; each has its own advice for the user.
enum class PortOpenError { None, NotFound, Busy, PermissionDenied, NotASerialPort, Other };

// The six operations the write transaction and the identity query need of a serial port.
// The line is always 9600 bit/s, 8 data bits, no parity, 1 stop bit, no flow control, raw bytes.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Selects the device (a COM name resolved through the COM map, or a path) while closed.
    virtual void setPortName(const QString &name) = 0;
    virtual QString portName() const = 0;
    // Opens with empty buffers. On failure the port stays closed and error tells why.
    virtual bool open(PortOpenError *error, QString *detail) = 0;
    // Closes, dropping unread input. Safe to call when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Queues all bytes for sending without waiting for them to leave. False when the line is gone.
    virtual bool output(const QByteArray &bytes) = 0;
    // Bytes received and waiting; -1 when the line is gone (a pulled USB adapter).
    virtual int inBufferCount() = 0;
    // Reads and removes at most maxBytes waiting bytes.
    virtual QByteArray input(int maxBytes) = 0;
    // Blocks until bytes arrive that inBufferCount() has not counted yet, or the line goes, or
    // timeout passes. True in the first two cases: the count is worth reading now. A port whose
    // bytes cannot arrive on their own (a scripted one) returns false at once.
    virtual bool waitForInput(std::chrono::milliseconds timeout) = 0;
};

// The time the exchanges wait by and the blocking waits of the calling thread; tests keep their
// own time and record the waits.
class Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Returns at moment, at once when it has passed (a clock that can be stopped returns early).
    virtual void sleepUntil(TimePoint moment) = 0;
    // Returns at moment or as soon as port has new bytes (or has lost its line), whichever comes
    // first; true when the port ended the wait. This one only sleeps: for a port whose bytes come
    // when it is read.
    virtual bool waitForInput(SerialPort &port, TimePoint moment);

    void sleep(std::chrono::milliseconds duration) { sleepUntil(now() + duration); }
    // The date and time of day, for time stamps (when a device was found): the system's; a test's
    // clock may keep its own.
    virtual QDateTime wallTime() const;
};

class SystemClock : public Clock
{
public:
    TimePoint now() const override;
    void sleepUntil(TimePoint moment) override;
    bool waitForInput(SerialPort &port, TimePoint moment) override;
};

// A port that passes every operation on to another one: the base of every port that wraps
// another (the trace, the exchange's stop, the station's one opening per device).
class ForwardingPort : public SerialPort
{
public:
    explicit ForwardingPort(SerialPort &inner) : m_inner(inner) {}

    void setPortName(const QString &name) override { m_inner.setPortName(name); }
    QString portName() const override { return m_inner.portName(); }
    bool open(PortOpenError *error, QString *detail) override { return m_inner.open(error, detail); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    bool output(const QByteArray &bytes) override { return m_inner.output(bytes); }
    int inBufferCount() override { return m_inner.inBufferCount(); }
    QByteArray input(int maxBytes) override { return m_inner.input(maxBytes); }
    bool waitForInput(std::chrono::milliseconds timeout) override { return m_inner.waitForInput(timeout); }

protected:
    SerialPort &inner() const { return m_inner; }

private:
    SerialPort &m_inner;
};

} // namespace gsmalarm
