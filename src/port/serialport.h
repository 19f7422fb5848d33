#pragma once

#include <QByteArray>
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
};

// The blocking sleep of the calling thread; tests count the calls.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock : public Clock
{
public:
    void sleep(std::chrono::milliseconds duration) override;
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

protected:
    SerialPort &inner() const { return m_inner; }

private:
    SerialPort &m_inner;
};

} // namespace gsmalarm
