#include "exchange/station.h"
#include "text/text.h"

#include "exchange/messages.h"
#include "frame/commandframe.h"
#include "pages/framedecoder.h"
#include "pages/pages.h"
#include "port/tracingport.h"
#include "store/settingsstore.h"

#include <QCryptographicHash>

#include <algorithm>

namespace gsmalarm {

namespace {

constexpr std::chrono::milliseconds StopCheckInterval{50};

// The port as the station lends it to one device's page writes: opened once for the device and
// closed after its last page. A page's open and close find it open and only drop the input left
// unread, as a close would; a line that is lost is closed for real, and the next page opens it anew.
class DevicePort : public ForwardingPort
{
public:
    explicit DevicePort(SerialPort &inner) : ForwardingPort(inner) {}
    ~DevicePort() override { inner().close(); }

    void setPortName(const QString &name) override
    {
        if (!inner().isOpen())
            inner().setPortName(name);
    }
    bool open(PortOpenError *error, QString *detail) override
    {
        if (inner().isOpen()) {
            dropInput();
            return true;
        }
        return inner().open(error, detail);
    }
    void close() override
    {
        if (inner().isOpen() && !dropInput())
            inner().close();
    }

private:
    // False when the line is gone.
    bool dropInput()
    {
        const int waiting = inner().inBufferCount();
        if (waiting > 0)
            inner().input(waiting);
        return waiting >= 0;
    }
};

} // namespace

struct FramesHash::Private
{
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

FramesHash::FramesHash() : d(std::make_unique<Private>()) {}
FramesHash::~FramesHash() = default;

void FramesHash::add(const CommandFrame &frame)
{
    QByteArray bytes = frame.bytes();
    for (const auto &[first, last] : hiddenSpans(bytes, tracedSecrets()))
        for (int i = first; i <= last && i < bytes.size(); ++i)
            bytes[i] = 0;
    d->hash.addData(bytes);
}

QString FramesHash::hex() const
{
    return QString::fromLatin1(d->hash.result().toHex());
}

bool parsePageList(const QString &text, std::vector<const PageSpec *> *pages, QString *error)
{
    pages->clear();
    for (const QString &rawPart : text.split(QLatin1Char(','))) {
        const QString part = rawPart.trimmed();
        QStringList ids;
        if (const QStringList bounds = part.split(QLatin1Char('-')); bounds.size() == 2) {
            bool firstOk = false;
            bool lastOk = false;
            const int first = bounds.at(0).trimmed().toInt(&firstOk);
            const int last = bounds.at(1).trimmed().toInt(&lastOk);
            if (!firstOk || !lastOk || first > last) {
                *error = Text::tr("页码范围 “%1” 有误").arg(part);
                return false;
            }
            // Both ends must be pages before the range is expanded: 2-2000000000 is refused here.
            for (const int end : {first, last}) {
                if (!pageById(QString::number(end))) {
                    *error = Text::tr("没有可写入的第 “%1” 页（可用：2-9、ring）").arg(end);
                    return false;
                }
            }
            for (int id = first; id <= last; ++id)
                ids << QString::number(id);
        } else {
            ids << part;
        }
        for (const QString &id : ids) {
            const PageSpec *page = pageById(id);
            if (!page) {
                *error = Text::tr("没有可写入的第 “%1” 页（可用：2-9、ring）").arg(id);
                return false;
            }
            if (std::find(pages->begin(), pages->end(), page) != pages->end()) {
                *error = Text::tr("第 %1 页写了两次").arg(id);
                return false;
            }
            pages->push_back(page);
        }
    }
    return true;
}

Station::Station(StationOptions options, SerialPort &port, Clock &clock, SettingsStore &store, EventSink &events)
    : m_options(std::move(options))
    , m_port(port)
    , m_clock(clock)
    , m_store(store)
    , m_events(events)
{
    if (m_options.pages.empty())
        m_options.pages = batchPages();
    if (!m_options.numbers)
        m_options.numbers = std::make_shared<DeviceNumbers>();
    if (m_options.portLabel.isEmpty())
        m_options.portLabel = m_options.portName;
}

void DeviceNumbers::raise(qint64 next)
{
    const std::lock_guard lock(m_mutex);
    m_next = std::max(m_next, next);
}

qint64 DeviceNumbers::take()
{
    const std::lock_guard lock(m_mutex);
    return m_next++;
}

qint64 DeviceNumbers::peek() const
{
    const std::lock_guard lock(m_mutex);
    return m_next;
}

bool Station::prepare(QString *error)
{
    // A value that cannot be packed would fail every device the same way: refuse to start.
    std::optional<SettingsStore::Failure> unreadable;
    for (const PageSpec *page : m_options.pages) {
        std::vector<CommandFrame> frames;
        SettingsStore::Loaded<ValueSet> loaded = loadPageValues(m_store, *page);
        SettingsStore::keepFirst(unreadable, loaded.unreadable);
        if (const PackRefusals refusals = packPageRefusals(*page, loaded.value, &frames); !refusals.empty()) {
            // Each problem names the page and the field; every one of the page is said at once.
            QStringList problems;
            for (const PackError &refusal : refusals)
                problems << refusal.problem();
            *error = problems.join(QLatin1Char('\n'))
                + (refusals.size() == 1 ? Text::tr("生产线没有开始：请先改正这一项。") : Text::tr("生产线没有开始：请先改正这些项。"));
            return false;
        }
    }
    if (unreadable) {
        *error = SettingsStore::readFailureMessage(*unreadable);
        return false;
    }
    // Each recorder can keep rows, and the numbers go on above the highest any of them holds.
    for (DeviceRecorder *recorder : m_options.recorders) {
        if (!recorder->prepare(error))
            return false;
    }
    for (DeviceRecorder *recorder : m_options.recorders)
        m_options.numbers->raise(recorder->nextSequence());
    return true;
}

int Station::run()
{
    bool &present = m_present;
    present = false;
    int misses = 0;
    int written = 0;
    m_events.report(event::WaitingForDevice{m_options.portName});
    while (!stopRequested()) {
        const Clock::TimePoint roundStarted = m_clock.now();
        const IdentityProbe found = probe();
        if (stopRequested())
            break;
        notePort(found);
        if (found.isDevice()) {
            misses = 0;
            if (!present) {
                // A new device: whatever answered before has been away for two requests or more.
                m_lastProblem.clear();
                present = true;
                if (m_options.claimDevice && !m_options.claimDevice()) {
                    m_port.close();
                    break;
                }
                if (!writeDevice(found.imei))
                    break;
                ++written;
                if ((m_options.deviceLimit > 0 && written >= m_options.deviceLimit) || stopRequested())
                    break;
                m_events.report(event::WaitingForRemoval{m_lastSequence});
                continue; // look again at once: the device may be gone already
            }
        } else {
            if (present && ++misses >= m_options.missesUntilGone) {
                present = false;
                misses = 0;
                m_lastProblem.clear();
                m_events.report(event::WaitingForDevice{m_options.portName});
            }
            if (!present) {
                reportLine(found);
                deliverRecord(false);
            }
        }
        sleepUnlessStopped(m_options.probeInterval
                           - std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - roundStarted));
    }
    m_port.close();
    deliverRecord(true);
    return written;
}

ExchangeContext Station::context(SerialPort &port)
{
    return ExchangeContext{port, m_clock, m_events, m_options.portName, [this] { return stopRequested(); }};
}

IdentityProbe Station::probe()
{
    // A device found is written at once on the port the probe opened.
    ExchangeContext looking = context(m_port);
    const IdentityProbe found = probeIdentity(looking, true);
    if (found.isDevice() && (m_present || stopRequested()))
        m_port.close();
    return found;
}

void Station::notePort(const IdentityProbe &found)
{
    if (!m_options.sayWhenPortGone || (found.state == LineState::NoPort) == m_portGone)
        return;
    m_portGone = !m_portGone;
    m_lastProblem.clear();
    const QString &port = m_options.portName;
    reportProblem(m_portGone ? Text::tr("串口 %1 不在（USB 转串口线拔下了？）：这一路等它回来，其他各路照常写入。").arg(port)
                             : Text::tr("串口 %1 又在了。").arg(port));
}

void Station::reportLine(const IdentityProbe &found)
{
    const QString &port = m_options.portName;
    switch (found.state) {
    case LineState::NoPort:
    case LineState::Silent:
        // The normal state between two devices (a device with its own USB line is not there at all).
        return;
    case LineState::PortProblem:
        reportProblem(event::PortFailed{nullptr, port, found.openError, found.openDetail});
        return;
    case LineState::Answered:
        break;
    }
    QString what;
    switch (found.verdict) {
    case IdentityVerdict::Correct:
    case IdentityVerdict::NoAnswer:
    case IdentityVerdict::PortFailure:
        return;
    case IdentityVerdict::OtherNumber:
        reportProblem(Text::tr("%1 上的设备应答的IMEI是 %2，不是 %3：串口或电缆接错了，没有写入。")
                          .arg(port, found.imei, expectedImei()));
        return;
    case IdentityVerdict::Echo:
        what = Text::tr("收到的是发出的查询本身（回声：环回插头或回显的线路）");
        break;
    case IdentityVerdict::OtherReply:
        what = found.received.size() == IdentityReplyLength ? Text::tr("收到的 16 字节不是IMEI应答")
                                                            : Text::tr("收到的不是设备的 16 字节身份应答（可能是别的设备或线路噪声）");
        break;
    }
    reportProblem(Text::tr("%1 上没有设备：%2。请检查串口选择和电缆。").arg(port, what));
}

bool Station::writeDevice(const QString &imei)
{
    // The values for one device are read once, before its first page, every page under one hold
    // of the store's lock: an import commits before or after them, never between two pages, and
    // applies from the next device on.
    QString generation;
    SettingsStore::Loaded<std::vector<PageWrite>> stored;
    {
        const SettingsStore::Session locked(m_store);
        generation = m_store.generation();
        stored = storedPageWrites(m_store, m_options.pages);
    }
    const std::vector<PageWrite> &writes = stored.value;
    if (const std::optional<SettingsStore::Failure> &unreadable = stored.unreadable) {
        // Not the values the line was set up with: write nothing, and stop for the operator.
        reportProblem(SettingsStore::readFailureMessage(*unreadable) + Text::tr("这台设备没有写入，生产线已停止。"));
        requestStop();
        return false;
    }
    StationRecord record;
    record.sequence = m_options.numbers->take();
    record.port = m_options.portLabel;
    record.time = m_clock.wallTime();
    record.imei = imei;
    record.pages = m_options.pages;
    for (DeviceRecorder *recorder : m_options.recorders) {
        QString error;
        if (!recorder->reserve(record.sequence, &error)) {
            reportProblem(Text::tr("%1IMEI 为 %2 的设备没有写入，生产线已停止。").arg(error, imei));
            m_rowsKept = false;
            requestStop();
            return false;
        }
    }
    m_events.report(event::DeviceFound{record.sequence, imei});

    const Clock::TimePoint started = m_clock.now();
    DevicePort port(m_port);
    ExchangeContext writing = context(port);
    const SequenceResult sequence = writePages(writes, SequenceOptions{m_options.pauseAfterPage, nullptr}, writing);

    // The hash is of exactly the frames that went out to this device.
    FramesHash hash;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const WriteResult &result = sequence.pages.at(i).result;
        record.outcomes.push_back(result.outcome);
        if (result.outcome != WriteOutcome::Answered && record.failure.isEmpty())
            // The record keeps the untranslated words, whatever the language of the screen.
            record.failure = QStringLiteral("%1：%2").arg(writes.at(i).page->displayName, outcomeText(result, Wording::Recorded));
        if (result.outcome == WriteOutcome::NotSent || result.outcome == WriteOutcome::PackError)
            continue;
        std::vector<CommandFrame> frames;
        packPage(*writes.at(i).page, writes.at(i).values, &frames);
        for (int frame = 0; frame < result.framesSent && frame < int(frames.size()); ++frame)
            hash.add(frames.at(std::size_t(frame)));
    }
    record.valuesHash = hash.hex();
    record.duration = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - started);
    record.finished = m_clock.wallTime();

    // Kept before the verdict is shown: a station killed after PASS or FAIL loses no row. A line
    // whose devices are not all kept cannot be traced: it stops.
    if (!keepRow(record))
        requestStop();
    m_lastSequence = record.sequence;
    m_events.report(event::DeviceDone{record});
    if (m_store.generation() != generation) {
        reportProblem(Text::tr("写入第 %1 台设备时，设置被另一个程序改动了（例如导入了设置档案）：这台设备用的是开始写入时的设置，"
                                     "下一台设备起使用新的设置。").arg(record.sequence));
    }
    return true;
}

bool DeviceRecorder::prepare(QString *)
{
    return true;
}

QString DeviceRecorder::notKeptMessage(const StationRecord &record, const QString &error) const
{
    return Text::tr("%1第 %2 台设备（IMEI %3）没有记入生产记录，生产线已停止。").arg(error).arg(record.sequence).arg(record.imei);
}

QString DeviceRecorder::takeNotice()
{
    return {};
}

bool Station::keepRow(const StationRecord &record)
{
    bool kept = true;
    for (DeviceRecorder *recorder : m_options.recorders) {
        QString error;
        const bool ok = recorder->keep(record, &error);
        if (const QString notice = recorder->takeNotice(); !notice.isEmpty())
            reportProblem(notice);
        if (!ok) {
            reportProblem(recorder->notKeptMessage(record, error));
            kept = false;
        }
    }
    m_rowsKept = m_rowsKept && kept;
    return kept;
}

void Station::deliverRecord(bool force)
{
    for (DeviceRecorder *recorder : m_options.recorders) {
        if (const QString notice = recorder->deliver(force); !notice.isEmpty())
            reportProblem(notice);
    }
}

void Station::sleepUnlessStopped(std::chrono::milliseconds duration)
{
    while (duration.count() > 0 && !stopRequested()) {
        const std::chrono::milliseconds step = std::min(duration, StopCheckInterval);
        m_clock.sleep(step);
        duration -= step;
    }
}

void Station::reportProblem(const QString &message)
{
    if (message == m_lastProblem)
        return;
    m_lastProblem = message;
    m_events.report(event::LineNotice{message});
}

void Station::reportProblem(const event::PortFailed &failure)
{
    const QString key = QStringLiteral("port:%1:%2:%3").arg(failure.port).arg(int(failure.error)).arg(failure.detail);
    if (key == m_lastProblem)
        return;
    m_lastProblem = key;
    m_events.report(failure);
}

} // namespace gsmalarm
