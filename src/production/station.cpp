/*
 * Runs a production station: it watches one serial port and writes the stored pages to each device
 * that appears there. prepare checks the settings and reads the log; run then loops, with probe
 * telling whether a device is on the line and writeDevice sending the pages and recording the
 * outcome. The same port object serves both, one after the other. m_logged remembers when an IMEI
 * was first recorded, from the log file and from this run. Stop requests are looked at between
 * steps and during waits.
 */
#include "production/station.h"

#include "frame/commandframe.h"
#include "link/identityquery.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace gsmalarm {

namespace {

// The station's own look for a device: the identity request of page 1 with its poll and its
// settle time, without the progress window's steps, which only a window can show.
constexpr std::chrono::milliseconds ProbePollInterval{10};
// With the interval above, a look waits about one second (100 * 10 ms) for the first byte.
constexpr int ProbePollLimit = 100;
// The first byte can be seen before the rest has come in; this pause lets the reply complete.
constexpr std::chrono::milliseconds ReplySettle{100};
// Waits are cut into pieces of this length, so a stop is noticed within about 50 ms of waiting.
constexpr std::chrono::milliseconds StopCheckInterval{50};

// Says nothing: the station reports the outcome of a page itself.
class QuietWriteFeedback : public WriteFeedback
{
public:
    void setWriteButtonEnabled(bool) override {}
    void clearIdentity() override {}
    void showProgress(bool) override {}
    void showFailure(const QString &, const QString &) override {}
    void showError(const QString &, const QString &) override {}
};

// Quotes a field only when a comma, quote or line break in it would upset the row, and doubles the
// quotes inside. The page list 2-9,ring becomes "2-9,ring".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The time with its offset from UTC, so that logs of stations in other zones still sort.
QString isoTime(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

// Tells numbered pages, which can form a range, from named ones such as ring.
bool isNumber(const QString &id)
{
    bool ok = false;
    id.toInt(&ok);
    return ok;
}

} // namespace

QString stationOutcomeToken(StationPageOutcome outcome)
{
    switch (outcome) {
    case StationPageOutcome::Answered:
        return QStringLiteral("ok");
    case StationPageOutcome::Unanswered:
        return QStringLiteral("no-reply");
    case StationPageOutcome::PortError:
        return QStringLiteral("port-error");
    case StationPageOutcome::NotSent:
        return QStringLiteral("not-sent");
    }
    return {};
}

// Without the check for empty, all_of would be true for a record with no outcomes and call it
// passed.
bool StationRecord::passed() const
{
    return !outcomes.empty()
        && std::all_of(outcomes.begin(), outcomes.end(), [](StationPageOutcome o) { return o == StationPageOutcome::Answered; });
}

// The columns must stay in step with csvRow. prepare also relies on the time being first and the
// IMEI second when it reads a log back.
QString StationRecord::csvHeader()
{
    return QStringLiteral("time,imei,result,pages,page_results,values_sha256");
}

QString StationRecord::csvRow() const
{
    QStringList results;
    // Gives pairs such as 2:ok 3:no-reply. They are joined with spaces, so the column needs no
    // quoting.
    for (std::size_t i = 0; i < pages.size() && i < outcomes.size(); ++i)
        results << pages.at(i)->id + QLatin1Char(':') + stationOutcomeToken(outcomes.at(i));
    return QStringList{isoTime(time), imei, passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                       csvField(pageListText(pages)), results.join(QLatin1Char(' ')), valuesHash}
        .join(QLatin1Char(','));
}

// Shortens runs of three or more consecutive numbers: 2, 3, 4, ring gives 2-4,ring, while 2, 3
// stays 2,3. The result can be read back by parsePageList.
QString pageListText(const std::vector<const PageSpec *> &pages)
{
    QStringList parts;
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t end = i;
        if (isNumber(pages.at(i)->id)) {
            // Extends the run while the next page is numbered and exactly one higher; a named page
            // or a gap ends it.
            while (end + 1 < pages.size() && isNumber(pages.at(end + 1)->id)
                   && pages.at(end + 1)->id.toInt() == pages.at(end)->id.toInt() + 1)
                ++end;
        }
        // end - i is the run's length less one: 2 or more makes a range, 1 writes the two ids
        // separately, 0 writes one.
        parts << (end - i >= 2 ? QStringLiteral("%1-%2").arg(pages.at(i)->id, pages.at(end)->id) : pages.at(i)->id);
        if (end - i == 1)
            parts << pages.at(end)->id;
        i = end + 1;
    }
    return parts.join(QLatin1Char(','));
}

// Keeps the order in which the pages are typed: "ring, 2-4" gives ring, 2, 3, 4. On an error pages
// holds what was read up to that point, so use it only when the result is true.
bool parsePageList(const QString &text, std::vector<const PageSpec *> *pages, QString *error)
{
    pages->clear();
    for (const QString &rawPart : text.split(QLatin1Char(','))) {
        const QString part = rawPart.trimmed();
        QStringList ids;
        // Exactly one hyphen makes a range. Both ends must be numbers in rising order, so "5-3"
        // and "-5" are refused.
        if (const QStringList bounds = part.split(QLatin1Char('-')); bounds.size() == 2) {
            bool firstOk = false;
            bool lastOk = false;
            const int first = bounds.at(0).trimmed().toInt(&firstOk);
            const int last = bounds.at(1).trimmed().toInt(&lastOk);
            if (!firstOk || !lastOk || first > last) {
                *error = QStringLiteral("页码范围 “%1” 有误").arg(part);
                return false;
            }
            for (int id = first; id <= last; ++id)
                ids << QString::number(id);
        } else {
            ids << part;
        }
        for (const QString &id : ids) {
            const PageSpec *page = pageById(id);
            if (!page) {
                *error = QStringLiteral("没有可写入的第 “%1” 页（可用：2-9、ring）").arg(id);
                return false;
            }
            // Ranges are expanded before this check, so "2-4,3" is refused at the second 3.
            if (std::find(pages->begin(), pages->end(), page) != pages->end()) {
                *error = QStringLiteral("第 %1 页写了两次").arg(id);
                return false;
            }
            pages->push_back(page);
        }
    }
    return true;
}

// Port, clock, store and feedback are kept by reference and must outlive the station. An empty
// page list means the batch pages.
Station::Station(StationOptions options, SerialPort &port, Clock &clock, SettingsStore &store, StationFeedback &feedback)
    : m_options(std::move(options))
    , m_port(port)
    , m_clock(clock)
    , m_store(store)
    , m_feedback(feedback)
{
    if (m_options.pages.empty())
        m_options.pages = batchPages();
}

// Call this before run: it also fills m_logged, without which devices from earlier runs would not
// be recognised.
bool Station::prepare(QString *error)
{
    // A value that cannot be packed would fail every device the same way: refuse to start.
    for (const PageSpec *page : m_options.pages) {
        std::vector<CommandFrame> frames;
        // A PackResult that tests true is a problem. The frames are only a trial here; writeDevice
        // packs again.
        if (const PackResult problem = packPage(*page, loadPageValues(m_store, *page), &frames)) {
            *error = QStringLiteral("第%1页（%2）的设置不能发送：%3").arg(page->id, page->title.trimmed(), problem->message());
            return false;
        }
    }
    if (m_options.logPath.isEmpty())
        return true;

    QFile log(m_options.logPath);
    if (log.exists() && log.size() > 0) {
        if (!log.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取记录文件 %1：%2").arg(m_options.logPath, log.errorString());
            return false;
        }
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // A plain split is enough although later fields may be quoted, because the time and
            // the IMEI come before them.
            const QStringList fields = line.trimmed().split(QLatin1Char(','));
            if (fields.size() < 2 || fields.at(1).isEmpty() || line.startsWith(QLatin1String("time,")))
                continue;
            // A device written several times keeps the time of its first row.
            if (!m_logged.contains(fields.at(1)))
                m_logged.insert(fields.at(1), QDateTime::fromString(fields.at(0), Qt::ISODate));
        }
        log.close();
        // Nothing is written here; opening for append shows before the first device that the log
        // can be extended.
        if (!log.open(QIODevice::Append)) {
            *error = QStringLiteral("无法写入记录文件 %1：%2").arg(m_options.logPath, log.errorString());
            return false;
        }
        return true;
    }
    // A new or empty log gets its header now.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)
        || log.write((StationRecord::csvHeader() + QLatin1Char('\n')).toUtf8()) < 0 || !log.flush()) {
        *error = QStringLiteral("无法写入记录文件 %1：%2").arg(m_options.logPath, log.errorString());
        return false;
    }
    return true;
}

// Returns how many devices were handled, whether they passed or not. A device is written once per
// stay: it must go silent for one look, or another IMEI must answer, before the next write. The
// same device taken off and put back is written again.
int Station::run()
{
    bool present = false;
    QString presentImei;
    int written = 0;
    m_feedback.waitingForDevice();
    while (!stopRequested()) {
        QElapsedTimer round;
        round.start();
        const Probe found = probe();
        // A stop can cut the wait for a reply short, so the result of that look is not used.
        if (stopRequested())
            break;
        if (found.answered && (!present || found.imei != presentImei)) {
            // A new device, or another one put on the line within one look of the last.
            writeDevice(found.imei);
            ++written;
            present = true;
            presentImei = found.imei;
            // A limit of 0 means no limit.
            if ((m_options.deviceLimit > 0 && written >= m_options.deviceLimit) || stopRequested())
                break;
            m_feedback.waitingForRemoval(found.imei);
            // The time spent writing must not count as part of the interval, or the next look
            // would follow at once.
            round.restart();
        } else if (!found.answered && present) {
            present = false;
            m_feedback.waitingForDevice();
            continue; // the next one may be on the line already
        }
        // The time the look took is subtracted: of a 500 ms interval with a look of 120 ms, 380 ms
        // are left. A negative rest means no wait.
        sleepUnlessStopped(m_options.probeInterval - std::chrono::milliseconds(round.elapsed()));
    }
    m_port.close();
    return written;
}

// Opens the port, sends the identity query and waits for an answer. A port that does not open, a
// failed send and silence are all reported as unanswered, which run takes as no device present.
Station::Probe Station::probe()
{
    Probe result;
    m_port.setPortName(m_options.portName);
    PortOpenError error = PortOpenError::None;
    QString detail;
    if (!m_port.open(&error, &detail)) {
        // A missing port is a device (with its own USB serial line) or an adapter not plugged in:
        // the normal state between two devices. Anything else needs the operator.
        if (error != PortOpenError::NotFound)
            reportProblem(portOpenErrorMessage(error, m_options.portName, detail));
        return result;
    }
    // The port opened, so an earlier problem is over; should it come back, it is reported again.
    m_lastProblem.clear();
    if (m_port.output(identityQueryFrame().bytes())) {
        int count = m_port.inBufferCount();
        for (int attempts = 0; count == 0 && attempts < ProbePollLimit && !stopRequested(); ++attempts) {
            m_clock.sleep(ProbePollInterval);
            count = m_port.inBufferCount();
        }
        if (count > 0) {
            m_clock.sleep(ReplySettle);
            // Counted again after the pause, because the first count may cover only the start of
            // the reply.
            const int waiting = m_port.inBufferCount();
            if (waiting > 0) {
                result.answered = true;
                result.imei = identityDigits(m_port.input(waiting));
            }
        }
    }
    m_port.close();
    return result;
}

// Sends the pages in order and goes on after a page that fails. The record is logged, kept and
// reported even when a page failed or a stop came in between.
void Station::writeDevice(const QString &imei)
{
    StationRecord record;
    record.time = QDateTime::currentDateTime();
    record.imei = imei;
    record.pages = m_options.pages;
    const auto logged = m_logged.constFind(imei);
    // Must be looked up before this device is added to m_logged below. A device without a readable
    // IMEI is not treated as logged.
    record.alreadyLogged = !imei.isEmpty() && logged != m_logged.constEnd();
    m_feedback.deviceFound(imei, record.alreadyLogged, record.alreadyLogged ? logged.value() : QDateTime());

    QElapsedTimer timer;
    timer.start();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QuietWriteFeedback quiet;
    // Each pass adds exactly one outcome, also after a stop, so outcomes and pages stay parallel
    // as csvRow needs.
    for (const PageSpec *page : m_options.pages) {
        if (stopRequested()) {
            record.outcomes.push_back(StationPageOutcome::NotSent);
            continue;
        }
        const ValueSet values = loadPageValues(m_store, *page);
        std::vector<CommandFrame> frames;
        // Hashes the bytes of the frames page by page. Two devices given the same pages and values
        // get the same hash; pages skipped after a stop are not in it.
        if (!packPage(*page, values, &frames)) {
            for (const CommandFrame &frame : frames)
                hash.addData(frame.bytes());
        }
        const WriteResult result = runWriteTransaction(*page, values, m_options.portName, m_port, m_clock, quiet, m_store);
        switch (result.outcome) {
        case WriteOutcome::Answered:
            record.outcomes.push_back(StationPageOutcome::Answered);
            break;
        case WriteOutcome::Unanswered:
            record.outcomes.push_back(StationPageOutcome::Unanswered);
            break;
        case WriteOutcome::PortError:
            record.outcomes.push_back(StationPageOutcome::PortError);
            break;
        case WriteOutcome::PackError: // the stored values were changed while the station ran
            record.outcomes.push_back(StationPageOutcome::NotSent);
            break;
        }
        m_feedback.pageWritten(*page, result);
        sleepUnlessStopped(m_options.pauseAfterPage);
    }
    record.valuesHash = QString::fromLatin1(hash.result().toHex());
    record.duration = std::chrono::milliseconds(timer.elapsed());

    if (!appendToLog(record))
        reportProblem(QStringLiteral("无法写入记录文件 %1：这台设备（IMEI %2）没有记入。").arg(m_options.logPath, imei));
    // Keeps the first time, as prepare does, and lets the same device be recognised later in this
    // run.
    if (!imei.isEmpty() && !m_logged.contains(imei))
        m_logged.insert(imei, record.time);
    m_records.push_back(record);
    m_feedback.deviceFinished(record);
}

// True when no log is wanted, so that writeDevice reports only real failures.
bool Station::appendToLog(const StationRecord &record)
{
    if (m_options.logPath.isEmpty())
        return true;
    // Opened for each row and closed again: a row is on disk before the next device comes.
    QFile log(m_options.logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray row = (record.csvRow() + QLatin1Char('\n')).toUtf8();
    // A row written in part counts as a failure, and so does one that cannot be flushed from the
    // buffer.
    return log.write(row) == row.size() && log.flush();
}

// Waits in pieces and checks for a stop before each: 120 ms becomes 50, 50 and 20. Zero or
// negative durations return at once.
void Station::sleepUnlessStopped(std::chrono::milliseconds duration)
{
    while (duration.count() > 0 && !stopRequested()) {
        const std::chrono::milliseconds step = std::min(duration, StopCheckInterval);
        m_clock.sleep(step);
        duration -= step;
    }
}

// Looks repeat all the time, so a lasting fault would give the same message at each one. It is
// passed on once, until the text changes or probe opens the port again.
void Station::reportProblem(const QString &message)
{
    if (message == m_lastProblem)
        return;
    m_lastProblem = message;
    m_feedback.problem(message);
}

} // namespace gsmalarm
