#include "session/stationsession.h"
#include "text/text.h"

#include "pages/pages.h"
#include "record/csvlog.h"
#include "record/stationname.h"
#include "store/settingsstore.h"

namespace gsmalarm {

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
    return std::nullopt;
}

StationSession::StationSession(StationPlan plan, SerialPort &port, Clock &clock, SettingsStore &store, EventSink &events)
    : m_plan(std::move(plan))
    , m_port(port)
    , m_clock(clock)
    , m_store(store)
    , m_events(events)
{
}

StationSession::~StationSession() = default;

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
    options.stopWhen = [this] { return m_stop.load() || (m_stopWhen && m_stopWhen(*this)); };
    m_station = std::make_unique<Station>(std::move(options), m_port, m_clock, m_store, static_cast<EventSink &>(*this));
    if (!m_station->prepare(error))
        return StartFailure::Station;
    return StartFailure::None;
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
    if (!m_station || m_stop.load())
        return 0;
    const int devices = m_station->run();
    // What waits for the record's server gets a few more seconds; what is still left is said, with
    // the way to send it.
    for (DeviceRecorder *recorder : m_station->options().recorders) {
        if (const QString delivered = recorder->deliverAtEnd(DeliveryAtEnd); !delivered.isEmpty())
            m_events.report(event::LineNotice{delivered});
    }
    return devices;
}

void StationSession::requestStop()
{
    m_stop.store(true);
}

bool StationSession::succeeded() const
{
    return m_station && m_tally.failed == 0 && m_station->rowsKept();
}

void StationSession::report(const ExchangeEvent &event)
{
    if (std::holds_alternative<event::DeviceFound>(event)) {
        m_deviceInProgress = true;
    } else if (const auto *done = std::get_if<event::DeviceDone>(&event)) {
        m_tally.count(done->record);
        m_deviceInProgress = false;
    }
    m_events.report(event);
}

} // namespace gsmalarm
