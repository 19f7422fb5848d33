/*
 * Passes serial traffic on to another port and writes it to a text log. TracingPort turns opens,
 * frames, replies and closes into records with hex rows, and TraceLog stamps them and appends them
 * under its mutex. An exchange that may repeat the previous unanswered one is held back: close()
 * either drops it and updates a counter line in place, or endRun() writes it out with its old
 * stamps. Before appending a record, the log checks that its path still names the open file and
 * reopens it when not. Waits pass through unrecorded, and a closed log drops records silently.
 */
#include "tracingport.h"
#include "text/text.h"


#include "store/safefile.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cerrno>
#include <utility>
#include <sys/stat.h>

namespace gsmalarm {

namespace {

constexpr int BytesPerRow = 16;

QString openErrorName(PortOpenError error)
{
    switch (error) {
    case PortOpenError::None:
        return QStringLiteral("未知原因");
    case PortOpenError::NotFound:
        return QStringLiteral("串口不存在");
    case PortOpenError::Busy:
        return QStringLiteral("串口被占用");
    case PortOpenError::PermissionDenied:
        return QStringLiteral("没有权限");
    case PortOpenError::NotASerialPort:
        return QStringLiteral("不是串口");
    case PortOpenError::Other:
        return QStringLiteral("其他错误");
    }
    return {};
}

QByteArray headingLine(const QString &heading)
{
    return QStringLiteral("==== %1  %2  （gsmalarm %3）\n")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), heading, QStringLiteral(GSMALARM_VERSION))
        .toUtf8();
}

} // namespace

TraceLog::~TraceLog()
{
    close();
}

// stat() follows symbolic links, so a link is judged by its target. A path that stat() cannot
// examine gives no reason here and is left for the open itself to create or to fail on.
QString notARegularFileReason(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return Text::tr("这是一个文件夹");
    if (!S_ISREG(info.st_mode))
        return Text::tr("这不是普通文件（管道或设备）");
    return {};
}

// Also starts afresh after an earlier trace, whose failure and loss messages are cleared. The
// private helpers expect the mutex held and must not call the public methods, which would lock
// this non-recursive mutex a second time.
bool TraceLog::open(const QString &path, const QString &heading, QString *error)
{
    QMutexLocker locker(&m_mutex);
    m_file.close();
    m_failure.clear();
    m_lost.clear();
    m_path = path;
    m_heading = heading;
    if (!openFile(error))
        return false;
    m_started.start();
    if (writeWhole(headingLine(m_heading)))
        return true;
    *error = m_failure;
    return false;
}

bool TraceLog::openFile(QString *error)
{
    if (const QString reason = notARegularFileReason(m_path); !reason.isEmpty()) {
        *error = Text::tr("无法写入通信记录文件 %1：%2。").arg(m_path, reason);
        return false;
    }
    m_file.setFileName(m_path);
    // Cleared so that fileErrorText() is not handed a leftover error from an earlier call.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = Text::tr("无法写入通信记录文件 %1：%2。").arg(m_path, fileErrorText(m_file, errno));
        return false;
    }
    // The new number makes places in the previous file stale, which rewrite() checks.
    ++m_fileNumber;
    return true;
}

bool TraceLog::writeWhole(const QByteArray &bytes)
{
    // The point to cut back to: with 1000 bytes in the file and 30 of a 50-byte record written, a
    // failure returns it to 1000.
    const qint64 before = m_file.size();
    errno = 0;
    if (m_file.write(bytes) == bytes.size())
        return true;
    // Saved first, because resize() and close() may change errno.
    const int error = errno;
    // No record cut in the middle of a character: the trace ends after its last whole one.
    m_file.resize(before);
    m_failure = Text::tr("无法写入通信记录文件 %1：%2。记录到此为止。").arg(m_file.fileName(), fileErrorText(m_file, error));
    // Closing is what stops the trace: later records find the file closed and return.
    m_file.close();
    return false;
}

// Compares the open file with what its path names now, by device and inode together, since an
// inode number is unique only within its device. A closed file, or one that fstat() fails on,
// counts as Same.
TraceLog::PathState TraceLog::pathState() const
{
#ifdef Q_OS_UNIX
    struct stat written {};
    struct stat named {};
    if (!m_file.isOpen() || ::fstat(m_file.handle(), &written) != 0)
        return PathState::Same;
    if (::stat(QFile::encodeName(m_path).constData(), &named) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino)
        return PathState::Same;
    // No name left for the file written: its records went with it. A file moved away still has one.
    return written.st_nlink == 0 ? PathState::Deleted : PathState::Moved;
#else
    // An open file cannot be deleted or moved there.
    return PathState::Same;
#endif
}

// True means the file can take a record, either unchanged or reopened under a new heading. On
// false the file is closed and m_failure says why.
bool TraceLog::followPath()
{
    const PathState state = pathState();
    if (state == PathState::Same)
        return true;
    m_file.close();
    // Only the first deletion is kept for failure(). A moved file still holds its records, so
    // nothing is noted as lost.
    if (state == PathState::Deleted && m_lost.isEmpty())
        m_lost = Text::tr("通信记录文件 %1 在记录过程中被删除，删除前的记录已丢失；之后的记录写在重新建立的同名文件中。").arg(m_path);
    QString error;
    if (!openFile(&error)) {
        m_failure = error + Text::tr("记录到此为止。");
        return false;
    }
    // Whoever reads the new file learns what came before it.
    const QString notice = state == PathState::Deleted
        ? QStringLiteral("通信记录文件在记录过程中被删除，已重新建立；之前的记录已随原文件丢失")
        : QStringLiteral("通信记录文件在记录过程中被移走或替换，以下接着记录");
    return writeWhole(headingLine(m_heading) + (stamp() + QStringLiteral("  ") + notice + QLatin1Char('\n')).toUtf8());
}

// The seconds count from open() and run on across a reopened file. 12045 ms gives +12.045, the
// zero padding keeping 45 from reading as .45.
QString TraceLog::stamp() const
{
    const qint64 elapsed = m_started.elapsed();
    return QStringLiteral("%1  +%2.%3")
        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")))
        .arg(elapsed / 1000)
        .arg(elapsed % 1000, 3, 10, QLatin1Char('0'));
}

// A deletion that no record has run into shows only while the file is open, because pathState()
// answers Same once it is closed. Ask before close() to catch it.
QString TraceLog::failure() const
{
    QMutexLocker locker(&m_mutex);
    QStringList problems;
    if (!m_lost.isEmpty())
        problems << m_lost;
    else if (pathState() == PathState::Deleted) // after the last record: nothing came to notice it
        problems << Text::tr("通信记录文件 %1 在记录过程中被删除，其中的记录已丢失。").arg(m_path);
    if (!m_failure.isEmpty())
        problems << m_failure;
    return problems.join(QLatin1Char('\n'));
}

bool TraceLog::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return m_file.isOpen();
}

void TraceLog::close()
{
    QMutexLocker locker(&m_mutex);
    m_file.close();
}

void TraceLog::record(const QString &event, const QStringList &details)
{
    QMutexLocker locker(&m_mutex);
    write(stamp(), event, details);
}

// Leaves the file alone and only takes the time. countRepeat() uses it with an empty event just
// for the stamp.
TraceLog::Entry TraceLog::entry(const QString &event, const QStringList &details) const
{
    QMutexLocker locker(&m_mutex);
    return Entry{stamp(), event, details};
}

void TraceLog::record(const Entry &entry)
{
    QMutexLocker locker(&m_mutex);
    write(entry.stamp, entry.event, entry.details);
}

// Expects the mutex held. The whole record goes out in one write, so a failure takes back the
// event line together with its details.
void TraceLog::write(const QString &stamp, const QString &event, const QStringList &details)
{
    if (!m_file.isOpen() || !followPath())
        return;
    QString text = stamp + QStringLiteral("  ") + event + QLatin1Char('\n');
    for (const QString &detail : details)
        text += QStringLiteral("    ") + detail + QLatin1Char('\n');
    writeWhole(text.toUtf8());
}

namespace {

// A record's one line, its stamp first, padded with blanks to length bytes; empty when too long.
QByteArray paddedLine(const QString &stamp, const QString &event, qint64 length)
{
    QByteArray line = (stamp + QStringLiteral("  ") + event).toUtf8();
    // The extra byte is the newline, which has to fit into length as well.
    if (line.size() + 1 > length)
        return {};
    line += QByteArray(length - line.size() - 1, ' ');
    line += '\n';
    return line;
}

} // namespace

TraceLog::Place TraceLog::recordInPlace(const QString &stamp, const QString &event, int room)
{
    QMutexLocker locker(&m_mutex);
    Place place;
    if (!m_file.isOpen() || !followPath())
        return place;
    // The text's own bytes, one for the newline, and the room: 60 bytes of stamp and event with 24
    // of room make a line of 85, so a later stamp and event may take up to 84.
    const QByteArray line = paddedLine(stamp, event, (stamp + QStringLiteral("  ") + event).toUtf8().size() + 1 + room);
    // Read after followPath(), which may have switched to a new file. The append lands at this
    // offset.
    const qint64 offset = m_file.size();
    if (!writeWhole(line))
        return place;
    place.offset = offset;
    place.length = line.size();
    place.file = m_fileNumber;
    place.stamp = stamp;
    return place;
}

// The new text is padded to the old length and keeps the stored stamp, so later records stay where
// they are. The checks come first because in a reopened or moved file, or one now shorter than the
// record's end, the offset no longer points at the record.
bool TraceLog::rewrite(const Place &place, const QString &event)
{
    QMutexLocker locker(&m_mutex);
    if (!place.isValid() || !m_file.isOpen() || place.file != m_fileNumber || pathState() != PathState::Same
        || m_file.size() < place.offset + place.length)
        return false;
    const QByteArray line = paddedLine(place.stamp, event, place.length);
    if (line.isEmpty())
        return false;
    // The trace appends through its own handle; a second one writes in the middle.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered) || !file.seek(place.offset))
        return false;
    return file.write(line) == line.size();
}

// Offsets are decimal: 20 bytes give the rows 0000: and 0016:, the second with four bytes. Spans
// include both ends and may overlap. A hidden byte keeps its column, so the number of bytes stays
// visible.
QStringList traceHexRows(const QByteArray &bytes, const std::vector<std::pair<int, int>> &hidden)
{
    QStringList rows;
    for (int start = 0; start < bytes.size(); start += BytesPerRow) {
        QString row = QStringLiteral("%1:").arg(start, 4, 10, QLatin1Char('0'));
        for (int i = start; i < start + BytesPerRow && i < bytes.size(); ++i) {
            const bool masked = std::any_of(hidden.begin(), hidden.end(), [i](const auto &span) { return i >= span.first && i <= span.second; });
            // Where char is signed, the quint8 cast keeps a byte such as 0xFF from being formatted
            // as a negative number.
            row += masked ? QStringLiteral(" **") : QStringLiteral(" %1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
        }
        rows << row;
    }
    return rows;
}

TracingPort::TracingPort(SerialPort &inner, TraceLog &log, const FrameDescriber &describer)
    : ForwardingPort(inner)
    , m_log(log)
    , m_describer(describer)
{
}

// Writes what is still held, so the log must outlive this port.
TracingPort::~TracingPort()
{
    endRun();
}

void TracingPort::note(const QString &event, const QStringList &details)
{
    if (m_holding)
        m_held.push_back(m_log.entry(event, details));
    else
        m_log.record(event, details);
}

void TracingPort::endRun()
{
    // Cleared even when nothing is held: the earlier exchange is then no longer one to compare
    // with.
    m_run.reset();
    if (!m_holding)
        return;
    m_holding = false;
    // std::exchange empties m_held before the loop, and the entries go out in order with the
    // stamps they were taken with.
    for (const TraceLog::Entry &entry : std::exchange(m_held, {}))
        m_log.record(entry);
}

// Needs m_run set. The first repeat has no valid place yet, so rewrite() refuses and a new line is
// appended; later repeats overwrite that line with the higher count. Should rewriting fail later,
// a fresh line is appended at the end of the log and the count goes on.
void TracingPort::countRepeat(const QString &startStamp)
{
    Run &run = *m_run;
    ++run.repeats;
    const QString text = QStringLiteral("同样的发送又重复了 %1 次，都没有应答（每次打开串口、发送上面的 %2 字节、关闭串口），最后一次在 %3")
                             .arg(run.repeats)
                             .arg(run.frame.size())
                             .arg(m_log.entry({}).stamp);
    // Room for a count and a time some digits longer.
    constexpr int Room = 24;
    if (!m_log.rewrite(run.place, text))
        run.place = m_log.recordInPlace(startStamp, text, Room);
}

bool TracingPort::open(PortOpenError *error, QString *detail)
{
    const bool opened = inner().open(error, detail);
    if (opened) {
        m_lastOpenFailure.clear();
        m_framesSinceOpen = 0;
        m_frameSinceOpen.clear();
        m_quietSinceOpen = true;
        if (m_run && m_run->port != inner().portName())
            endRun();
        // While a run stands, this exchange may turn out to repeat it, so its records wait from
        // the opening on.
        m_holding = m_run.has_value();
        note(QStringLiteral("打开串口 %1").arg(inner().portName()));
    } else {
        endRun();
        // A station waiting for its next device fails the same way every second: once is enough.
        const QString failure = QStringLiteral("打开串口 %1 失败：%2%3")
                                    .arg(inner().portName(), openErrorName(*error),
                                         detail->isEmpty() ? QString() : QStringLiteral("（%1）").arg(*detail));
        // Only the same text in a row is skipped; a successful open clears the remembered one.
        if (failure != m_lastOpenFailure)
            m_log.record(failure + QStringLiteral("（同样的失败不再重复记录）"));
        m_lastOpenFailure = failure;
    }
    // Lets inBufferCount() report a lost line again for this opening.
    m_lastCount = 0;
    return opened;
}

void TracingPort::close()
{
    if (!inner().isOpen()) {
        inner().close();
        return;
    }
    // Read before closing, which drops the input. A lost line gives -1, so such an exchange does
    // not count as unanswered.
    const int unread = inner().inBufferCount();
    inner().close();
    const bool unanswered = m_quietSinceOpen && unread == 0 && m_framesSinceOpen == 1;
    if (m_holding && unanswered) {
        // Not empty here: open() adds its own record right after setting m_holding. A newly
        // appended counter line carries this opening time.
        const QString startStamp = m_held.front().stamp;
        m_held.clear();
        m_holding = false;
        countRepeat(startStamp);
        return;
    }
    endRun();
    m_log.record(unread > 0 ? QStringLiteral("关闭串口，丢弃未读的 %1 字节").arg(unread) : QStringLiteral("关闭串口"));
    // Stored after endRun(), which would clear it. When one frame goes unanswered in three
    // exchanges, the first close stores the run, the second sets repeats to 1 and the third to 2.
    if (unanswered)
        m_run = Run{inner().portName(), m_frameSinceOpen, 0, {}};
}

bool TracingPort::output(const QByteArray &bytes)
{
    const std::vector<std::pair<int, int>> secret = m_describer.secretSpans(bytes);
    QStringList details = traceHexRows(bytes, secret);
    details << m_describer.fields(bytes);
    if (++m_framesSinceOpen == 1)
        m_frameSinceOpen = bytes;
    // m_holding implies m_run, so its frame can be compared. Ending the run before note() puts the
    // held opening ahead of this frame in the log.
    if (m_holding && (m_framesSinceOpen > 1 || bytes != m_run->frame))
        endRun();
    note(QStringLiteral("发送 %1 字节：%2").arg(bytes.size()).arg(m_describer.title(bytes)), details);
    m_lastFrame = bytes;
    m_secret.clear();
    for (const auto &[first, last] : secret)
        m_secret += bytes.mid(first, last - first + 1);
    // Echoes are looked for only in bytes read after this frame, so the buffer restarts with the
    // new secret.
    m_sinceLastFrame.clear();
    m_sinceOutput.start();
    const bool sent = inner().output(bytes);
    if (!sent) {
        m_quietSinceOpen = false;
        endRun();
        m_log.record(QStringLiteral("发送失败：串口连接中断"));
    }
    return sent;
}

int TracingPort::inBufferCount()
{
    const int count = inner().inBufferCount();
    // Recorded on the change only: further polls that return -1 find m_lastCount negative already.
    if (count < 0 && m_lastCount >= 0) {
        m_quietSinceOpen = false;
        endRun();
        m_log.record(QStringLiteral("串口连接中断（设备可能已被拔出）"));
    }
    m_lastCount = count;
    return count;
}

QByteArray TracingPort::input(int maxBytes)
{
    const QByteArray bytes = inner().input(maxBytes);
    // A read breaks the run even when it brings no bytes, and the held records must go out before
    // this one.
    m_quietSinceOpen = false;
    endRun();
    QString event = QStringLiteral("收到 %1 字节").arg(bytes.size());
    if (m_sinceOutput.isValid())
        event += QStringLiteral("（发送后 %1 ms）").arg(m_sinceOutput.elapsed());
    // secretEchoes() also appends the bytes to m_sinceLastFrame, so it has to run exactly once per
    // read.
    QStringList details = traceHexRows(bytes, secretEchoes(bytes));
    details << m_describer.replyNotes(m_lastFrame, bytes);
    m_log.record(event, details);
    return bytes;
}

// Returns positions within received, though it searches all bytes since the frame. With the secret
// ABCD, a first read xAB hides 1 to 2 as a possible beginning; a second read CDy completes the
// match at 1 to 4 of the buffer, and with start 3 the span becomes 0 to 1.
std::vector<std::pair<int, int>> TracingPort::secretEchoes(const QByteArray &received)
{
    std::vector<std::pair<int, int>> spans;
    const qsizetype start = m_sinceLastFrame.size();
    m_sinceLastFrame += received;
    // All filler (0xFF): no passphrase was set, and there is nothing to hide.
    if (m_secret.isEmpty() || m_secret.count('\xFF') == m_secret.size())
        return spans;
    // A secret of a single byte takes this way too.
    if (m_secret.count(m_secret.at(0)) == m_secret.size())
        return secretRuns(start);
    // Whole repeats, also those that began in an earlier read.
    for (qsizetype at = m_sinceLastFrame.indexOf(m_secret); at >= 0; at = m_sinceLastFrame.indexOf(m_secret, at + 1)) {
        const qsizetype end = at + m_secret.size() - 1;
        // A match that ended in an earlier read has no byte in this one to hide.
        if (end >= start)
            spans.emplace_back(int(std::max(at, start) - start), int(end - start));
    }
    // A repeat that may go on in the next read: its beginning is hidden already.
    for (qsizetype length = std::min(m_secret.size() - 1, received.size()); length >= 2; --length) {
        // Longest beginning first, so the widest match is hidden. A single matching byte at the
        // end stays visible.
        if (received.endsWith(m_secret.left(length))) {
            spans.emplace_back(int(received.size() - length), int(received.size() - 1));
            break;
        }
    }
    return spans;
}

// A passphrase of one repeated byte (such as 4E 4E … for "乎乎乎乎") cannot be told apart from a run
// of that byte around it, so every run at least as long as the passphrase is hidden whole, but
// only among the bytes received after the frame that carried it: shorter runs cannot hold it, and
// what came before the frame or after the next one is shown as ever. A run still open at the end
// of a read is hidden from two bytes on, as a repeat that may go on.
std::vector<std::pair<int, int>> TracingPort::secretRuns(qsizetype start) const
{
    std::vector<std::pair<int, int>> spans;
    const char byte = m_secret.at(0);
    const qsizetype size = m_sinceLastFrame.size();
    // From the start of the run this read may go on; what lies before it was judged already.
    qsizetype from = start;
    while (from > 0 && m_sinceLastFrame.at(from - 1) == byte)
        --from;
    for (qsizetype at = from; at < size;) {
        if (m_sinceLastFrame.at(at) != byte) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end + 1 < size && m_sinceLastFrame.at(end + 1) == byte)
            ++end;
        const qsizetype length = end - at + 1;
        const bool open = end == size - 1;
        // For a secret of four 4E bytes, a first read ending in two of them hides both as an open
        // run. When the next read brings 4E 4E 00, the run counts four from its start in the
        // earlier read, and the span 0 to 1 covers its part in this one.
        if (end >= start && (length >= m_secret.size() || (open && length >= 2)))
            spans.emplace_back(int(std::max(at, start) - start), int(end - start));
        at = end + 1;
    }
    return spans;
}

} // namespace gsmalarm
