#include "serialport.h"

#include <thread>

namespace gsmalarm {

void SystemClock::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

QString portOpenErrorMessage(PortOpenError error, const QString &portName, const QString &detail)
{
    switch (error) {
    case PortOpenError::None:
        return {};
    case PortOpenError::NotFound:
        return QStringLiteral("找不到串口 %1。请检查串口电缆（或USB转串口线）是否已插好，"
                              "并在“版本查询”页选择正确的COM口。")
            .arg(portName);
    case PortOpenError::Busy:
        return QStringLiteral("串口 %1 正被其他程序占用（例如串口调试终端、另一个设置程序或 ModemManager）。"
                              "请关闭占用该串口的程序后再试。")
            .arg(portName);
    case PortOpenError::PermissionDenied:
#ifdef Q_OS_WIN
        return QStringLiteral("没有权限打开串口 %1。请检查该串口是否被禁用，或以管理员身份运行本程序。").arg(portName);
#else
        return QStringLiteral("没有权限打开串口 %1。请把当前用户加入 dialout 组：在终端执行 "
                              "sudo usermod -aG dialout $USER ，然后注销并重新登录。")
            .arg(portName);
#endif
    case PortOpenError::NotASerialPort:
        return QStringLiteral("%1 不是串口设备。请在“版本查询”页选择正确的COM口（例如 /dev/ttyUSB0）。").arg(portName);
    case PortOpenError::Other:
        break;
    }
    if (detail.isEmpty())
        return QStringLiteral("无法打开串口 %1。请检查串口电缆和COM口设置后再试。").arg(portName);
    return QStringLiteral("无法打开串口 %1（%2）。请检查串口电缆和COM口设置后再试。").arg(portName, detail);
}

} // namespace gsmalarm
