#pragma once

#include "link/serialport.h"
#include "link/writetransaction.h"
#include "pages/page.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace gsmalarm {

class SettingsStore;

// The production-line station: one device after another on the same cable. It asks for the
// identity every second until a device answers, writes the chosen pages with the stored values,
// logs one CSV row for the device, waits until the device stops answering (or another one
// answers) and starts again. The command line prints what it reports; the window shows it large.

// How one page went for one device.
enum class StationPageOutcome {
    Answered,   // every frame of the page answered
    Unanswered, // a frame went unanswered
    PortError,  // the port could not be opened or vanished during the write
    NotSent,    // the station was stopped before this page
};

// The log's word for an outcome: ok, no-reply, port-error, not-sent.
QString stationOutcomeToken(StationPageOutcome outcome);

struct StationRecord
{
    QDateTime time;          // when the device was found
    QString imei;            // as page 1 shows it; empty when the reply was too short to carry one
    std::vector<const PageSpec *> pages;
    std::vector<StationPageOutcome> outcomes; // one per page
    QString valuesHash;      // SHA-256 of every frame the values make, in sending order, hex
    bool alreadyLogged = false; // the IMEI was in the log before this device
    std::chrono::milliseconds duration{0}; // from the identity reply to the last page's end

    bool passed() const;
    // time,imei,result,pages,page_results,values_sha256
    QString csvRow() const;
    static QString csvHeader();
};

// "2-7", "2,4,ring": the page ids of a list, runs of consecutive pages joined.
QString pageListText(const std::vector<const PageSpec *> &pages);
// Parses "2-7", "2,3,7", "2-9,ring"; nothing for an unknown page or an empty list.
bool parsePageList(const QString &text, std::vector<const PageSpec *> *pages, QString *error);

// What the station says while it runs. Called on the thread that runs the station.
class StationFeedback
{
public:
    virtual ~StationFeedback() = default;
    virtual void waitingForDevice() = 0;
    virtual void deviceFound(const QString &imei, bool alreadyLogged, const QDateTime &loggedAt) = 0;
    virtual void pageWritten(const PageSpec &page, const WriteResult &result) = 0;
    virtual void deviceFinished(const StationRecord &record) = 0;
    virtual void waitingForRemoval(const QString &imei) = 0;
    // Something the operator must fix (the port cannot be used, the log cannot be written);
    // reported once until it changes.
    virtual void problem(const QString &message) = 0;
};

struct StationOptions
{
    std::vector<const PageSpec *> pages; // the batch's pages 2 to 7 when empty
    QString portName;                    // the device path, already resolved
    QString logPath;                     // the CSV log; empty for none
    std::chrono::milliseconds probeInterval{1000};
    std::chrono::milliseconds pauseAfterPage{50}; // as the batch pauses
    int deviceLimit = 0;                 // stop after this many devices; 0: until stopped
    std::function<bool()> stopWhen;      // an outside reason to stop (the window closing), asked often
};

class Station
{
public:
    Station(StationOptions options, SerialPort &port, Clock &clock, SettingsStore &store, StationFeedback &feedback);

    // Before run: every chosen page must pack with the stored values, and the log must be
    // writable (its header is written to a new log; the IMEIs of an existing one are read).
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

private:
    struct Probe
    {
        bool answered = false;
        QString imei;
    };

    Probe probe();
    void writeDevice(const QString &imei);
    bool appendToLog(const StationRecord &record);
    void sleepUnlessStopped(std::chrono::milliseconds duration);
    void reportProblem(const QString &message);

    StationOptions m_options;
    SerialPort &m_port;
    Clock &m_clock;
    SettingsStore &m_store;
    StationFeedback &m_feedback;
    std::atomic<bool> m_stop{false};
    QHash<QString, QDateTime> m_logged; // IMEI -> first time in the log
    std::vector<StationRecord> m_records;
    QString m_lastProblem;
};

} // namespace gsmalarm
