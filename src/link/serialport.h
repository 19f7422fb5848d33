#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace gsmalarm {

// Why a port could not be opened; each has its own advice for the user.
enum class PortOpenError { None, NotFound, Busy, PermissionDenied, NotASerialPort, Other };

// Where the advice sends the user to choose another port: page 1 of the window (the default), or
// the command line's --port and `gsmalarmctl ports --set`. A program sets it once at its start.
enum class PortAdvice { Window, CommandLine };
void setPortAdvice(PortAdvice advice);
PortAdvice portAdvice();
// "在“版本查询”页选择正确的COM口" or its command-line counterpart, without a full stop.
QString choosePortAdvice();

// Chinese advice for the user: what went wrong and what to do.
QString portOpenErrorMessage(PortOpenError error, const QString &portName, const QString &detail = {});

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

} // namespace gsmalarm
