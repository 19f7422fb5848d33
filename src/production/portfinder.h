#pragma once

#include "link/comportmap.h"
#include "link/serialport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gsmalarm {

class SettingsStore;
class ValueSet;

// A port worth asking: a serial port present on this machine, or a path a COM option leads to.
struct PortCandidate
{
    QString path;
    QList<int> comNumbers; // the COM options (1..6) whose map entry leads here
    QString adapter;       // what is known of the adapter (maker, serial number); empty for a plain path

    // "COM2 -> /dev/ttyUSB0（FT232R USB UART，FTDI，序列号 A50285BI）"
    QString label() const;
};

// Every path COM1 to COM6 lead to, in COM order, then every present port none of them leads to.
// Two names of one device (a link and its target) are one candidate.
std::vector<PortCandidate> portCandidates(const ComPortMap &map, const std::vector<SerialPortDescription> &present);

enum class ProbeOutcome {
    Device,       // a well-formed identity reply showing the IMEI of a correctly connected device
    OtherNumber,  // a well-formed identity reply with another number: a wrong port or cable
    Echo,         // our own query came back: a loop-back plug, or a modem echoing, not the device
    OtherReply,   // an answer of another shape: another device or a wrong cable
    Silent,       // opened, asked, no answer within the identity query's wait
    Busy,         // another program holds the port; not touched
    Missing,      // nothing at that path
    NotPermitted, // we may not open it
    NotOpened,    // could not be opened for another reason (not a serial port, ...)
    LineLost,     // opened, then lost while asking (an adapter pulled out)
};

struct ProbeResult
{
    PortCandidate port;
    ProbeOutcome outcome = ProbeOutcome::Silent;
    QString model;     // what page 1's model field would show (answered ports)
    QString imei;      // what page 1's IMEI field would show (answered ports)
    QByteArray reply;  // the bytes read
    QString detail;    // who holds a busy port, the group that may use it, the open error

    bool answered() const
    {
        return outcome == ProbeOutcome::Device || outcome == ProbeOutcome::OtherNumber || outcome == ProbeOutcome::Echo
            || outcome == ProbeOutcome::OtherReply;
    }
    // One line for a list: what happened at this port, in Chinese.
    QString summary() const;
};

// What a reply is, by its shape.
ProbeOutcome classifyIdentityReply(const QByteArray &reply);

// Progress of a search, called on the searching thread.
class PortFinderFeedback
{
public:
    virtual ~PortFinderFeedback() = default;
    virtual void probing(int index, int count, const PortCandidate &port) = 0;
    virtual void probed(int index, int count, const ProbeResult &result) = 0;
};

// Asks each candidate in turn with page 1's identity query (its frame and its timing) and nothing
// else: never a write frame. Each port is opened for its own question and closed before the next;
// a port another program holds is reported and left alone.
class PortFinder
{
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    PortFinder(PortFactory makePort, Clock &clock);

    // The ports asked before a stop, in order; a stop takes effect between two ports.
    std::vector<ProbeResult> run(const std::vector<PortCandidate> &candidates, PortFinderFeedback &feedback);
    ProbeResult probe(const PortCandidate &candidate);

    // From any thread.
    void requestStop() { m_stopRequested = true; }
    // A further reason to stop, asked between ports (a window closing).
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    bool stopRequested() const { return m_stopRequested || (m_stopCheck && m_stopCheck()); }

private:
    PortFactory m_makePort;
    Clock &m_clock;
    std::atomic<bool> m_stopRequested{false};
    std::function<bool()> m_stopCheck;
};

// The results that found the device.
std::vector<const ProbeResult *> devicesFound(const std::vector<ProbeResult> &results);

// How to reach a found device from page 1: the COM option to choose, and the map entry to change
// when no COM option leads there yet.
struct PortChoice
{
    int comNumber = 0;
    bool mapChanged = false;
    QString path;
};

// Keeps the chosen COM option when it leads to the device; else the first one that does; else
// points a COM option at the device: the chosen one, unless it leads to something that answered
// or is in use, then the first that leads nowhere.
PortChoice choosePortFor(const ProbeResult &device, const std::vector<ProbeResult> &results, const ComPortMap &map,
                         int currentNumber);

// Chooses COM option number (1..6) among page 1's values.
void choosePortOption(ValueSet &portPageValues, int number);

// Makes the choice the stored one: page 1's COM option and, when changed, the COM map. False when a
// value could not be saved; failure then says which.
bool savePortChoice(SettingsStore &store, const PortChoice &choice, QString *failure);

} // namespace gsmalarm
