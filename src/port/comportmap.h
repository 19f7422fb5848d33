#pragma once

#include "store/settingsstore.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace gsmalarm {

class ValueSet;

// Where COM1 to COM6 lead on this machine. Page 1 keeps the user's choice of COM1..COM6; this map
// turns the number into a device path. Kept in the store folder as the text values ComPort1..ComPort6.
class ComPortMap
{
public:
    static constexpr int PortCount = 6;

    ComPortMap(); // the defaults

    // /dev/ttyS0../dev/ttyS5 on Linux, COM1..COM6 on Windows.
    static QString defaultPath(int number);
    static QString storeKey(int number); // "ComPort1".."ComPort6"
    // 1..6 for "COM1".."COM6" in any letter case, else 0.
    static int comNumber(const QString &name);
    static QString comName(int number) { return QStringLiteral("COM%1").arg(number); }

    QString path(int number) const;
    void setPath(int number, const QString &path);

    // Loads the six paths; a missing or empty value is the default (and is written as such).
    // Gives the first value file that could not be read (its path is then the default).
    std::optional<SettingsStore::Failure> load(SettingsStore &store);
    SettingsStore::SaveResult save(SettingsStore &store) const;

    // A port argument: COM1..COM6 through the map, anything else is taken as a device path.
    QString resolve(const QString &portArgument) const;

private:
    std::array<QString, PortCount> m_paths;
};

// A serial port present on this machine, for the user to pick from.
struct SerialPortDescription
{
    QString path;
    QString description;
    QString manufacturer;
    QString serialNumber;
    int vendorId = -1;  // -1 when not known
    int productId = -1;

    // One line for a list: path, then what is known about the adapter.
    QString summary() const;
};

// The serial ports present, as the system lists them (or as setSerialPortLister says).
std::vector<SerialPortDescription> presentSerialPorts();

// A cheap stamp of the list presentSerialPorts() would give: it changes when a device is added to or
// removed from the system (the device folder's modification time), so that the list itself, which
// costs a lot of system calls, is read again only then. Empty when no such stamp exists here: the
// list must then be read to know.
QByteArray serialPortListStamp();

// Replaces the system's list, for tests that plug and pull adapters without hardware; an empty
// function restores the system's list.
void setSerialPortLister(std::function<std::vector<SerialPortDescription>()> lister);

} // namespace gsmalarm
