#pragma once

#include "exchange/identityquery.h"
#include "exchange/writetransaction.h"
#include "pages/page.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gsmalarm {

class SettingsStore;

// The production-line station: one device after another on the same cable. Every correctly
// connected device answers the identity request with the same IMEI, so devices are told apart by
// presence: a device is there while it answers, it is done once it has missed two requests in a
// row, and the next one to answer is a new device. Each device is written with the chosen pages
// (packed once from the stored values) and gets one CSV row, numbered on from the log's last row.

// Parses "2-7", "2,3,7", "2-9,ring"; nothing for an unknown page or an empty list.
bool parsePageList(const QString &text, std::vector<const PageSpec *> *pages, QString *error);

// SHA-256 over frames as they are sent, with the bytes of secret fields (page 7's passphrase) set
// to zero, so that the hash cannot give the secret away.
class FramesHash
{
public:
    FramesHash();
    ~FramesHash();
    void add(const CommandFrame &frame);
    QString hex() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Where the station keeps each device's row: the production record and the CSV log, which a layer
// above implements (record/). The station asks them for numbers and hands them each finished
// device before the verdict is shown; it never waits on them during a device.
class DeviceRecorder
{
public:
    virtual ~DeviceRecorder() = default;
    // Before the first device: false, with the reason, when rows cannot be kept.
    virtual bool prepare(QString *error);
    // The number of the next device: above every number this recorder has kept.
    virtual qint64 nextSequence() = 0;
    // Before a device is written: notes for good that its number is given, so that it is never
    // given again, even when its row cannot be kept afterwards. False, with the reason, when it
    // cannot: the device is not written.
    virtual bool reserve(qint64 number, QString *error)
    {
        (void)number;
        (void)error;
        return true;
    }
    // Keeps the device's row for good (on this machine's disk) before its verdict is shown.
    // False, with the reason, when it could not.
    virtual bool keep(const StationRecord &record, QString *error) = 0;
    // The operator's line for a row that keep() could not keep, error being its reason.
    virtual QString notKeptMessage(const StationRecord &record, const QString &error) const;
    // A line for the operator about the last keep, once (a file made anew); empty for none.
    virtual QString takeNotice();
    // Between devices: sends what waits, if there is somewhere to send it and it is time to try.
    // A line for the operator when the state changed (offline with rows waiting, back online).
    virtual QString deliver(bool force) = 0;
    // When the station has stopped: tries for at most budget to send what waits, and says how it
    // went (everything delivered, or how many rows still wait and how to send them). Empty when
    // nothing was waiting.
    virtual QString deliverAtEnd(std::chrono::milliseconds budget)
    {
        (void)budget;
        return {};
    }
};

// Where the devices' numbers come from: one counter for every lane of a station, each number
// taken once under a lock, so that lanes writing at the same moment never share one.
class DeviceNumbers
{
public:
    // The next number is at least next.
    void raise(qint64 next);
    qint64 take();
    qint64 peek() const;

private:
    mutable std::mutex m_mutex;
    qint64 m_next = 1;
};

struct StationOptions
{
    std::vector<const PageSpec *> pages; // the batch's pages 2 to 7 when empty
    QString portName;                    // the device path, already resolved
    QString portLabel;                   // as the operator named the port ("COM2"); empty: portName
    // One lane of several: a port that is not there (an adapter pulled out) is said once, and
    // again when it is back. A station on one port keeps quiet: a device with its own USB line
    // takes its port along when it is unplugged.
    bool sayWhenPortGone = false;
    // Shared by the lanes of a station; none: the station numbers on its own.
    std::shared_ptr<DeviceNumbers> numbers;
    // From the start of one identity request to the start of the next while looking.
    std::chrono::milliseconds probeInterval{120};
    int missesUntilGone = 2;             // unanswered requests in a row that end a device
    std::chrono::milliseconds pauseAfterPage = BatchPause;
    int deviceLimit = 0;                 // stop after this many devices; 0: until stopped
    // Asked before each new device is written: false ends the run instead (a limit that several
    // lanes share). None: every device may be written.
    std::function<bool()> claimDevice;
    std::function<bool()> stopWhen;      // an outside reason to stop (the window closing), asked often
    std::vector<DeviceRecorder *> recorders; // where each device's row is kept, in this order
};

class Station
{
public:
    Station(StationOptions options, SerialPort &port, Clock &clock, SettingsStore &store, EventSink &events);

    // Before run: every chosen page must pack with the stored values, and every recorder must be
    // able to keep rows; the next device's number is above all they hold.
    bool prepare(QString *error);

    // Runs until requestStop() or the device limit; returns the devices written. The port is
    // closed whenever run is not inside an exchange, and always when it returns.
    int run();

    // From any thread or a signal handler: ends run after the exchange in progress; a device
    // being written keeps the pages done and logs the rest as not sent.
    void requestStop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load() || (m_options.stopWhen && m_options.stopWhen()); }

    // The number the next device gets: after prepare, above every recorder's rows.
    qint64 nextDeviceNumber() const { return m_options.numbers->peek(); }
    const StationOptions &options() const { return m_options; }
    // False when a device's row could not be kept by a recorder.
    bool rowsKept() const { return m_rowsKept; }

private:
    IdentityProbe probe();
    // False when the device could not be written at all (its values could not be read).
    bool writeDevice(const QString &imei);
    ExchangeContext context(SerialPort &port);
    bool keepRow(const StationRecord &record);
    void deliverRecord(bool force);
    void sleepUnlessStopped(std::chrono::milliseconds duration);
    void reportProblem(const QString &message);
    void reportProblem(const event::PortFailed &failure);
    void reportLine(const IdentityProbe &found);
    // With sayWhenPortGone: that the port went, or came back, once each time.
    void notePort(const IdentityProbe &found);

    StationOptions m_options;
    SerialPort &m_port;
    Clock &m_clock;
    SettingsStore &m_store;
    EventSink &m_events;
    std::atomic<bool> m_stop{false};
    bool m_present = false; // a device answers and has been written
    bool m_rowsKept = true;
    qint64 m_lastSequence = 0; // the last device written
    QString m_lastProblem;
    bool m_portGone = false; // said that the port is not there (sayWhenPortGone)
};

} // namespace gsmalarm
