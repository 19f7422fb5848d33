/*
 * Translates COM1 to COM6 into device paths, keeps those six paths in the settings store, and
 * lists the serial ports present. Numbers run from 1 to PortCount while the array starts at 0, so
 * it is indexed by number - 1, after a range check or inside a loop over that range. The map
 * starts with the defaults, load() replaces them, and resolve() reads them for a port argument.
 * The port list is independent of the map: one replaceable function decides whether it comes from
 * the system.
 */
#include "comportmap.h"
#include "text/text.h"

#include "store/settingsstore.h"
#include "store/values.h"

#include <QSerialPortInfo>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace gsmalarm {

ComPortMap::ComPortMap()
{
    for (int number = 1; number <= PortCount; ++number)
        m_paths[number - 1] = defaultPath(number);
}

QString ComPortMap::defaultPath(int number)
{
#ifdef Q_OS_WIN
    return comName(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

QString ComPortMap::storeKey(int number)
{
    return QStringLiteral("ComPort%1").arg(number);
}

int ComPortMap::comNumber(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Exactly four characters must remain after trimming: " com3 " gives 3, while "COM10" gives 0.
    if (trimmed.size() != 4 || !trimmed.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    const int number = trimmed.at(3).digitValue();
    // digitValue() is -1 for a character that is no digit, so "COMx" fails the range test just as
    // "COM7" does.
    return number >= 1 && number <= PortCount ? number : 0;
}

QString ComPortMap::path(int number) const
{
    if (number < 1 || number > PortCount)
        return {};
    return m_paths[number - 1];
}

void ComPortMap::setPath(int number, const QString &path)
{
    if (number < 1 || number > PortCount)
        return;
    const QString trimmed = path.trimmed();
    // A blank path falls back to the default, so a slot cannot be emptied through here.
    m_paths[number - 1] = trimmed.isEmpty() ? defaultPath(number) : trimmed;
}

std::optional<SettingsStore::Failure> ComPortMap::load(SettingsStore &store)
{
    std::optional<SettingsStore::Failure> unreadable;
    for (int number = 1; number <= PortCount; ++number) {
        SettingsStore::Loaded<QString> loaded = store.load(storeKey(number), ValueKind::Text, defaultPath(number));
        SettingsStore::keepFirst(unreadable, loaded.unreadable);
        // Runs after a failure too, so the remaining ports are still loaded. Going through
        // setPath() trims the text and turns an empty one into the default.
        setPath(number, loaded.value);
    }
    return unreadable;
}

SettingsStore::SaveResult ComPortMap::save(SettingsStore &store) const
{
    SettingsStore::SaveResult result;
    // All six saves are attempted even when one fails; the result carries the first failure.
    for (int number = 1; number <= PortCount; ++number)
        SettingsStore::keepFirst(result.failure, store.save(storeKey(number), ValueKind::Text, m_paths[number - 1]).failure);
    return result;
}

QString ComPortMap::resolve(const QString &portArgument) const
{
    // comNumber() gives 0 for anything but a COM name, so "/dev/ttyUSB0" fails this test and is
    // returned unchanged.
    if (const int number = comNumber(portArgument))
        return path(number);
    return portArgument;
}

QString SerialPortDescription::summary() const
{
    QStringList parts;
    if (!description.isEmpty())
        parts << description;
    if (!manufacturer.isEmpty() && manufacturer != description)
        parts << manufacturer;
    // Shown only when both ids are known, each padded to four hex digits: 0x1a2 and 0x2b give "USB
    // 01a2:002b".
    if (vendorId >= 0 && productId >= 0)
        parts << QStringLiteral("USB %1:%2").arg(vendorId, 4, 16, QLatin1Char('0')).arg(productId, 4, 16, QLatin1Char('0'));
    if (!serialNumber.isEmpty())
        parts << Text::tr("序列号 %1").arg(serialNumber);
    return parts.isEmpty() ? path : QStringLiteral("%1  %2").arg(path, parts.join(Text::tr("，")));
}

namespace {

std::function<std::vector<SerialPortDescription>()> &serialPortLister()
{
    // Starts empty, which means the system's list; the setter, the listing and the stamp all share
    // this one object.
    static std::function<std::vector<SerialPortDescription>()> lister;
    return lister;
}

} // namespace

void setSerialPortLister(std::function<std::vector<SerialPortDescription>()> lister)
{
    serialPortLister() = std::move(lister);
}

std::vector<SerialPortDescription> presentSerialPorts()
{
    if (const auto &lister = serialPortLister())
        return lister();
    std::vector<SerialPortDescription> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        SerialPortDescription port;
        port.path = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        // An id the system does not report stays at -1, which summary() tests for.
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        ports.push_back(port);
    }
    return ports;
}

QByteArray serialPortListStamp()
{
    if (serialPortLister())
        return {}; // a list given in place of the system's is read at every look
#ifdef Q_OS_LINUX
    // An adapter plugged in or pulled out adds or removes its node directly in /dev.
    struct stat info {};
    // The nanoseconds tell apart two changes within one second. If stat() fails, control falls
    // through to the empty stamp.
    if (::stat("/dev", &info) == 0)
        return QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec));
#endif
    return {};
}

} // namespace gsmalarm
