/*
 * Turns a failed attempt to open a port into Chinese advice on what to do next, and puts the real
 * thread sleep behind Clock. The wording depends on one setting shared by the whole process:
 * setPortAdvice stores it, choosePortAdvice makes a phrase of it, and portOpenErrorMessage puts
 * that phrase into the messages whose remedy is another port. The setting has to be made before a
 * message is built, since texts already returned do not change.
 */
#include "serialport.h"

#include <thread>

namespace gsmalarm {

void SystemClock::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

namespace {

// Has no lock, so it must be set before other threads ask for messages.
PortAdvice currentAdvice = PortAdvice::Window;

} // namespace

void setPortAdvice(PortAdvice advice)
{
    currentAdvice = advice;
}

PortAdvice portAdvice()
{
    return currentAdvice;
}

QString choosePortAdvice()
{
    // Both phrases are worded to follow the caller's 请 or 并 and to stand before its full stop.
    if (currentAdvice == PortAdvice::CommandLine)
        return QStringLiteral("用 --port 指定正确的串口（COM1-COM6 或设备路径，例如 /dev/ttyUSB0），"
                              "或用 gsmalarmctl ports --set COMn 设备路径 修改COM口对应的设备");
    return QStringLiteral("在“版本查询”页选择正确的COM口");
}

// detail: for Busy the program that holds the port, for PermissionDenied the group that may use
// the device (both as the real port's classification gives them, empty when unknown); for Other
// the system's error text.
QString portOpenErrorMessage(PortOpenError error, const QString &portName, const QString &detail)
{
    // Other leaves the switch for the general text at the end.
    switch (error) {
    case PortOpenError::None:
        return {};
    case PortOpenError::NotFound:
        // A name of blanks alone counts as no name, because quoting it would tell the user
        // nothing.
        if (portName.trimmed().isEmpty())
            return QStringLiteral("没有指定串口。请%1。").arg(choosePortAdvice());
        return QStringLiteral("找不到串口 %1。请检查串口电缆（或USB转串口线）是否已插好，并%2。")
            .arg(portName, choosePortAdvice());
    case PortOpenError::Busy:
        if (!detail.isEmpty()) {
            QString message = QStringLiteral("串口 %1 正被其他程序 %2占用。请关闭该程序后再试。").arg(portName, detail);
            // Only the start is compared, so further text after the program's name does not
            // prevent the match.
            if (detail.startsWith(QLatin1String("ModemManager")))
                message += QStringLiteral("ModemManager 会自动探测GSM设备，可执行 sudo systemctl stop ModemManager 后再试。");
            return message;
        }
        return QStringLiteral("串口 %1 正被其他程序占用（例如串口调试终端、另一个设置程序，或会自动探测GSM设备的 "
                              "ModemManager）。请关闭占用该串口的程序后再试；若是 ModemManager，可执行 "
                              "sudo systemctl stop ModemManager 。")
            .arg(portName);
    case PortOpenError::PermissionDenied:
#ifdef Q_OS_WIN
        return QStringLiteral("没有权限打开串口 %1。请检查该串口是否被禁用，或以管理员身份运行本程序。").arg(portName);
#else
        if (!detail.isEmpty()) {
            return QStringLiteral("没有权限打开串口 %1。请把当前用户加入 %2 组：在终端执行 "
                                  "sudo usermod -aG %2 $USER ，然后注销并重新登录。")
                .arg(portName, detail);
        }
        return QStringLiteral("没有权限打开串口 %1。请把当前用户加入 dialout 组：在终端执行 "
                              "sudo usermod -aG dialout $USER ，然后注销并重新登录。"
                              "（有的发行版用别的组，如 Arch Linux 用 uucp 组：以 ls -lL %1 显示的组为准。）")
            .arg(portName);
#endif
    case PortOpenError::NotASerialPort:
        return QStringLiteral("%1 不是串口设备。请%2。").arg(portName, choosePortAdvice());
    case PortOpenError::Other:
        break;
    }
    if (detail.isEmpty())
        return QStringLiteral("无法打开串口 %1。请检查串口电缆和COM口设置后再试。").arg(portName);
    return QStringLiteral("无法打开串口 %1（%2）。请检查串口电缆和COM口设置后再试。").arg(portName, detail);
}

} // namespace gsmalarm
