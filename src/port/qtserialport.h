#pragma once

#include "serialport.h"

#include <memory>

class QSerialPort;

namespace gsmalarm {

// The real port on QSerialPort. Works without an event loop: every operation polls the device
// itself. The QSerialPort lives only while the port is open and is created by open(), so it
// belongs to the thread that runs the exchange (a worker QThread in the window, the main thread
// in the command line); use one QtSerialPort from one thread at a time.
class QtSerialPort : public SerialPort
{
public:
    QtSerialPort();
    ~QtSerialPort() override;

    void setPortName(const QString &name) override;
    QString portName() const override { return m_portName; }
    bool open(PortOpenError *error, QString *detail) override;
    void close() override;
    bool isOpen() const override;
    bool output(const QByteArray &bytes) override;
    int inBufferCount() override;
    QByteArray input(int maxBytes) override;
    bool waitForInput(std::chrono::milliseconds timeout) override;

private:
    bool lineLost() const;

    QString m_portName;
    std::unique_ptr<QSerialPort> m_port;
};

// Why an open of path failed, from what the file system says about it (the error code of the
// open alone cannot tell a busy port from one we may not use: Qt reports both as a permission
// error). openFailedWithPermission: the open reported a permission error. For Busy, detail becomes
// the program that holds the port ("minicom（进程 1234）") and for PermissionDenied the group that
// may use the device ("uucp"), each empty when unknown; otherwise detail is left as it is.
PortOpenError classifyOpenFailure(const QString &path, bool openFailedWithPermission, bool openFailedNotFound,
                                  QString *detail = nullptr);

} // namespace gsmalarm
