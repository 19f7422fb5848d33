#include "tracingport.h"


#include "store/safefile.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cerrno>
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

} // namespace

TraceLog::~TraceLog()
{
    close();
}

QString notARegularFileReason(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("这是一个文件夹");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("这不是普通文件（管道或设备）");
    return {};
}

bool TraceLog::open(const QString &path, const QString &heading, QString *error)
{
    {
        QMutexLocker locker(&m_mutex);
        m_file.close();
        m_failure.clear();
        if (const QString reason = notARegularFileReason(path); !reason.isEmpty()) {
            *error = QStringLiteral("无法写入通信记录文件 %1：%2。").arg(path, reason);
            return false;
        }
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            *error = QStringLiteral("无法写入通信记录文件 %1：%2。").arg(path, fileErrorText(m_file, errno));
            return false;
        }
        m_started.start();
        const QString line = QStringLiteral("==== %1  %2  （gsmalarm %3）\n")
                                 .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), heading, QStringLiteral(GSMALARM_VERSION));
        if (writeWhole(line.toUtf8()))
            return true;
        *error = m_failure;
        return false;
    }
}

bool TraceLog::writeWhole(const QByteArray &bytes)
{
    const qint64 before = m_file.size();
    errno = 0;
    if (m_file.write(bytes) == bytes.size())
        return true;
    const int error = errno;
    // No record cut in the middle of a character: the trace ends after its last whole one.
    m_file.resize(before);
    m_failure = QStringLiteral("无法写入通信记录文件 %1：%2。记录到此为止。").arg(m_file.fileName(), fileErrorText(m_file, error));
    m_file.close();
    return false;
}

QString TraceLog::failure() const
{
    QMutexLocker locker(&m_mutex);
    return m_failure;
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
    if (!m_file.isOpen())
        return;
    const qint64 elapsed = m_started.elapsed();
    QString text = QStringLiteral("%1  +%2.%3  %4\n")
                       .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                       .arg(elapsed / 1000)
                       .arg(elapsed % 1000, 3, 10, QLatin1Char('0'))
                       .arg(event);
    for (const QString &detail : details)
        text += QStringLiteral("    ") + detail + QLatin1Char('\n');
    writeWhole(text.toUtf8());
}

QStringList traceHexRows(const QByteArray &bytes, const std::vector<std::pair<int, int>> &hidden)
{
    QStringList rows;
    for (int start = 0; start < bytes.size(); start += BytesPerRow) {
        QString row = QStringLiteral("%1:").arg(start, 4, 10, QLatin1Char('0'));
        for (int i = start; i < start + BytesPerRow && i < bytes.size(); ++i) {
            const bool masked = std::any_of(hidden.begin(), hidden.end(), [i](const auto &span) { return i >= span.first && i <= span.second; });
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

bool TracingPort::open(PortOpenError *error, QString *detail)
{
    const bool opened = inner().open(error, detail);
    if (opened) {
        m_lastOpenFailure.clear();
        m_log.record(QStringLiteral("打开串口 %1").arg(inner().portName()));
    } else {
        // A station waiting for its next device fails the same way every second: once is enough.
        const QString failure = QStringLiteral("打开串口 %1 失败：%2%3")
                                    .arg(inner().portName(), openErrorName(*error),
                                         detail->isEmpty() ? QString() : QStringLiteral("（%1）").arg(*detail));
        if (failure != m_lastOpenFailure)
            m_log.record(failure + QStringLiteral("（同样的失败不再重复记录）"));
        m_lastOpenFailure = failure;
    }
    m_lastCount = 0;
    return opened;
}

void TracingPort::close()
{
    if (!inner().isOpen()) {
        inner().close();
        return;
    }
    const int unread = inner().inBufferCount();
    inner().close();
    m_log.record(unread > 0 ? QStringLiteral("关闭串口，丢弃未读的 %1 字节").arg(unread) : QStringLiteral("关闭串口"));
}

bool TracingPort::output(const QByteArray &bytes)
{
    const std::vector<std::pair<int, int>> secret = m_describer.secretSpans(bytes);
    QStringList details = traceHexRows(bytes, secret);
    details << m_describer.fields(bytes);
    m_log.record(QStringLiteral("发送 %1 字节：%2").arg(bytes.size()).arg(m_describer.title(bytes)), details);
    m_lastFrame = bytes;
    m_secret.clear();
    for (const auto &[first, last] : secret)
        m_secret += bytes.mid(first, last - first + 1);
    m_sinceLastFrame.clear();
    m_sinceOutput.start();
    const bool sent = inner().output(bytes);
    if (!sent)
        m_log.record(QStringLiteral("发送失败：串口连接中断"));
    return sent;
}

int TracingPort::inBufferCount()
{
    const int count = inner().inBufferCount();
    if (count < 0 && m_lastCount >= 0)
        m_log.record(QStringLiteral("串口连接中断（设备可能已被拔出）"));
    m_lastCount = count;
    return count;
}

QByteArray TracingPort::input(int maxBytes)
{
    const QByteArray bytes = inner().input(maxBytes);
    QString event = QStringLiteral("收到 %1 字节").arg(bytes.size());
    if (m_sinceOutput.isValid())
        event += QStringLiteral("（发送后 %1 ms）").arg(m_sinceOutput.elapsed());
    QStringList details = traceHexRows(bytes, secretEchoes(bytes));
    details << m_describer.replyNotes(m_lastFrame, bytes);
    m_log.record(event, details);
    return bytes;
}

std::vector<std::pair<int, int>> TracingPort::secretEchoes(const QByteArray &received)
{
    std::vector<std::pair<int, int>> spans;
    const qsizetype start = m_sinceLastFrame.size();
    m_sinceLastFrame += received;
    // An unset secret is a run of one byte value: nothing to hide.
    if (m_secret.isEmpty() || m_secret.count(m_secret.at(0)) == m_secret.size())
        return spans;
    // Whole repeats, also those that began in an earlier read.
    for (qsizetype at = m_sinceLastFrame.indexOf(m_secret); at >= 0; at = m_sinceLastFrame.indexOf(m_secret, at + 1)) {
        const qsizetype end = at + m_secret.size() - 1;
        if (end >= start)
            spans.emplace_back(int(std::max(at, start) - start), int(end - start));
    }
    // A repeat that may go on in the next read: its beginning is hidden already.
    for (qsizetype length = std::min(m_secret.size() - 1, received.size()); length >= 2; --length) {
        if (received.endsWith(m_secret.left(length))) {
            spans.emplace_back(int(received.size() - length), int(received.size() - 1));
            break;
        }
    }
    return spans;
}

} // namespace gsmalarm
