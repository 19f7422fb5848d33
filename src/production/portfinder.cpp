/*
 * Finds the serial port an alarm device is on and makes it the stored choice. portCandidates
 * merges the COM map with the ports present, PortFinder asks them one after another, and each
 * answer or failure becomes a ProbeOutcome. choosePortFor then picks a COM option from the device
 * found and the results of the search, and savePortChoice stores it. Ports are compared by their
 * canonical path throughout, so a link and its target count as one device.
 */
#include "portfinder.h"

#include "frame/commandframe.h"
#include "link/identityquery.h"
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
    // The canonical path is empty when nothing exists at path; the path as written then serves as
    // the key, so absent ports stay apart from each other.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Only for a failed open. An open that reported no error is handled by probe, which calls it a
// lost line.
ProbeOutcome openOutcome(PortOpenError error)
{
    switch (error) {
    case PortOpenError::NotFound:
        return ProbeOutcome::Missing;
    case PortOpenError::Busy:
        return ProbeOutcome::Busy;
    case PortOpenError::PermissionDenied:
        return ProbeOutcome::NotPermitted;
    case PortOpenError::None:
    case PortOpenError::NotASerialPort:
    case PortOpenError::Other:
        break;
    }
    return ProbeOutcome::NotOpened;
}

} // namespace

// Several options leading to one port are listed together before the arrow. A port without an
// option shows its path alone.
QString PortCandidate::label() const
{
    QStringList coms;
    for (const int number : comNumbers)
        coms << ComPortMap::comName(number);
    QString text = coms.isEmpty() ? path : QStringLiteral("%1 -> %2").arg(coms.join(QStringLiteral("、")), path);
    if (!adapter.isEmpty())
        text += QStringLiteral("（%1）").arg(adapter);
    return text;
}

std::vector<PortCandidate> portCandidates(const ComPortMap &map, const std::vector<SerialPortDescription> &present)
{
    std::vector<PortCandidate> candidates;
    // Runs parallel to candidates: keys[i] belongs to candidates[i], so both grow together.
    QStringList keys;
    // Returns the candidate for path, adding it when its device is new. The reference points into
    // the vector and holds only until the next add. The name seen first is kept, so a link named
    // in the COM map wins over the name under which the system lists the same device.
    const auto add = [&](const QString &path) -> PortCandidate & {
        const QString key = deviceKey(path);
        if (const qsizetype index = keys.indexOf(key); index >= 0)
            return candidates[std::size_t(index)];
        keys << key;
        candidates.push_back(PortCandidate{path, {}, {}});
        return candidates.back();
    };
    // The map goes first, which puts its ports at the front in COM order. If COM1 and COM3 lead to
    // one device, that is one candidate with the numbers 1 and 3.
    for (int number = 1; number <= ComPortMap::PortCount; ++number)
        add(map.path(number)).comNumbers << number;
    for (const SerialPortDescription &port : present) {
        PortCandidate &candidate = add(port.path);
        // Cut by the length of port.path, not of candidate.path: the candidate may carry a link's
        // name of another length.
        const QString summary = port.summary();
        // The summary starts with the path; the rest describes the adapter.
        candidate.adapter = summary.mid(port.path.size()).trimmed();
    }
    return candidates;
}

ProbeOutcome classifyIdentityReply(const QByteArray &reply)
{
    const IdentityReading reading = readIdentityReply(reply);
    switch (reading.shape) {
    case IdentityShape::Identity:
        // A well-formed reply is not enough: only the expected number marks the device, any other
        // points to a wrong port or cable.
        return reading.imei == expectedImei() ? ProbeOutcome::Device : ProbeOutcome::OtherNumber;
    case IdentityShape::Echo:
        return ProbeOutcome::Echo;
    case IdentityShape::WrongLength:
    case IdentityShape::NotDigits:
        break;
    }
    return ProbeOutcome::OtherReply;
}

QString ProbeResult::summary() const
{
    switch (outcome) {
    case ProbeOutcome::Device:
        return QStringLiteral("找到报警器：型号 %1，IMEI号 %2").arg(model, imei);
    case ProbeOutcome::OtherNumber:
        return QStringLiteral("回答的IMEI号是 %1，不是 %2：串口或电缆接错了，不选用").arg(imei, expectedImei());
    case ProbeOutcome::Echo:
        return QStringLiteral("送回了查询本身（环回的插头或别的设备），不是报警器");
    case ProbeOutcome::OtherReply:
    {
        // The bytes themselves: the IMEI field would show nothing of a short reply.
        constexpr int Shown = 16;
        // A reply of 20 bytes is shown as its first 16 in hex followed by the ellipsis; the byte
        // count in the text is that of the whole reply.
        const QString bytes = QString::fromLatin1(reply.left(Shown).toHex(' ').toUpper())
            + (reply.size() > Shown ? QStringLiteral(" …") : QString());
        return QStringLiteral("有回答，但不是报警器的回答（%1 字节：%2）：别的设备或电缆不对，不选用").arg(reply.size()).arg(bytes);
    }
    case ProbeOutcome::Silent:
        return QStringLiteral("没有回答");
    case ProbeOutcome::Busy:
        return detail.isEmpty() ? QStringLiteral("正被其他程序占用，未询问")
                                : QStringLiteral("正被 %1 占用，未询问").arg(detail);
    case ProbeOutcome::Missing:
        return QStringLiteral("不存在（设备未接上），跳过");
    case ProbeOutcome::NotPermitted:
        return detail.isEmpty() ? QStringLiteral("没有使用权限，跳过")
                                : QStringLiteral("没有使用权限（需加入 %1 组），跳过").arg(detail);
    case ProbeOutcome::NotOpened:
        return detail.isEmpty() ? QStringLiteral("无法打开，跳过") : QStringLiteral("无法打开（%1），跳过").arg(detail);
    case ProbeOutcome::LineLost:
        return QStringLiteral("询问时连接中断（设备被拔出？）");
    }
    return {};
}

PortFinder::PortFinder(PortFactory makePort, Clock &clock)
    : m_makePort(std::move(makePort))
    , m_clock(clock)
{
}

// Uses a new port object for each candidate. An answer is judged by its bytes, a port error by the
// open error, and what remains is silence.
ProbeResult PortFinder::probe(const PortCandidate &candidate)
{
    ProbeResult result;
    result.port = candidate;
    const std::unique_ptr<SerialPort> port = m_makePort();
    // The finder shows its own progress, one line a port; the query itself stays quiet.
    IdentityFeedback quiet;
    const IdentityResult identity = runIdentityQuery(candidate.path, *port, m_clock, quiet);
    port->close(); // the query closes it; a port is never left open, whatever happened
    if (identity.answered) {
        result.outcome = classifyIdentityReply(identity.reply);
        result.model = identity.model;
        result.imei = identity.imei;
        result.reply = identity.reply;
    } else if (identity.portError) {
        // A port error without an open error means the port did open and failed afterwards.
        result.outcome = identity.openError == PortOpenError::None ? ProbeOutcome::LineLost
                                                                   : openOutcome(identity.openError);
        result.detail = identity.openDetail;
    } else {
        result.outcome = ProbeOutcome::Silent;
    }
    return result;
}

std::vector<ProbeResult> PortFinder::run(const std::vector<PortCandidate> &candidates, PortFinderFeedback &feedback)
{
    std::vector<ProbeResult> results;
    const int count = int(candidates.size());
    // The stop is checked before each port, so a probe under way is finished and reported. The
    // results may then be fewer than the candidates.
    for (int index = 0; index < count && !stopRequested(); ++index) {
        feedback.probing(index, count, candidates[std::size_t(index)]);
        results.push_back(probe(candidates[std::size_t(index)]));
        feedback.probed(index, count, results.back());
    }
    return results;
}

// The pointers lead into results, which must outlive them and not be changed meanwhile.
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
        // The map already leads to the device, so it stays as it is and mapChanged remains false.
        // With options 2 and 4 leading there, a current 4 is kept and a current 1 becomes 2.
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
    // A current number outside the options is brought to the nearest one: 0 becomes 1. It is kept
    // if free; otherwise the lowest free option is taken, and if there is none this number stands.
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

// Numbers outside the range leave the values untouched. COM1 is Option30 and COM6 is Option35.
void choosePortOption(ValueSet &portPageValues, int number)
{
    if (number >= 1 && number <= ComPortMap::PortCount)
        portPageValues.setChosen(QStringLiteral("Option%1").arg(29 + number), true, portPage().settings);
}

bool savePortChoice(SettingsStore &store, const PortChoice &choice, QString *failure)
{
    // The map goes first: page 1 is switched to the option only once the option leads to the
    // device. On a failure here the page's values are not touched.
    if (choice.mapChanged) {
        ComPortMap map;
        map.load(store);
        map.setPath(choice.comNumber, choice.path);
        if (!map.save(store)) {
            *failure = store.lastFailure() ? store.lastFailure()->message() : QString();
            return false;
        }
    }
    // Starts from the stored values, so the page's other settings are saved back as they were.
    ValueSet values = loadPageValues(store, portPage());
    choosePortOption(values, choice.comNumber);
    if (!savePageValues(store, portPage(), values)) {
        *failure = saveFailureMessage(store, portPage());
        return false;
    }
    return true;
}

} // namespace gsmalarm
