#include "qtserialport.h"

#include <QFileInfo>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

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
#endif

} // namespace

PortOpenError classifyOpenFailure(const QString &path, bool openFailedWithPermission, bool openFailedNotFound)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return PortOpenError::NotFound;
    if (!S_ISCHR(info.st_mode))
        return PortOpenError::NotASerialPort;
    if (openFailedWithPermission) {
        // Qt reports a lock held by another program, a port in exclusive use and a device node we
        // may not open all as a permission error. If we could read and write the node, someone
        // else holds it.
        return ::access(native.constData(), R_OK | W_OK) == 0 ? PortOpenError::Busy : PortOpenError::PermissionDenied;
    }
    if (openFailedNotFound)
        return PortOpenError::NotFound;
    if (!isTerminal(path))
        return PortOpenError::NotASerialPort;
    return PortOpenError::Other;
#else
    if (openFailedNotFound)
        return PortOpenError::NotFound;
    if (openFailedWithPermission)
        return PortOpenError::Busy; // Windows reports a port in use as access denied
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
    if (!port->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError code = port->error();
        *detail = port->errorString();
        *error = classifyOpenFailure(m_portName, code == QSerialPort::PermissionError,
                                     code == QSerialPort::DeviceNotFoundError);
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

QByteArray QtSerialPort::input(int maxBytes)
{
    if (!isOpen() || maxBytes <= 0)
        return {};
    return m_port->read(maxBytes);
}

} // namespace gsmalarm
