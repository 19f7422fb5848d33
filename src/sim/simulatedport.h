#pragma once

// The simulated device behind the port interface, in the calling process: the exchanges of the
// link run against it as against a real port, with every misbehaviour of the simulator's options,
// and a test can read back what the device received.
#include "port/serialport.h"
#include "sim/simdevice.h"
#include "sim/simoptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace gsmalarm::sim {

// Runs on the real clock. Replies come as soon as they are due, which is at once unless the
// options delay them; with options.pace the line carries both directions at 9600 bit/s (the
// device's replies, and the bytes written here, which reach the device one byte time apart).
// Nothing runs in the background: the device sends what is due when the port is polled
// (inBufferCount), as an exchange polls a real port. options.link and options.logPath are the
// program's and unused here.
class SimulatedPort : public SerialPort
{
public:
    explicit SimulatedPort(const Options &options = {});
    SimulatedPort(const SimulatedPort &) = delete;
    SimulatedPort &operator=(const SimulatedPort &) = delete;

    // As the real port: the name is kept while closed, and an empty one is not found.
    void setPortName(const QString &name) override;
    QString portName() const override { return m_portName; }
    bool open(PortOpenError *error, QString *detail) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &bytes) override;
    int inBufferCount() override;
    QByteArray input(int maxBytes) override;
    // Sleeps until the device has something due (a reply, a byte reaching it, a coming or going)
    // and lets it act, until new bytes have come or timeout has passed.
    bool waitForInput(std::chrono::milliseconds timeout) override;

    // Every open fails with error (and detail) until set back to PortOpenError::None.
    void setOpenError(PortOpenError error, const QString &detail = {});
    // The line goes (a pulled adapter) at that moment, or now: inBufferCount() is -1, output()
    // false, and an open finds no port. A --drop code makes it go when that frame arrives.
    void vanishAt(SimClock::time_point moment);
    void vanish() { vanishAt(SimClock::now()); }
    bool isGone() const;

    // In order: the calls "PORT open NAME", "PORT open NAME failed", "PORT close", and every line
    // the device logged (its events, each frame as "FRAME " and hexadecimal pairs, their fields).
    const QStringList &transcript() const { return m_transcript; }
    // The transcript's calls, without "PORT ".
    QStringList calls() const;
    // Every frame the device took in, in order.
    QList<QByteArray> framesReceived() const;

private:
    struct Timed
    {
        SimClock::time_point due;
        char byte;
    };

    void record(const QString &call);
    // Hands the device what has crossed the line by now, and lets it send what is due.
    void advance();

    Options m_options; // the device keeps a reference
    QStringList m_transcript;
    Log m_log;
    Device m_device;
    QString m_portName;
    bool m_open = false;
    QByteArray m_received;
    std::deque<Timed> m_toDevice;
    SimClock::time_point m_lineFreeAt;
    PortOpenError m_openError = PortOpenError::None;
    QString m_openDetail;
    std::optional<SimClock::time_point> m_goneAt;
};

// A row of adapters, as a gang station's lanes have: the name a port is given chooses what is behind
// it, a simulated device made with the options devicesFor gives for that name, or no port at all
// (an open finds nothing) when it gives none. Giving the same name again keeps the device.
class AdapterPort : public SerialPort
{
public:
    using Devices = std::function<std::optional<Options>(const QString &name)>;
    explicit AdapterPort(Devices devicesFor) : m_devicesFor(std::move(devicesFor)) {}

    void setPortName(const QString &name) override;
    QString portName() const override { return m_name; }
    bool open(PortOpenError *error, QString *detail) override;
    void close() override;
    bool isOpen() const override { return m_device && m_device->isOpen(); }
    bool output(const QByteArray &bytes) override { return m_device && m_device->output(bytes); }
    int inBufferCount() override { return m_device ? m_device->inBufferCount() : -1; }
    QByteArray input(int maxBytes) override { return m_device ? m_device->input(maxBytes) : QByteArray(); }
    bool waitForInput(std::chrono::milliseconds timeout) override { return m_device && m_device->waitForInput(timeout); }

private:
    Devices m_devicesFor;
    QString m_name;
    std::unique_ptr<SimulatedPort> m_device;
};

} // namespace gsmalarm::sim
