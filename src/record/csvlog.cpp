#include "record/csvlog.h"
#include "text/text.h"

#include "port/tracingport.h"
#include "store/safefile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace gsmalarm {

namespace {

QString logErrorMessage(const QString &path, const QString &reason)
{
    return Text::tr("无法写入记录文件 %1：%2。").arg(path, reason);
}

QString logReadErrorMessage(const QString &path, const QFile &log)
{
    return Text::tr("无法读取记录文件 %1：%2。").arg(path, fileErrorText(log, errno));
}

// What a write left in the system's buffers, on the disk.
bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0 || errno == EINVAL;
#endif
}

// The log's first line, and where its rows begin.
struct LogStart
{
    bool header = false;
    bool withPort = true; // the header has the port column
    qint64 rowsFrom = 0;
    bool readFailed = false;
};

// Reads the first line up to its line break, and no further than it could still be the header
// (the header, with blanks around it).
LogStart readLogStart(QFile &log)
{
    LogStart start;
    // This version's header, and that of logs begun before the port column.
    const QString headers[] = {StationRecord::csvHeader(), StationRecord::csvHeaderWithoutPort()};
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
            const QString first = QString::fromUtf8(line).trimmed();
            start.header = first == headers[0] || first == headers[1];
            start.withPort = first != headers[1];
            start.rowsFrom = line.size() + (lineBreak >= 0 ? 1 : 0);
            return start;
        }
        // A long first line: decided once it holds more than the longest header (a character cut
        // at the chunk's end is left out of the look).
        const QString text = QString::fromUtf8(line);
        qsizetype first = 0;
        while (first < text.size() && text.at(first).isSpace())
            ++first;
        const QStringView rest = QStringView(text).sliced(first);
        if (rest.size() > headers[0].size() + 4) {
            // Still a header when one of them is followed by nothing but blanks so far.
            const auto blanksAfter = [&](const QString &header) {
                if (!rest.startsWith(header))
                    return false;
                for (const QChar c : rest.sliced(header.size(), rest.size() - header.size() - 4)) {
                    if (!c.isSpace())
                        return false;
                }
                return true;
            };
            if (!blanksAfter(headers[0]) && !blanksAfter(headers[1]))
                return start;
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

CsvLog::CsvLog(QString path) : m_path(std::move(path)) {}

bool CsvLog::prepare(QString *error)
{
    const QString &path = m_path;
    if (const QString reason = notARegularFileReason(path); !reason.isEmpty()) {
        *error = logErrorMessage(path, reason);
        return false;
    }
    QFile log(path);
    if (log.exists() && log.size() > 0) {
        if (!log.open(QIODevice::ReadOnly)) {
            *error = logReadErrorMessage(path, log);
            return false;
        }
        const LogStart start = readLogStart(log);
        if (start.readFailed) {
            *error = logReadErrorMessage(path, log);
            return false;
        }
        if (!start.header) {
            *error = Text::tr("记录文件 %1 不是这一版本的生产记录（第一行应为 “%2”）。请换一个新的记录文件。")
                         .arg(path, StationRecord::csvHeader());
            return false;
        }
        m_withPort = start.withPort;
        std::optional<qint64> highest;
        if (!highestRecentNumber(log, start.rowsFrom, &highest)) {
            *error = logReadErrorMessage(path, log);
            return false;
        }
        if (highest && *highest == std::numeric_limits<qint64>::max()) {
            *error = Text::tr("记录文件 %1 中的设备编号已到最大值 %2，无法继续编号。请换一个新的记录文件。").arg(path).arg(*highest);
            return false;
        }
        if (highest)
            m_nextSequence = *highest + 1;
    }
    // The header of a new log; an existing one is checked for being writable.
    return append(nullptr, error);
}

bool CsvLog::keep(const StationRecord &record, QString *error)
{
    return append(&record, error);
}

QString CsvLog::notKeptMessage(const StationRecord &record, const QString &error) const
{
    return error + Text::tr("第 %1 台设备（IMEI %2）没有记入，生产线已停止。").arg(record.sequence).arg(record.imei);
}

QString CsvLog::takeNotice()
{
    return std::exchange(m_notice, QString());
}

bool CsvLog::append(const StationRecord *record, QString *error)
{
    const QString &path = m_path;
    const auto fail = [&](const QString &reason) {
        *error = logErrorMessage(path, reason);
        return false;
    };
    if (const QString reason = notARegularFileReason(path); !reason.isEmpty())
        return fail(reason);

    QFile log(path);
    const bool existed = log.exists();
    // Unbuffered: a full disk shows at the write that meets it.
    if (!log.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return fail(fileErrorText(log, errno));
    const qint64 size = log.size();
    QByteArray bytes;
    if (size == 0) {
        // A new or emptied log gets this version's header, and its rows the port.
        m_withPort = true;
        bytes = (StationRecord::csvHeader() + QLatin1Char('\n')).toUtf8();
        if (!existed && record)
            m_notice = Text::tr("记录文件 %1 已不在，已重新建立（含表头）；之前的记录不在新文件中。").arg(path);
    } else {
        // A log that does not end with a line break (edited by hand, or a row cut short): the
        // new row starts on a line of its own.
        char last = '\n';
        if (log.seek(size - 1) && log.read(&last, 1) == 1 && last != '\n')
            bytes = "\n";
    }
    if (record)
        bytes += (record->csvRow(m_withPort) + QLatin1Char('\n')).toUtf8();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = log.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const int reason = written < 0 && errno != 0 ? errno : ENOSPC;
            // Take a cut row back, so that the log holds whole rows only.
            log.resize(size);
            return fail(systemErrorText(reason));
        }
        done += written;
    }
    if (!syncToDisk(log))
        return fail(systemErrorText(errno));
    return true;
}

} // namespace gsmalarm
