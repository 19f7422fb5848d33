#pragma once

// One production station below the front ends: the set-up checked one rule per input, the record
// and the log, the station loop, the tallies and the outcome. The window and the command line
// differ only in how they render the session's events and name a refused input.
#include "exchange/station.h"
#include "record/productionrecord.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gsmalarm {

class SettingsStore;

// One lane of a station with several ports.
struct StationLane
{
    QString label; // as the operator named the port ("COM2" or the path): its events and rows say it
    QString path;  // the device path
};

// What a front end was asked for, as the user typed it.
struct StationRequest
{
    std::optional<QString> pages;       // "2-7", "2,3,7", "2-9,ring"; none: the batch's pages
    std::optional<QString> count;       // the devices before the station stops; none: until stopped
    QString logPath;                    // the CSV log; empty for none
    QString recordUrl;                  // empty: the store folder's record
    std::optional<QString> stationName; // none: this machine's name
    QString portName;                   // the device path, chosen by the front end's port rule
    QString storeFolder;
    // Several ports: one lane each, writing a device each at the same time (portName unused).
    std::vector<StationLane> lanes;
};


// The input a request is refused for; each front end names it its own way (an option, a box).
enum class StationInput { Pages, Count, Record, StationName, Ports };

struct StationSetupProblem
{
    StationInput input;
    QString reason; // without the input's name
};

// A request that holds: what a session runs with.
struct StationPlan
{
    std::vector<const PageSpec *> pages; // the batch's pages when none were asked for
    int deviceLimit = 0;                 // 0: until stopped
    QString logPath;
    RecordTarget record;
    QString stationName;
    QString portName;                // the only port, or the first lane's
    std::vector<StationLane> lanes;  // two or more: one lane each; else one port, as portName
    bool isGang() const { return lanes.size() > 1; }
};

// Checks every input of a request, one rule each: nothing when it holds (and plan is filled), else
// the first input that does not.
std::optional<StationSetupProblem> planStation(const StationRequest &request, StationPlan *plan);

// The devices a station has finished, by verdict.
struct StationTally
{
    int passed = 0;
    int failed = 0;

    void count(const StationRecord &record) { ++(record.passed() ? passed : failed); }
    int devices() const { return passed + failed; }
};

// Its recorders: the production record, and the CSV log when there is one.
// Made, started and run on one thread: a database connection belongs to the thread that opened
// it. requestStop() may come from any thread or a signal handler.
//
// With several lanes each runs its own station on its own thread, port and store object (on the
// same folder), and they share the device numbers and the recorders only. The recorders stay on
// the session's thread, which run() keeps serving: a lane hands it a finished device's row and
// waits for it to be kept before its verdict; its events are passed on from that thread too, in
// each lane's order, through reportOnLane. Rows waiting for a server are sent by the record's own
// sending thread, so that no lane waits for a server that is slow to answer; the session's thread
// passes on what it says between requests.
class StationSession : private EventSink
{
public:
    StationSession(StationPlan plan, SerialPort &port, Clock &clock, SettingsStore &store, EventSink &events);
    // ports: one per lane of the plan, in its order (one: as the constructor above).
    StationSession(StationPlan plan, std::vector<SerialPort *> ports, Clock &clock, SettingsStore &store, EventSink &events);
    ~StationSession() override;

    // An outside reason to stop (the window closing, nobody reading the output), asked often.
    void setStopWhen(std::function<bool(const StationSession &)> stopWhen);

    enum class StartFailure { None, Record, Station };
    // Opens the record and prepares the station (the values pack, the log can be written);
    // error says why not, in a sentence that ends with what happens.
    StartFailure start(QString *error);
    // What the record says at the start: where rows go, or that the server is away.
    QString recordNotice() const;
    bool recordOffline() const;

    // Until stopped or the device limit, then a few seconds (DeliveryAtEnd) to send what waits
    // for the record's server; returns the devices written. Stopped (Ctrl-C, the window closed),
    // one try of at most DeliveryAfterStop: what the server has not taken by then stays queued
    // and is counted.
    int run();
    static constexpr std::chrono::seconds DeliveryAtEnd{5};
    static constexpr std::chrono::seconds DeliveryAfterStop{1};
    void requestStop();

    const StationPlan &plan() const { return m_plan; }
    const StationTally &tally() const { return m_tally; }
    // Between a device's DeviceFound and its DeviceDone, on any lane.
    bool deviceInProgress() const { return m_devicesInProgress.load() > 0; }
    // Every device passed, and every row went into the log and the record.
    bool succeeded() const;

private:
    class Desk;
    class LaneRecorder;
    class LaneSink;
    struct Lane;

    void report(const ExchangeEvent &event) override;
    void reportFromLane(const QString &label, const ExchangeEvent &event);
    bool startLanes(StationOptions options, QString *error);
    int runLanes();
    void deliverRows(bool force);
    bool rowsKept() const;

    StationPlan m_plan;
    std::vector<SerialPort *> m_ports;
    Clock &m_clock;
    SettingsStore &m_store;
    EventSink &m_events;
    std::function<bool(const StationSession &)> m_stopWhen;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<ProductionRecord> m_record;
    std::unique_ptr<DeviceRecorder> m_log;
    std::unique_ptr<Station> m_station;
    std::vector<std::unique_ptr<Lane>> m_lanes; // several ports only
    std::unique_ptr<Desk> m_desk;
    std::atomic<bool> m_laneRowLost{false};
    std::atomic<int> m_devicesClaimed{0};
    StationTally m_tally;
    std::atomic<int> m_devicesInProgress{0};
};

} // namespace gsmalarm
