#include "qtserialport.h"
#include "text/text.h"

#include "store/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

namespace gsmalarm {

namespace {

#ifdef Q_OS_UNIX
// True when path names a terminal. Opened non-blocking without becoming our controlling terminal,
// and only after the real open has already failed, so a healthy port is never touched twice.
bool isTerminal(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot tell; let the other checks decide
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

// The group that may use the device, when its node grants a group read and write: the group to
// join is then named exactly (dialout on Debian and Fedora, uucp on Arch). Empty when unknown.
QString deviceGroup(const struct stat &info)
{
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || info.st_gid == 0)
        return {};
    group entry {};
    group *found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

QString describeProcess(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    const QString name = QString::fromLocal8Bit(comm.readLine(256)).trimmed();
    return name.isEmpty() ? QString() : Text::tr("%1（进程 %2）").arg(name).arg(pid);
}

// Who holds a port: the live process its lock file names (the lock directories and the name
// "LCK..ttyUSB0" that serial programs share), else a process that has the device open. A normal
// user sees only its own processes' open files, so a system service such as ModemManager may
// stay unnamed. Empty when nobody can be named.
QString portHolder(const QString &path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return {};
    QString lockName = device;
    if (lockName.startsWith(QLatin1String("/dev/")))
        lockName.remove(0, 5);
    lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp"}) {
        QFile lock(QLatin1String(folder) + QLatin1String("/LCK..") + lockName);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = QString::fromLatin1(lock.readLine(64)).trimmed().toLongLong(&ok);
        if (const QString holder = ok ? describeProcess(pid) : QString(); !holder.isEmpty())
            return holder;
    }
#ifdef Q_OS_LINUX
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool ok = false;
        const qint64 pid = process.toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid())
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(process);
        for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == device)
                return describeProcess(pid);
        }
    }
#endif
    return {};
}
#endif

} // namespace

PortOpenError classifyOpenFailure(const QString &path, bool openFailedWithPermission, bool openFailedNotFound,
                                  QString *detail)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return PortOpenError::NotFound;
    if (!S_ISCHR(info.st_mode))
        return PortOpenError::NotASerialPort;
    if (openFailedWithPermission) {
        // Qt reports a lock held by another program, a port another program opened in exclusive
        // mode (EBUSY for everyone but root) and a device node we may not open all as a permission
        // error. access() asks with our real user and groups: if we may read and write the node,
        // someone else holds the port.
        if (::access(native.constData(), R_OK | W_OK) == 0) {
            if (detail)
                *detail = portHolder(path);
            return PortOpenError::Busy;
        }
        if (detail)
            *detail = deviceGroup(info);
        return PortOpenError::PermissionDenied;
    }
    if (openFailedNotFound)
        return PortOpenError::NotFound;
    if (!isTerminal(path))
        return PortOpenError::NotASerialPort;
    return PortOpenError::Other;
#else
    if (openFailedNotFound)
        return PortOpenError::NotFound;
    if (openFailedWithPermission) {
        if (detail)
            detail->clear(); // the holder is not known here
        return PortOpenError::Busy; // Windows reports a port in use as access denied
    }
    return PortOpenError::Other;
#endif
}

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort()
{
    close();
}

void QtSerialPort::setPortName(const QString &name)
{
    if (!isOpen())
        m_portName = name;
}

bool QtSerialPort::open(PortOpenError *error, QString *detail)
{
    close();
    *error = PortOpenError::None;
    detail->clear();
    if (m_portName.isEmpty()) {
        *error = PortOpenError::NotFound;
        return false;
    }
#ifdef Q_OS_UNIX
    // QSerialPort would report a missing or non-device path as a generic error; say what it is.
    if (m_portName.startsWith(QLatin1Char('/'))) {
        const QFileInfo info(m_portName);
        if (!info.exists()) {
            *error = PortOpenError::NotFound;
            return false;
        }
    }
#endif
    QString device = m_portName;
#ifdef Q_OS_UNIX
    // Qt locks a port by the name it was opened with; opening the device behind a link (a
    // /dev/serial/by-id name, the simulator's link) keeps two names of one port from both
    // getting it.
    if (const QFileInfo info(m_portName); info.isSymLink() && !info.canonicalFilePath().isEmpty())
        device = info.canonicalFilePath();
#endif
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    errno = 0;
    if (!port->open(QIODevice::ReadWrite)) {
        const int systemError = errno;
        const QSerialPort::SerialPortError code = port->error();
        // The system's own text is English; the messages around it are Chinese.
        *detail = systemError != 0 ? systemErrorText(systemError) : Text::tr("串口错误 %1").arg(int(code));
        *error = classifyOpenFailure(m_portName, code == QSerialPort::PermissionError,
                                     code == QSerialPort::DeviceNotFoundError, detail);
        return false;
    }
    // The protocol does not use the modem lines; a pty has none, so a refusal is no error.
    if (!port->setDataTerminalReady(true))
        port->clearError();
    // Nothing received before this transaction may count as its reply.
    port->clear(QSerialPort::AllDirections);
    port->clearError();
    m_port = std::move(port);
    return true;
}

void QtSerialPort::close()
{
    if (!m_port)
        return;
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::Input);
        m_port->close();
    }
    m_port.reset();
}

bool QtSerialPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

bool QtSerialPort::lineLost() const
{
    switch (m_port->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return false;
    default:
        return true;
    }
}

bool QtSerialPort::output(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (m_port->write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the driver now: without an event loop nothing else would.
    m_port->flush();
    return !lineLost();
}

int QtSerialPort::inBufferCount()
{
    if (!isOpen())
        return -1;
    // Moves whatever the driver holds into the port's buffer; a timeout only means nothing new.
    m_port->waitForReadyRead(0);
    if (lineLost())
        return -1;
    m_port->clearError();
    return int(std::min<qint64>(m_port->bytesAvailable(), 32767));
}

bool QtSerialPort::waitForInput(std::chrono::milliseconds timeout)
{
    if (!isOpen())
        return true; // nothing to wait for: the count says the line is gone
    // Returns as soon as the driver hands over new bytes; those already counted do not end it.
    if (m_port->waitForReadyRead(int(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60000))))
        return true;
    return lineLost();
}

QByteArray QtSerialPort::input(int maxBytes)
{
    if (!isOpen() || maxBytes <= 0)
        return {};
    return m_port->read(maxBytes);
}

} // namespace gsmalarm
