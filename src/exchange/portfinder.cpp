#include "portfinder.h"

#include "exchange/identityquery.h"
#include "pages/pages.h"
#include "store/settingsstore.h"
#include "store/values.h"

#include "port/stoppable.h"

#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace gsmalarm {

namespace {

// How often a search that waits for a port's answer asks whether it should stop.
constexpr std::chrono::milliseconds AnswerStopCheckInterval{10};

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
    const std::unique_ptr<SerialPort> made = m_makePort();
    // A search that stops ends every question at once: the line is then gone for the query.
    StoppablePort port(*made, m_abort);
    StoppableClock clock(m_clock, m_abort);
    // The finder shows its own progress, one line a port; the query itself stays quiet.
    SilentSink quiet;
    ExchangeContext context{port, clock, quiet, candidate.path};
    const IdentityResult identity = queryIdentity(context);
    made->close(); // the query closes it; a port is never left open, whatever happened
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
    const std::size_t count = candidates.size();
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<ProbeResult> answers(count); // each written once, by its own thread, under mutex
    std::vector<bool> done(count, false);

    // Every port is asked at once, each from its own thread (a port belongs to the thread that
    // opened it), so that the search takes one identity window, not one per port.
    m_abort = false;
    std::vector<std::unique_ptr<QThread>> threads;
    if (!stopRequested()) {
        for (std::size_t index = 0; index < count; ++index) {
            threads.emplace_back(QThread::create([&, index] {
                ProbeResult result = probe(candidates[index]);
                {
                    const std::lock_guard lock(mutex);
                    answers[index] = std::move(result);
                    done[index] = true;
                }
                answered.notify_all();
            }));
            threads.back()->setObjectName(QStringLiteral("probe"));
            threads.back()->start();
        }
    }

    // Reported in the listing's order, as if asked one after another; a stop ends the search at
    // once: nothing more is reported.
    std::vector<ProbeResult> results;
    for (std::size_t index = 0; index < count && !stopRequested(); ++index) {
        events.report(event::PortProbing{int(index), int(count), candidates[index]});
        {
            std::unique_lock lock(mutex);
            while (!done[index] && !stopRequested())
                answered.wait_for(lock, AnswerStopCheckInterval);
            if (stopRequested())
                break;
            results.push_back(answers[index]);
        }
        events.report(event::PortProbed{int(index), int(count), results.back()});
    }
    m_abort = true;
    for (const std::unique_ptr<QThread> &thread : threads)
        thread->wait();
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
        if (const SettingsStore::SaveResult saved = map.save(store); !saved) {
            *failure = saved.failure->message();
            return false;
        }
    }
    ValueSet values = loadPageValues(store, portPage()).value;
    choosePortOption(values, choice.comNumber);
    if (const SettingsStore::SaveResult saved = savePageValues(store, portPage(), values); !saved) {
        *failure = saveFailureMessage(*saved.failure, portPage());
        return false;
    }
    return true;
}

} // namespace gsmalarm
