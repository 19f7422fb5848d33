#include "session/stationsession.h"
#include "text/text.h"

#include "pages/pages.h"
#include "record/csvlog.h"
#include "record/stationname.h"
#include "store/settingsstore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <utility>

namespace gsmalarm {

namespace {

// How often the session's thread asks the recorders, while lanes run, what to say of the rows that
// wait for a server (offline, back online).
constexpr std::chrono::milliseconds DeliveryInterval{120};

} // namespace

// The session's thread as the lanes see it: what they post is run there, in the order posted.
class StationSession::Desk
{
public:
    explicit Desk(int lanes) : m_running(lanes) {}

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    // Runs task on the session's thread and waits until it has.
    void call(const std::function<void()> &task)
    {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        post([&] {
            task();
            done.set_value();
        });
        finished.wait();
    }

    void laneEnded()
    {
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_wake.notify_one();
    }

    // On the session's thread: runs what the lanes post until every lane has ended, and idle
    // every interval in between.
    void serve(std::chrono::milliseconds interval, const std::function<void()> &idle)
    {
        QElapsedTimer sinceIdle;
        sinceIdle.start();
        for (;;) {
            std::deque<std::function<void()>> tasks;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, interval, [this] { return !m_tasks.empty() || m_running == 0; });
                tasks.swap(m_tasks);
                if (tasks.empty() && m_running == 0)
                    return;
            }
            for (const std::function<void()> &task : tasks)
                task();
            if (sinceIdle.elapsed() >= interval.count()) {
                idle();
                sinceIdle.restart();
            }
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    int m_running;
};

// A recorder as a lane uses it: each row is kept by the real one on the session's thread (a
// database connection belongs to the thread that opened it, and neither recorder is made for two
// threads), and the lane waits for that before its verdict. Sending is the session's.
class StationSession::LaneRecorder : public DeviceRecorder
{
public:
    LaneRecorder(DeviceRecorder &inner, StationSession &session) : m_inner(inner), m_session(session) {}

    // The session has prepared the real recorder, and the numbers are above its rows.
    qint64 nextSequence() override { return 0; }
    bool keep(const StationRecord &record, QString *error) override
    {
        bool kept = false;
        m_session.m_desk->call([&] {
            kept = m_inner.keep(record, error);
            m_notice = m_inner.takeNotice();
            // A line whose devices are not all kept cannot be traced: every lane stops.
            if (!kept) {
                m_session.m_laneRowLost.store(true);
                m_session.requestStop();
            }
        });
        return kept;
    }
    bool reserve(qint64 number, QString *error) override
    {
        bool reserved = false;
        m_session.m_desk->call([&] {
            reserved = m_inner.reserve(number, error);
            if (!reserved) {
                m_session.m_laneRowLost.store(true);
                m_session.requestStop();
            }
        });
        return reserved;
    }
    QString notKeptMessage(const StationRecord &record, const QString &error) const override
    {
        return m_inner.notKeptMessage(record, error);
    }
    QString takeNotice() override { return std::exchange(m_notice, QString()); }
    QString deliver(bool) override { return {}; }

private:
    DeviceRecorder &m_inner;
    StationSession &m_session;
    QString m_notice;
};

// A lane's events: whether it is in the middle of a device at once (the lanes ask it to know
// when they may stop), the rest on the session's thread.
class StationSession::LaneSink : public EventSink
{
public:
    LaneSink(StationSession &session, QString label) : m_session(session), m_label(std::move(label)) {}

    void report(const ExchangeEvent &event) override
    {
        if (std::holds_alternative<event::DeviceFound>(event)) {
            m_inProgress.store(true);
            ++m_session.m_devicesInProgress;
        } else if (std::holds_alternative<event::DeviceDone>(event)) {
            m_inProgress.store(false);
            --m_session.m_devicesInProgress;
        }
        m_session.m_desk->post([this, event] { m_session.reportFromLane(m_label, event); });
    }
    bool inProgress() const { return m_inProgress.load(); }

private:
    StationSession &m_session;
    QString m_label;
    std::atomic<bool> m_inProgress{false};
};

struct StationSession::Lane
{
    Lane(StationSession &session, StationLane port, const QString &storeFolder)
        : port(std::move(port))
        , store(storeFolder)
        , sink(session, this->port.label)
    {
        // A lane only reads the values.
        store.setReadOnly(true);
    }

    StationLane port;
    SettingsStore store;
    LaneSink sink;
    std::vector<std::unique_ptr<LaneRecorder>> recorders;
    std::unique_ptr<Station> station;
    // A Qt thread: the serial port waits on its line with Qt's notifiers, which need one.
    std::unique_ptr<QThread> thread;
    int written = 0;
};

std::optional<StationSetupProblem> planStation(const StationRequest &request, StationPlan *plan)
{
    *plan = {};
    QString error;
    if (request.pages && !parsePageList(*request.pages, &plan->pages, &error))
        return StationSetupProblem{StationInput::Pages, error + Text::tr("。")};
    if (plan->pages.empty())
        plan->pages = batchPages();
    if (request.count) {
        bool ok = false;
        plan->deviceLimit = request.count->toInt(&ok);
        if (!ok || plan->deviceLimit < 1)
            return StationSetupProblem{StationInput::Count, Text::tr("应为正整数。")};
    }
    if (!parseRecordUrl(request.recordUrl, request.storeFolder, &plan->record, &error))
        return StationSetupProblem{StationInput::Record, error};
    if (request.stationName) {
        if (const QString problem = stationNameProblem(*request.stationName); !problem.isEmpty())
            return StationSetupProblem{StationInput::StationName, problem};
        plan->stationName = *request.stationName;
    } else {
        plan->stationName = defaultStationName();
    }
    plan->logPath = request.logPath;
    plan->portName = request.portName;
    if (request.lanes.size() > 1) {
        // Two lanes on one port would take each other's devices; a port is known by the device a
        // link leads to (/dev/serial/by-id/... and /dev/ttyUSB0 are one adapter).
        const auto device = [](const QString &path) {
            const QString target = QFileInfo(path).canonicalFilePath();
            return target.isEmpty() ? path : target;
        };
        for (std::size_t i = 0; i < request.lanes.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (device(request.lanes.at(i).path) == device(request.lanes.at(j).path))
                    return StationSetupProblem{StationInput::Ports, Text::tr("%1 和 %2 是同一个串口（%3），每一路要用自己的串口。")
                                                                        .arg(request.lanes.at(j).label, request.lanes.at(i).label, request.lanes.at(i).path)};
            }
        }
        plan->lanes = request.lanes;
        plan->portName = request.lanes.front().path;
    }
    return std::nullopt;
}

StationSession::StationSession(StationPlan plan, SerialPort &port, Clock &clock, SettingsStore &store, EventSink &events)
    : StationSession(std::move(plan), std::vector<SerialPort *>{&port}, clock, store, events)
{
}

StationSession::StationSession(StationPlan plan, std::vector<SerialPort *> ports, Clock &clock, SettingsStore &store, EventSink &events)
    : m_plan(std::move(plan))
    , m_ports(std::move(ports))
    , m_clock(clock)
    , m_store(store)
    , m_events(events)
{
}

StationSession::~StationSession()
{
    for (const std::unique_ptr<Lane> &lane : m_lanes) {
        if (lane->thread)
            lane->thread->wait();
    }
}

void StationSession::setStopWhen(std::function<bool(const StationSession &)> stopWhen)
{
    m_stopWhen = std::move(stopWhen);
}

StationSession::StartFailure StationSession::start(QString *error)
{
    // Every row is kept before its verdict is shown: a record that cannot keep rows does not start.
    m_record = std::make_unique<ProductionRecord>(m_plan.record, m_store.folder(), m_plan.stationName);
    if (!m_record->open(error)) {
        *error += Text::tr("生产线没有开始。");
        return StartFailure::Record;
    }
    StationOptions options;
    options.pages = m_plan.pages;
    options.portName = m_plan.portName;
    options.deviceLimit = m_plan.deviceLimit;
    options.recorders.push_back(m_record.get());
    if (!m_plan.logPath.isEmpty()) {
        m_log = std::make_unique<CsvLog>(m_plan.logPath);
        options.recorders.push_back(m_log.get());
    }
    if (m_plan.isGang())
        return startLanes(std::move(options), error) ? StartFailure::None : StartFailure::Station;
    options.stopWhen = [this] { return m_stop.load() || (m_stopWhen && m_stopWhen(*this)); };
    m_station = std::make_unique<Station>(std::move(options), *m_ports.front(), m_clock, m_store, static_cast<EventSink &>(*this));
    if (!m_station->prepare(error))
        return StartFailure::Station;
    return StartFailure::None;
}

bool StationSession::startLanes(StationOptions options, QString *error)
{
    // The recorders are prepared here, once; the numbers go on above every row they hold, from
    // one counter for all lanes.
    const std::vector<DeviceRecorder *> recorders = std::move(options.recorders);
    options.recorders.clear();
    options.numbers = std::make_shared<DeviceNumbers>();
    options.deviceLimit = 0; // the limit is the station's, claimed device by device
    options.sayWhenPortGone = true;
    if (m_plan.deviceLimit > 0) {
        options.claimDevice = [this] { return m_devicesClaimed.fetch_add(1) < m_plan.deviceLimit; };
    }
    m_desk = std::make_unique<Desk>(int(m_plan.lanes.size()));
    for (std::size_t i = 0; i < m_plan.lanes.size() && i < m_ports.size(); ++i) {
        auto lane = std::make_unique<Lane>(*this, m_plan.lanes.at(i), m_store.folder());
        if (!lane->store.prepare()) {
            *error = Text::tr("设置文件夹 %1 不能使用，生产线没有开始。").arg(m_store.folder());
            return false;
        }
        StationOptions laneOptions = options;
        laneOptions.portName = lane->port.path;
        laneOptions.portLabel = lane->port.label;
        for (DeviceRecorder *recorder : recorders) {
            lane->recorders.push_back(std::make_unique<LaneRecorder>(*recorder, *this));
            laneOptions.recorders.push_back(lane->recorders.back().get());
        }
        const LaneSink *sink = &lane->sink;
        // A lane in the middle of a device finishes it when the limit is reached elsewhere.
        laneOptions.stopWhen = [this, sink] {
            return m_stop.load() || (m_stopWhen && m_stopWhen(*this))
                || (m_plan.deviceLimit > 0 && m_devicesClaimed.load() >= m_plan.deviceLimit && !sink->inProgress());
        };
        lane->station = std::make_unique<Station>(std::move(laneOptions), *m_ports.at(i), m_clock, lane->store, lane->sink);
        // Each lane reads the values through its own store object: each must pack.
        if (!lane->station->prepare(error))
            return false;
        m_lanes.push_back(std::move(lane));
    }
    for (DeviceRecorder *recorder : recorders) {
        if (!recorder->prepare(error))
            return false;
        options.numbers->raise(recorder->nextSequence());
    }
    return true;
}

QString StationSession::recordNotice() const
{
    return m_record ? m_record->startNotice() : QString();
}

bool StationSession::recordOffline() const
{
    return m_record && m_record->offline();
}

int StationSession::run()
{
    if (m_stop.load())
        return 0;
    int devices = 0;
    if (m_station)
        devices = m_station->run();
    else if (!m_lanes.empty())
        devices = runLanes();
    else
        return 0;
    // What waits for the record's server gets a few more seconds (a moment when the operator
    // stopped the line); what is still left is said, with the way to send it.
    const bool stopped = m_stop.load() || (m_stopWhen && m_stopWhen(*this));
    for (DeviceRecorder *recorder : {static_cast<DeviceRecorder *>(m_record.get()), m_log.get()}) {
        if (!recorder)
            continue;
        if (const QString delivered = recorder->deliverAtEnd(stopped ? DeliveryAfterStop : DeliveryAtEnd); !delivered.isEmpty())
            m_events.report(event::LineNotice{delivered});
    }
    return devices;
}

int StationSession::runLanes()
{
    for (const std::unique_ptr<Lane> &lane : m_lanes) {
        Lane *running = lane.get();
        running->thread.reset(QThread::create([this, running] {
            running->written = running->station->run();
            m_desk->laneEnded();
        }));
        running->thread->start();
    }
    m_desk->serve(DeliveryInterval, [this] { deliverRows(false); });
    int written = 0;
    for (const std::unique_ptr<Lane> &lane : m_lanes) {
        lane->thread->wait();
        written += lane->written;
    }
    deliverRows(true);
    return written;
}

void StationSession::deliverRows(bool force)
{
    for (DeviceRecorder *recorder : {static_cast<DeviceRecorder *>(m_record.get()), m_log.get()}) {
        if (!recorder)
            continue;
        if (const QString notice = recorder->deliver(force); !notice.isEmpty())
            m_events.report(event::LineNotice{notice});
    }
}

void StationSession::requestStop()
{
    m_stop.store(true);
}

bool StationSession::rowsKept() const
{
    if (m_station)
        return m_station->rowsKept();
    bool kept = !m_lanes.empty() && !m_laneRowLost.load();
    for (const std::unique_ptr<Lane> &lane : m_lanes)
        kept = kept && lane->station->rowsKept();
    return kept;
}

bool StationSession::succeeded() const
{
    return m_tally.failed == 0 && rowsKept();
}

void StationSession::report(const ExchangeEvent &event)
{
    if (std::holds_alternative<event::DeviceFound>(event)) {
        ++m_devicesInProgress;
    } else if (const auto *done = std::get_if<event::DeviceDone>(&event)) {
        m_tally.count(done->record);
        --m_devicesInProgress;
    }
    m_events.report(event);
}

void StationSession::reportFromLane(const QString &label, const ExchangeEvent &event)
{
    if (const auto *done = std::get_if<event::DeviceDone>(&event))
        m_tally.count(done->record);
    m_events.reportOnLane(label, event);
}

} // namespace gsmalarm
