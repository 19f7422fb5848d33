#include "exchange/station.h"
#include "text/text.h"

#include "exchange/messages.h"
#include "frame/commandframe.h"
#include "pages/framedecoder.h"
#include "pages/pages.h"
#include "port/tracingport.h"
#include "store/safefile.h"
#include "store/settingsstore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString logErrorMessage(const QString &path, const QString &reason)
{
    return Text::tr("无法写入记录文件 %1：%2。").arg(path, reason);
}

// The log's first line, and where its rows begin.
struct LogStart
{
    bool header = false;
    qint64 rowsFrom = 0;
    bool readFailed = false;
};

// Reads the first line up to its line break, and no further than it could still be the header
// (the header, with blanks around it).
LogStart readLogStart(QFile &log)
{
    LogStart start;
    const QString header = StationRecord::csvHeader();
    QByteArray line;
    for (;;) {
        const QByteArray chunk = log.read(4096);
        if (chunk.isEmpty() && log.error() != QFileDevice::NoError) {
            start.readFailed = true;
            return start;
        }
        const qsizetype lineBreak = chunk.indexOf('\n');
        line += lineBreak < 0 ? chunk : chunk.left(lineBreak);
        if (lineBreak >= 0 || chunk.isEmpty()) {
            start.header = QString::fromUtf8(line).trimmed() == header;
            start.rowsFrom = line.size() + (lineBreak >= 0 ? 1 : 0);
            return start;
        }
        // A long first line: decided once it holds more than the header (a character cut at the
        // chunk's end is left out of the look).
        const QString text = QString::fromUtf8(line);
        qsizetype first = 0;
        while (first < text.size() && text.at(first).isSpace())
            ++first;
        const QStringView rest = QStringView(text).sliced(first);
        if (rest.size() > header.size() + 4) {
            if (!rest.startsWith(header))
                return start;
            for (const QChar c : rest.sliced(header.size(), rest.size() - header.size() - 4)) {
                if (!c.isSpace())
                    return start;
            }
        }
    }
}

// A row's device number: its first field, when that is a whole number.
std::optional<qint64> rowNumber(QByteArrayView row)
{
    const qsizetype comma = row.indexOf(',');
    bool ok = false;
    const qint64 number = QString::fromUtf8(comma < 0 ? row : row.first(comma)).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The highest device number among the log's last rows, read backwards from its end: at least the
// last 64 KB, and on until a whole row with a number is found before the last line (which a crash
// may have cut short). The station numbers its rows upwards, so that is the highest of the log,
// found without reading what came before.
bool highestRecentNumber(QFile &log, qint64 rowsFrom, std::optional<qint64> *highest)
{
    constexpr qint64 FirstBlock = 64 * 1024;
    const qint64 size = log.size();
    qint64 from = size;
    qint64 block = FirstBlock;
    QByteArray carry; // the start of the earliest line seen, up to its line break
    bool lastLine = true;
    bool wholeRowFound = false;
    while (from > rowsFrom) {
        const qint64 start = std::max(rowsFrom, from - block);
        if (!log.seek(start))
            return false;
        QByteArray data = log.read(from - start);
        if (data.size() != from - start)
            return false;
        data += carry;
        from = start;
        block *= 2; // a single line of many blocks is still read in few steps
        // The lines wholly inside, last first; the first one only where the rows begin.
        qsizetype end = data.size();
        for (qsizetype lineBreak = data.lastIndexOf('\n'); lineBreak >= 0; lineBreak = data.lastIndexOf('\n', lineBreak - 1)) {
            const std::optional<qint64> number = rowNumber(QByteArrayView(data).sliced(lineBreak + 1, end - lineBreak - 1));
            if (number) {
                *highest = highest->has_value() ? std::max(**highest, *number) : *number;
                wholeRowFound = wholeRowFound || !lastLine;
            }
            lastLine = false;
            end = lineBreak;
            if (lineBreak == 0)
                break;
        }
        carry = data.first(end);
        if (from == rowsFrom) {
            if (const std::optional<qint64> number = rowNumber(carry))
                *highest = highest->has_value() ? std::max(**highest, *number) : *number;
            break;
        }
        if (wholeRowFound && size - from >= FirstBlock)
            break;
    }
    return true;
}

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
}

bool Station::prepare(QString *error)
{
    // A value that cannot be packed would fail every device the same way: refuse to start.
    m_store.clearReadFailure();
    for (const PageSpec *page : m_options.pages) {
        std::vector<CommandFrame> frames;
        if (const PackRefusals refusals = packPageRefusals(*page, loadPageValues(m_store, *page), &frames); !refusals.empty()) {
            // Each problem names the page and the field; every one of the page is said at once.
            QStringList problems;
            for (const PackError &refusal : refusals)
                problems << refusal.problem();
            *error = problems.join(QLatin1Char('\n'))
                + (refusals.size() == 1 ? Text::tr("生产线没有开始：请先改正这一项。") : Text::tr("生产线没有开始：请先改正这些项。"));
            return false;
        }
    }
    if (const auto &unreadable = m_store.readFailure()) {
        *error = SettingsStore::readFailureMessage(*unreadable);
        return false;
    }
    // The record numbers the devices; a log with higher numbers only moves them on.
    if (m_options.recorder)
        m_nextSequence = m_options.recorder->nextSequence();
    if (m_options.logPath.isEmpty())
        return true;

    const QString &path = m_options.logPath;
    if (const QString reason = notARegularFileReason(path); !reason.isEmpty()) {
        *error = logErrorMessage(path, reason);
        return false;
    }
    QFile log(path);
    if (log.exists() && log.size() > 0) {
        if (!log.open(QIODevice::ReadOnly)) {
            *error = Text::tr("无法读取记录文件 %1：%2。").arg(path, fileErrorText(log, errno));
            return false;
        }
        const LogStart start = readLogStart(log);
        if (start.readFailed) {
            *error = Text::tr("无法读取记录文件 %1：%2。").arg(path, fileErrorText(log, errno));
            return false;
        }
        if (!start.header) {
            *error = Text::tr("记录文件 %1 不是这一版本的生产记录（第一行应为 “%2”）。请换一个新的记录文件。")
                         .arg(path, StationRecord::csvHeader());
            return false;
        }
        std::optional<qint64> highest;
        if (!highestRecentNumber(log, start.rowsFrom, &highest)) {
            *error = Text::tr("无法读取记录文件 %1：%2。").arg(path, fileErrorText(log, errno));
            return false;
        }
        if (highest && *highest == std::numeric_limits<qint64>::max()) {
            *error = Text::tr("记录文件 %1 中的设备编号已到最大值 %2，无法继续编号。请换一个新的记录文件。").arg(path).arg(*highest);
            return false;
        }
        if (highest && *highest >= m_nextSequence)
            m_nextSequence = *highest + 1;
    }
    // The header of a new log; an existing one is checked for being writable.
    if (!appendToLog({})) {
        *error = m_lastProblem;
        m_lastProblem.clear();
        return false;
    }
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
        QElapsedTimer round;
        round.start();
        const IdentityProbe found = probe();
        if (stopRequested())
            break;
        if (found.isDevice()) {
            misses = 0;
            if (!present) {
                // A new device: whatever answered before has been away for two requests or more.
                m_lastProblem.clear();
                present = true;
                if (!writeDevice(found.imei))
                    break;
                ++written;
                if ((m_options.deviceLimit > 0 && written >= m_options.deviceLimit) || stopRequested())
                    break;
                m_events.report(event::WaitingForRemoval{m_records.back().sequence});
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
        sleepUnlessStopped(m_options.probeInterval - std::chrono::milliseconds(round.elapsed()));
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
    const QString generation = m_store.generation();
    // The values for one device are read once, before its first page: a change to the store
    // meanwhile (an import) applies from the next device on.
    m_store.clearReadFailure();
    const std::vector<PageWrite> writes = storedPageWrites(m_store, m_options.pages);
    if (const auto &unreadable = m_store.readFailure()) {
        // Not the values the line was set up with: write nothing, and stop for the operator.
        reportProblem(SettingsStore::readFailureMessage(*unreadable) + Text::tr("这台设备没有写入，生产线已停止。"));
        requestStop();
        return false;
    }
    StationRecord record;
    record.sequence = m_nextSequence++;
    record.time = QDateTime::currentDateTime();
    record.imei = imei;
    record.pages = m_options.pages;
    m_events.report(event::DeviceFound{record.sequence, imei});

    QElapsedTimer timer;
    timer.start();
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
    record.duration = std::chrono::milliseconds(timer.elapsed());
    record.finished = QDateTime::currentDateTime();

    // In the record before the verdict is shown: a station killed after PASS or FAIL loses no row.
    if (!keepInRecord(record)) {
        m_recordIntact = false;
        requestStop();
    }
    if (!appendToLog(record)) {
        // A line whose devices are not logged cannot be traced: stop it.
        m_logIntact = false;
        requestStop();
    }
    m_records.push_back(record);
    m_events.report(event::DeviceDone{record});
    if (m_store.generation() != generation) {
        reportProblem(Text::tr("写入第 %1 台设备时，设置被另一个程序改动了（例如导入了设置档案）：这台设备用的是开始写入时的设置，"
                                     "下一台设备起使用新的设置。").arg(record.sequence));
    }
    return true;
}

bool Station::appendToLog(const StationRecord &record)
{
    if (m_options.logPath.isEmpty())
        return true;
    const QString &path = m_options.logPath;
    const bool header = record.sequence == 0;
    const auto fail = [&](const QString &reason) {
        const QString message = logErrorMessage(path, reason)
            + (header ? QString() : Text::tr("第 %1 台设备（IMEI %2）没有记入，生产线已停止。").arg(record.sequence).arg(record.imei));
        reportProblem(message);
        return false;
    };
    if (const QString reason = notARegularFileReason(path); !reason.isEmpty())
        return fail(reason);

    // Opened for each row and closed again: a row is on disk before the next device comes.
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::access(name.constData(), F_OK) == 0;
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return fail(systemErrorText(errno));
    struct stat info {};
    ::fstat(fd, &info);
    QByteArray bytes;
    if (info.st_size == 0) {
        bytes = (StationRecord::csvHeader() + QLatin1Char('\n')).toUtf8();
        if (!existed && !header)
            reportProblem(Text::tr("记录文件 %1 已不在，已重新建立（含表头）；之前的记录不在新文件中。").arg(path));
    } else {
        // A log that does not end with a line break (edited by hand, or a row cut short): the
        // new row starts on a line of its own.
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
            bytes = "\n";
    }
    if (!header)
        bytes += (record.csvRow() + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Take a cut row back, so that the log holds whole rows only.
            (void)!::ftruncate(fd, info.st_size);
            ::close(fd);
            return fail(systemErrorText(error));
        }
        done += n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        return fail(systemErrorText(error));
    }
    ::close(fd);
    return true;
}

bool Station::keepInRecord(const StationRecord &record)
{
    if (!m_options.recorder)
        return true;
    QString error;
    if (m_options.recorder->keep(record, &error))
        return true;
    reportProblem(Text::tr("%1第 %2 台设备（IMEI %3）没有记入生产记录，生产线已停止。").arg(error).arg(record.sequence).arg(record.imei));
    return false;
}

void Station::deliverRecord(bool force)
{
    if (!m_options.recorder)
        return;
    if (const QString notice = m_options.recorder->deliver(force); !notice.isEmpty())
        reportProblem(notice);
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
