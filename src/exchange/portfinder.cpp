#include "portfinder.h"

#include "exchange/identityquery.h"
#include "pages/pages.h"
#include "store/settingsstore.h"
#include "store/values.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace gsmalarm {

namespace {

// A device reached by a link and by its own name is one port.
QString deviceKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

std::vector<PortCandidate> portCandidates(const ComPortMap &map, const std::vector<SerialPortDescription> &present)
{
    std::vector<PortCandidate> candidates;
    QStringList keys;
    const auto add = [&](const QString &path) -> PortCandidate & {
        const QString key = deviceKey(path);
        if (const qsizetype index = keys.indexOf(key); index >= 0)
            return candidates[std::size_t(index)];
        keys << key;
        candidates.push_back(PortCandidate{path, {}, {}});
        return candidates.back();
    };
    for (int number = 1; number <= ComPortMap::PortCount; ++number)
        add(map.path(number)).comNumbers << number;
    for (const SerialPortDescription &port : present) {
        PortCandidate &candidate = add(port.path);
        const QString summary = port.summary();
        // The summary starts with the path; the rest describes the adapter.
        candidate.adapter = summary.mid(port.path.size()).trimmed();
    }
    return candidates;
}

PortFinder::PortFinder(PortFactory makePort, Clock &clock)
    : m_makePort(std::move(makePort))
    , m_clock(clock)
{
}

ProbeResult PortFinder::probe(const PortCandidate &candidate)
{
    ProbeResult result;
    result.port = candidate;
    const std::unique_ptr<SerialPort> port = m_makePort();
    // The finder shows its own progress, one line a port; the query itself stays quiet.
    SilentSink quiet;
    ExchangeContext context{*port, m_clock, quiet, candidate.path};
    const IdentityResult identity = queryIdentity(context);
    port->close(); // the query closes it; a port is never left open, whatever happened
    result.outcome = probeOutcome(identity);
    if (identity.answered()) {
        result.model = identity.model;
        result.imei = identity.imei;
        result.reply = identity.reply;
    } else {
        result.detail = identity.openDetail;
    }
    return result;
}

std::vector<ProbeResult> PortFinder::run(const std::vector<PortCandidate> &candidates, EventSink &events)
{
    std::vector<ProbeResult> results;
    const int count = int(candidates.size());
    for (int index = 0; index < count && !stopRequested(); ++index) {
        events.report(event::PortProbing{index, count, candidates[std::size_t(index)]});
        results.push_back(probe(candidates[std::size_t(index)]));
        events.report(event::PortProbed{index, count, results.back()});
    }
    return results;
}

std::vector<const ProbeResult *> devicesFound(const std::vector<ProbeResult> &results)
{
    std::vector<const ProbeResult *> devices;
    for (const ProbeResult &result : results) {
        if (result.outcome == ProbeOutcome::Device)
            devices.push_back(&result);
    }
    return devices;
}

PortChoice choosePortFor(const ProbeResult &device, const std::vector<ProbeResult> &results, const ComPortMap &map,
                         int currentNumber)
{
    PortChoice choice;
    choice.path = device.port.path;
    const QList<int> &leading = device.port.comNumbers;
    if (!leading.isEmpty()) {
        choice.comNumber = leading.contains(currentNumber) ? currentNumber : leading.first();
        return choice;
    }
    // A COM option may be pointed elsewhere when nothing that answers or is in use sits behind it.
    const auto isFree = [&](int number) {
        const QString key = deviceKey(map.path(number));
        for (const ProbeResult &result : results) {
            if (deviceKey(result.port.path) == key)
                return !result.answered() && result.outcome != ProbeOutcome::Busy;
        }
        return true;
    };
    choice.comNumber = std::clamp(currentNumber, 1, int(ComPortMap::PortCount));
    if (!isFree(choice.comNumber)) {
        for (int number = 1; number <= ComPortMap::PortCount; ++number) {
            if (isFree(number)) {
                choice.comNumber = number;
                break;
            }
        }
    }
    choice.mapChanged = true;
    return choice;
}

void choosePortOption(ValueSet &portPageValues, int number)
{
    if (number >= 1 && number <= ComPortMap::PortCount)
        portPageValues.setChosen(QStringLiteral("Option%1").arg(29 + number), true, portPage().settings);
}

bool savePortChoice(SettingsStore &store, const PortChoice &choice, QString *failure)
{
    if (choice.mapChanged) {
        ComPortMap map;
        map.load(store);
        map.setPath(choice.comNumber, choice.path);
        if (!map.save(store)) {
            *failure = store.lastFailure() ? store.lastFailure()->message() : QString();
            return false;
        }
    }
    ValueSet values = loadPageValues(store, portPage());
    choosePortOption(values, choice.comNumber);
    if (!savePageValues(store, portPage(), values)) {
        *failure = saveFailureMessage(store, portPage());
        return false;
    }
    return true;
}

} // namespace gsmalarm
