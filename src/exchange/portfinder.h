#pragma once

#include "exchange/events.h"
#include "port/comportmap.h"
#include "port/serialport.h"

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

// Every path COM1 to COM6 lead to, in COM order, then every present port none of them leads to.
// Two names of one device (a link and its target) are one candidate.
std::vector<PortCandidate> portCandidates(const ComPortMap &map, const std::vector<SerialPortDescription> &present);

// Asks the candidates with page 1's identity query (its frame and its timing) and nothing else:
// never a write frame. All are asked at the same time, each on its own port object and thread,
// opened for its own question and closed after it; a port another program holds is reported and
// left alone. The factory and the clock are used from those threads at once.
class PortFinder
{
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    PortFinder(PortFactory makePort, Clock &clock);

    // The ports asked, in the candidates' order, each reported as PortProbing then PortProbed from
    // the calling thread; a stop ends it at once, with the ports reported before it (the ports
    // still being asked give up at once and are closed).
    std::vector<ProbeResult> run(const std::vector<PortCandidate> &candidates, EventSink &events);
    ProbeResult probe(const PortCandidate &candidate);

    // From any thread.
    void requestStop() { m_stopRequested = true; }
    // A further reason to stop (a window closing), asked from the calling thread of run().
    void setStopCheck(std::function<bool()> check) { m_stopCheck = std::move(check); }
    bool stopRequested() const { return m_stopRequested || (m_stopCheck && m_stopCheck()); }

private:
    PortFactory m_makePort;
    Clock &m_clock;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_abort{false}; // the ports being asked give up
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
