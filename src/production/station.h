#pragma once

#include "link/identityquery.h"
#include "link/serialport.h"
#include "link/writetransaction.h"
#include "pages/page.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace gsmalarm {

class SettingsStore;

// The production-line station: one device after another on the same cable. Every correctly
// connected device answers the identity request with the same IMEI, so devices are told apart by
// presence: a device is there while it answers, it is done once it has missed two requests in a
// row, and the next one to answer is a new device. Each device is written with the chosen pages
// (packed once from the stored values) and gets one CSV row, numbered on from the log's last row.

struct StationRecord
{
    int sequence = 0;        // the device's number in the log (continued across runs)
    QDateTime time;          // when the device was found
    QString imei;            // the identity it answered with
    std::vector<const PageSpec *> pages;
    std::vector<WriteOutcome> outcomes; // one per page
    QString valuesHash;      // SHA-256 of the frames packed for the device, passphrase masked, hex
    std::chrono::milliseconds duration{0}; // from the identity reply to the last page's end

    bool passed() const;
    // device,time,imei,result,pages,page_results,values_sha256
    QString csvRow() const;
    static QString csvHeader();
};

// "2-7", "2,4,ring": the page ids of a list, runs of consecutive pages joined.
QString pageListText(const std::vector<const PageSpec *> &pages);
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

// What the station says while it runs. Called on the thread that runs the station.
class StationFeedback
{
public:
    virtual ~StationFeedback() = default;
    // No device on the line (at the start, and as soon as the last one has been taken off).
    virtual void waitingForDevice() = 0;
    virtual void deviceFound(int sequence, const QString &imei) = 0;
    virtual void pageWritten(const PageSpec &page, const WriteResult &result) = 0;
    virtual void deviceFinished(const StationRecord &record) = 0;
    virtual void waitingForRemoval(int sequence) = 0;
    // What is on the line when it is not a device (an echo, noise, a wrong identity), or a problem
    // the operator must fix (the port cannot be used, the log cannot be written); each reported
    // once until something else happens.
    virtual void problem(const QString &message) = 0;
};

struct StationOptions
{
    std::vector<const PageSpec *> pages; // the batch's pages 2 to 7 when empty
    QString portName;                    // the device path, already resolved
    QString logPath;                     // the CSV log; empty for none
    // From the start of one identity request to the start of the next while looking.
    std::chrono::milliseconds probeInterval{120};
    int missesUntilGone = 2;             // unanswered requests in a row that end a device
    std::chrono::milliseconds pauseAfterPage{50}; // as the batch pauses
    int deviceLimit = 0;                 // stop after this many devices; 0: until stopped
    std::function<bool()> stopWhen;      // an outside reason to stop (the window closing), asked often
};

class Station
{
public:
    Station(StationOptions options, SerialPort &port, Clock &clock, SettingsStore &store, StationFeedback &feedback);

    // Before run: every chosen page must pack with the stored values, and the log must be a
    // writable regular file (its header is written to a new log; an existing one gives the number
    // of the next device).
    bool prepare(QString *error);

    // Runs until requestStop() or the device limit; returns the devices written. The port is
    // closed whenever run is not inside an exchange, and always when it returns.
    int run();

    // From any thread or a signal handler: ends run after the exchange in progress; a device
    // being written keeps the pages done and logs the rest as not sent.
    void requestStop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load() || (m_options.stopWhen && m_options.stopWhen()); }

    const std::vector<StationRecord> &records() const { return m_records; }
    const StationOptions &options() const { return m_options; }
    // False when a row could not be written to the log.
    bool logIntact() const { return m_logIntact; }

private:
    IdentityProbe probe();
    void writeDevice(const QString &imei);
    bool appendToLog(const StationRecord &record);
    void sleepUnlessStopped(std::chrono::milliseconds duration);
    void reportProblem(const QString &message);
    void reportLine(const IdentityProbe &found);

    StationOptions m_options;
    SerialPort &m_port;
    Clock &m_clock;
    SettingsStore &m_store;
    StationFeedback &m_feedback;
    std::atomic<bool> m_stop{false};
    int m_nextSequence = 1;
    bool m_present = false; // a device answers and has been written
    bool m_logIntact = true;
    std::vector<StationRecord> m_records;
    QString m_lastProblem;
};

} // namespace gsmalarm
