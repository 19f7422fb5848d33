// The port finder against fake ports: what each kind of port is taken for, that only the identity
// query is ever sent and every port is closed, the order of the search and its stop, and the
// COM option chosen for the device found.
#include "frame/commandframe.h"
#include "exchange/portfinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace gsmalarm;
using namespace std::chrono_literals;

namespace {

// Nine bytes hold 18 digits, two to a byte, and seven ASCII characters follow: 16 bytes. The probe
// test gets its "too long" case by adding one byte to this.
const QByteArray DeviceReply = QByteArray::fromHex("123456789055559999") + QByteArrayLiteral("SIM-1.0");

// How the fake port at one path behaves.
struct FakeBehaviour
{
    // With these defaults, an empty {} in a test means a port that opens and never answers. A path
    // without any entry is a different case: open() reports it as not found.
    PortOpenError openError = PortOpenError::None;
    QString openDetail;
    QByteArray reply; // arrives right after the query; empty: silent
};

// Everything the fake ports saw, by path.
struct PortLog
{
    // Only successful opens are counted, and close() counts only when the port was open. Equal
    // numbers therefore mean that every open had its close, and a port that failed to open stays
    // at 0 and 0.
    int opens = 0;
    int closes = 0;
    std::vector<QByteArray> sent;
    bool leftOpen = false;
};

// The finder asks its ports from several threads at once.
std::mutex logMutex;

// Each instance keeps its own name, buffer and open state, while the two maps belong to the
// fixture and are shared by every port of a search. Writes to the logs need logMutex. The
// behaviours are read without a lock, so a test must not change them while a search is running.
class FakePort : public SerialPort
{
public:
    FakePort(const std::map<QString, FakeBehaviour> &behaviours, std::map<QString, PortLog> &logs)
        : m_behaviours(behaviours), m_logs(logs)
    {
    }
    ~FakePort() override
    {
        const std::lock_guard lock(logMutex);
        // The flag is only ever raised: a later port at the same path that closes properly must
        // not hide an earlier one destroyed while open.
        m_logs[m_name].leftOpen = m_logs[m_name].leftOpen || m_open;
    }

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool open(PortOpenError *error, QString *detail) override
    {
        const auto it = m_behaviours.find(m_name);
        const FakeBehaviour behaviour = it == m_behaviours.end() ? FakeBehaviour{PortOpenError::NotFound, {}, {}} : it->second;
        *error = behaviour.openError;
        *detail = behaviour.openDetail;
        m_reply = behaviour.reply;
        m_open = behaviour.openError == PortOpenError::None;
        const std::lock_guard lock(logMutex);
        // The lock is needed even though each path has its own entry, because operator[] may
        // insert into the map while another thread uses it.
        m_logs[m_name].opens += m_open ? 1 : 0;
        return m_open;
    }
    void close() override
    {
        const std::lock_guard lock(logMutex);
        if (m_open)
            ++m_logs[m_name].closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &bytes) override
    {
        const std::lock_guard lock(logMutex);
        m_logs[m_name].sent.push_back(bytes);
        // The reply is queued by the query itself, so a port that is never asked has nothing to
        // read. A second query would queue a second reply.
        m_buffer += m_reply;
        return true;
    }
    int inBufferCount() override { return int(m_buffer.size()); }
    QByteArray input(int maxBytes) override
    {
        // Takes at most maxBytes and leaves the rest, so a caller may collect a reply in several
        // pieces.
        const QByteArray taken = m_buffer.left(maxBytes);
        m_buffer.remove(0, taken.size());
        return taken;
    }
    // The reply is there as soon as the query is sent.
    bool waitForInput(std::chrono::milliseconds) override { return false; }

private:
    const std::map<QString, FakeBehaviour> &m_behaviours;
    std::map<QString, PortLog> &m_logs;
    QString m_name;
    bool m_open = false;
    QByteArray m_reply;
    QByteArray m_buffer;
};

// Time that only the waits move on, each by its own length: the total is what one port's question
// waited. Shared by the threads of a search, which then move it on together.
class SleepTotal : public Clock
{
public:
    TimePoint now() const override
    {
        const std::lock_guard lock(m_mutex);
        return TimePoint(total);
    }
    void sleepUntil(TimePoint moment) override
    {
        const std::lock_guard lock(m_mutex);
        // Nothing really sleeps here. Taking the maximum keeps time from running backwards when
        // threads wait for different moments: waits until 340 ms and until 1000 ms leave the total
        // at 1000, whichever comes first, not at 1340.
        total = std::max(total, std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()));
    }
    // Public so that a test can reset and read it directly. That access takes no lock, so it
    // belongs before or after a search, not during one.
    std::chrono::milliseconds total{0};

private:
    mutable std::mutex m_mutex;
};

class RecordingProgress : public EventSink
{
public:
    // Called from inside report(), after the line is recorded, with the index counted from 0. A
    // stop requested here therefore falls between one port's result and the next port's report.
    std::function<void(int)> afterProbe;
    QStringList events;
    void report(const ExchangeEvent &event) override
    {
        // The generic last lambda swallows the other events. std::visit needs a handler for every
        // alternative, so the code would not compile without it.
        std::visit(Overloaded{
            [&](const event::PortProbing &e) {
                events << QStringLiteral("probing %1/%2 %3").arg(e.index + 1).arg(e.count).arg(e.port.path);
            },
            [&](const event::PortProbed &e) {
                events << QStringLiteral("probed %1").arg(e.index + 1);
                if (afterProbe)
                    afterProbe(e.index);
            },
            [](const auto &) {},
        }, event);
    }
};

class PortFinderTest : public ::testing::Test
{
protected:
    PortFinder makeFinder()
    {
        // The factory captures the fixture and every port it makes refers to the fixture's maps,
        // so a finder must not outlive the test that made it.
        return PortFinder([this] { return std::make_unique<FakePort>(behaviours, logs); }, clock);
    }
    static PortCandidate candidate(const QString &path, QList<int> coms = {})
    {
        return PortCandidate{path, coms, {}};
    }

    std::map<QString, FakeBehaviour> behaviours;
    // Entries pile up over all finders of one test, since nothing clears them between runs.
    std::map<QString, PortLog> logs;
    SleepTotal clock;
};

} // namespace

TEST_F(PortFinderTest, EachKindOfPortIsTakenForWhatItIsAndOnlyAskedItsIdentity)
{
    const QByteArray query = identityQueryFrame().bytes();
    struct Case
    {
        const char *name;
        FakeBehaviour behaviour;
        ProbeOutcome expected;
        QString imei;
        // Measured on the fake clock: 340 ms once anything at all has arrived, the full 1000 ms
        // for silence, and 0 for a port that did not open.
        std::chrono::milliseconds sleeps; // the identity query's own waits
    };
    // The number is reported even for replies that are not a device's. In "too long" the last
    // seven of 17 bytes are set aside and ten remain, so the S (0x53) ends up as the digits 53.
    // "hex letters" has the right length but fails because its number is not all decimal digits.
    const std::vector<Case> cases = {
        {"device", {PortOpenError::None, {}, DeviceReply}, ProbeOutcome::Device, QStringLiteral("123456789055559999"), 340ms},
        {"another IMEI", {PortOpenError::None, {}, QByteArray::fromHex("350000000000000001") + "ABCDEFG"},
         ProbeOutcome::OtherNumber, QStringLiteral("350000000000000001"), 340ms},
        {"echo", {PortOpenError::None, {}, query}, ProbeOutcome::Echo, QStringLiteral("43"), 340ms},
        {"short", {PortOpenError::None, {}, QByteArray::fromHex("1234567890")}, ProbeOutcome::OtherReply, QString(), 340ms},
        {"hex letters", {PortOpenError::None, {}, QByteArray::fromHex("1234567890ABCDEF99") + "SIM-1.0"},
         ProbeOutcome::OtherReply, QStringLiteral("1234567890ABCDEF99"), 340ms},
        {"too long", {PortOpenError::None, {}, DeviceReply + "X"}, ProbeOutcome::OtherReply, QStringLiteral("12345678905555999953"), 340ms},
        {"silent", {}, ProbeOutcome::Silent, QString(), 1000ms},
        {"busy", {PortOpenError::Busy, QStringLiteral("minicom（进程 42）"), {}}, ProbeOutcome::Busy, QString(), 0ms},
        {"missing", {PortOpenError::NotFound, {}, {}}, ProbeOutcome::Missing, QString(), 0ms},
        {"not permitted", {PortOpenError::PermissionDenied, QStringLiteral("dialout"), {}}, ProbeOutcome::NotPermitted, QString(), 0ms},
        {"not a port", {PortOpenError::NotASerialPort, {}, {}}, ProbeOutcome::NotOpened, QString(), 0ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own for each case keeps the log checks below free of what earlier cases
        // did.
        const QString path = QStringLiteral("/dev/fake-%1").arg(QLatin1String(c.name));
        behaviours[path] = c.behaviour;
        // The clock is shared by all cases and only moves forward, so it has to be reset for the
        // total to be this probe's alone.
        clock.total = 0ms;
        PortFinder finder = makeFinder();
        const ProbeResult result = finder.probe(candidate(path));
        EXPECT_EQ(result.outcome, c.expected);
        EXPECT_EQ(result.imei, c.imei);
        EXPECT_EQ(clock.total, c.sleeps);
        EXPECT_EQ(result.detail, c.behaviour.openDetail);
        EXPECT_FALSE(result.summary().isEmpty());
        const PortLog &log = logs[path];
        EXPECT_FALSE(log.leftOpen);
        EXPECT_EQ(log.opens, log.closes);
        // Comparing the whole list also catches a repeated query, not just a wrong one.
        if (c.behaviour.openError == PortOpenError::None)
            EXPECT_EQ(log.sent, std::vector<QByteArray>{query});
        else
            EXPECT_TRUE(log.sent.empty());
    }
}

TEST_F(PortFinderTest, AsksAllPortsAtOnceReportsThemInOrderAndStopsAtOnce)
{
    behaviours[QStringLiteral("/dev/a")] = {PortOpenError::None, {}, DeviceReply};
    behaviours[QStringLiteral("/dev/b")] = {};
    behaviours[QStringLiteral("/dev/c")] = {PortOpenError::None, {}, DeviceReply};
    const std::vector<PortCandidate> all = {candidate(QStringLiteral("/dev/a")), candidate(QStringLiteral("/dev/b")),
                                            candidate(QStringLiteral("/dev/c"))};
    {
        PortFinder finder = makeFinder();
        RecordingProgress progress;
        const std::vector<ProbeResult> results = finder.run(all, progress);
        ASSERT_EQ(results.size(), 3u);
        // /dev/b never answers while /dev/c does, yet b is reported first: the reports follow the
        // order of the list, not the order of the answers.
        EXPECT_EQ(progress.events, QStringList({"probing 1/3 /dev/a", "probed 1", "probing 2/3 /dev/b", "probed 2",
                                                "probing 3/3 /dev/c", "probed 3"}));
        EXPECT_EQ(devicesFound(results).size(), 2u);
    }
    {
        PortFinder finder = makeFinder();
        RecordingProgress progress;
        progress.afterProbe = [&](int index) {
            // Index 1 is /dev/b, the second port. Its result is kept and /dev/c is dropped, even
            // if c has already been asked: two results and two pairs of events.
            if (index == 1)
                finder.requestStop();
        };
        const std::vector<ProbeResult> results = finder.run(all, progress);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[1].outcome, ProbeOutcome::Silent);
        EXPECT_EQ(progress.events.size(), 4);
    }
    {
        // Stopped before the first answer: nothing is reported as asked.
        PortFinder finder = makeFinder();
        RecordingProgress progress;
        const std::vector<PortCandidate> silent = {candidate(QStringLiteral("/dev/b")), candidate(QStringLiteral("/dev/b2"))};
        // Without this entry the fake would report /dev/b2 as not found instead of silent.
        behaviours[QStringLiteral("/dev/b2")] = {};
        // Turns true as soon as the first "probing" line is recorded, so the stop comes while that
        // port's answer is still awaited. The line then stays without its "probed" partner.
        finder.setStopCheck([&] { return !progress.events.isEmpty(); });
        EXPECT_TRUE(finder.run(silent, progress).empty());
        EXPECT_EQ(progress.events, QStringList({"probing 1/2 /dev/b"}));
    }
    // Every port asked was closed, also those cut short, and none heard anything but the query.
    for (const auto &[path, log] : logs) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_FALSE(log.leftOpen);
        // The log covers all three searches above, so a path may have been opened more than once;
        // only the balance matters.
        EXPECT_EQ(log.opens, log.closes);
        for (const QByteArray &frame : log.sent)
            EXPECT_EQ(frame, identityQueryFrame().bytes());
    }
}

TEST(PortCandidates, EveryComTargetAndEveryPresentPortOnceEach)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    const QString link = dir.filePath(QStringLiteral("by-id-adapter"));
    // An ordinary empty file serves as the device, so that the link made next has an existing
    // target.
    QFile(device).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(device, link));

    ComPortMap map;
    // Every option first gets a distinct path in the temporary folder, so the result does not
    // depend on the map's defaults or on the ports of the machine running the test.
    for (int number = 1; number <= ComPortMap::PortCount; ++number)
        map.setPath(number, dir.filePath(QStringLiteral("missing%1").arg(number)));
    // COM2 holds the link while the adapter below is described by the link's target. They must be
    // matched as one port: the expected label keeps the link's path but carries the adapter's
    // description, and ttyUSB0 gets no line of its own.
    map.setPath(2, link);
    map.setPath(5, dir.filePath(QStringLiteral("missing1")));
    SerialPortDescription adapter;
    adapter.path = device;
    adapter.description = QStringLiteral("FT232R USB UART");
    adapter.manufacturer = QStringLiteral("FTDI");
    adapter.serialNumber = QStringLiteral("A50285BI");
    SerialPortDescription builtIn;
    // No COM option leads here, so it is expected after the mapped ports and without a COM name.
    builtIn.path = dir.filePath(QStringLiteral("ttyS9"));

    const std::vector<PortCandidate> candidates = portCandidates(map, {adapter, builtIn});
    QStringList labels;
    for (const PortCandidate &c : candidates)
        labels << c.label().replace(dir.path(), QStringLiteral("D"));
    // COM5 shares COM1's path and is merged into its line. Six options thus give five lines, and
    // ttyS9 adds the sixth.
    EXPECT_EQ(labels, QStringList({
                          "COM1、COM5 -> D/missing1",
                          "COM2 -> D/by-id-adapter（FT232R USB UART，FTDI，序列号 A50285BI）",
                          "COM3 -> D/missing3",
                          "COM4 -> D/missing4",
                          "COM6 -> D/missing6",
                          "D/ttyS9",
                      }));
}

TEST(ChoosePortFor, KeepsAComOptionThatLeadsThereElsePointsAFreeOneAtTheDevice)
{
    ComPortMap map;
    for (int number = 1; number <= ComPortMap::PortCount; ++number)
        map.setPath(number, QStringLiteral("/dev/com%1").arg(number));
    const auto result = [](const QString &path, QList<int> coms, ProbeOutcome outcome) {
        ProbeResult r;
        r.port = PortCandidate{path, coms, {}};
        r.outcome = outcome;
        return r;
    };
    // COM1 busy, COM2 answers junk, COM3 missing, COM4 silent; COM5 and COM6 lead to the device in
    // the first cases, elsewhere in the others.
    std::vector<ProbeResult> results = {
        result(QStringLiteral("/dev/com1"), {1}, ProbeOutcome::Busy),
        result(QStringLiteral("/dev/com2"), {2}, ProbeOutcome::OtherReply),
        result(QStringLiteral("/dev/com3"), {3}, ProbeOutcome::Missing),
        result(QStringLiteral("/dev/com4"), {4}, ProbeOutcome::Silent),
    };
    const ProbeResult behindTwo = result(QStringLiteral("/dev/com5"), {5, 6}, ProbeOutcome::Device);
    const ProbeResult unmapped = result(QStringLiteral("/dev/ttyUSB0"), {}, ProbeOutcome::Device);
    // Take the unmapped device with current 1: COM1 is busy and COM2 gave some reply, so both are
    // passed over, and the missing COM3 is pointed at the device. With current 4 the silent COM4
    // is itself free and is kept, although COM3 comes earlier.
    struct Case { const ProbeResult *device; int current; int expectedCom; bool expectedMapChange; };
    const std::vector<Case> cases = {
        {&behindTwo, 6, 6, false}, // the chosen option already leads there
        {&behindTwo, 1, 5, false}, // the first that does
        {&unmapped, 4, 4, true},   // the chosen option leads to a silent port: point it at the device
        {&unmapped, 3, 3, true},
        {&unmapped, 1, 3, true},   // COM1 is in use and COM2 answers: the first free one
        {&unmapped, 2, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        // The results list only COM1 to COM4; the device is passed separately and is not among
        // them.
        const PortChoice choice = choosePortFor(*c.device, results, map, c.current);
        EXPECT_EQ(choice.comNumber, c.expectedCom);
        EXPECT_EQ(choice.mapChanged, c.expectedMapChange);
        // The path is the found device's in every case, whether or not the map has to change.
        EXPECT_EQ(choice.path, c.device->port.path);
    }
}
