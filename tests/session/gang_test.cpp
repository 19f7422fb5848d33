// A station with one lane per port, in this process on simulated devices: lanes that write at the
// same time, lanes that fail on their own, the numbers they share and the log's port column.
#include "exchange/station.h"
#include "record/csvlog.h"
#include "session/stationsession.h"
#include "sim/simulatedport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

using namespace gsmalarm;

namespace {

// Eight columns with the port last. The tests compare this text exactly and read fields by
// position, device number at index 0 and port at index 7, so a change of column order must be made
// here and there together. OldHeader is the same line without the last column.
const QString Header = QStringLiteral("device,time,imei,result,pages,page_results,values_sha256,port");
const QString OldHeader = QStringLiteral("device,time,imei,result,pages,page_results,values_sha256");

// What the session passes on, by lane, on its own thread; until says when the test has seen
// enough, and the session is then stopped.
class LaneEvents : public EventSink
{
public:
    // An event that comes without a lane takes the same path as the others, so it too is followed
    // by the until check.
    void report(const ExchangeEvent &event) override { reportOnLane(QString(), event); }
    void reportOnLane(const QString &lane, const ExchangeEvent &event) override
    {
        // Event kinds other than these three are not kept, but until is still asked after them.
        if (const auto *done = std::get_if<event::DeviceDone>(&event))
            done_[lane].push_back(done->record);
        else if (const auto *notice = std::get_if<event::LineNotice>(&event))
            notices[lane] << notice->message;
        else if (std::holds_alternative<event::DeviceFound>(event))
            ++found[lane];
        // The check comes after the event is stored, so until sees the event that has just
        // arrived. Both members are set after the session is built, since the session takes this
        // sink in its constructor. Once the condition holds, each later event for which it still
        // holds asks for the stop again.
        if (session && until && until(*this))
            session->requestStop();
    }

    // Reading these maps with [] adds an empty entry for a lane that was never heard of. Tests
    // that check that a lane has no device must therefore use count, and must do so before any []
    // on that lane.
    std::map<QString, std::vector<StationRecord>> done_;
    std::map<QString, QStringList> notices;
    std::map<QString, int> found;
    StationSession *session = nullptr;
    std::function<bool(const LaneEvents &)> until;
};

// Stops the session when a test's condition never comes, so that a fault fails the test
// instead of hanging it.
class Watchdog
{
public:
    // The session is held by reference, so the watchdog must be declared after it and is then
    // destroyed first. The lambda also uses the mutex and flags, which exist by the time the
    // thread is started in the constructor body.
    Watchdog(StationSession &session, std::chrono::seconds limit)
        : m_thread(QThread::create([this, &session, limit] {
            std::unique_lock lock(m_mutex);
            // wait_for gives back the value of m_done, so the branch runs only when the limit
            // passes with m_done still false. The predicate also covers a finish that comes before
            // the wait has begun, whose notify would otherwise be lost, and wake-ups without
            // cause.
            if (!m_wake.wait_for(lock, limit, [this] { return m_done; })) {
                m_fired = true;
                session.requestStop();
            }
        }))
    {
        m_thread->start();
    }
    // When an ASSERT leaves the test early, this still ends the thread, as a QThread must not be
    // destroyed while it runs. After an explicit finish the second call finds the thread ended and
    // returns at once.
    ~Watchdog() { finish(); }
    // False when it had to stop the session.
    bool finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        // The thread has ended once wait returns, so m_fired can be read below without the lock.
        m_thread->wait();
        return !m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::unique_ptr<QThread> m_thread;
};

// An adapter that is plugged in or out from another thread: while out, its port is not found.
class Adapter : public ForwardingPort
{
public:
    explicit Adapter(SerialPort &inner) : ForwardingPort(inner) {}
    bool open(PortOpenError *error, QString *detail) override
    {
        // The plug is looked at on each open, so a lane that tries again finds the port as soon as
        // the flag is set. While it is out, the inner port is not touched.
        if (!plugged.load()) {
            *error = PortOpenError::NotFound;
            return false;
        }
        return ForwardingPort::open(error, detail);
    }
    // Atomic because the test sets it while the station may be opening the port. It starts out
    // false, so the first open fails unless the test plugs it in before.
    std::atomic<bool> plugged{false};
};

class GangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder or store.
        ASSERT_TRUE(m_folder.isValid());
        storeDir = m_folder.filePath(QStringLiteral("store"));
        logPath = m_folder.filePath(QStringLiteral("station.csv"));
        // This store lives only until SetUp ends. The tests that run a session open the same
        // folder again with a store of their own.
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
    }

    // A plan with one lane per label, each on a port of that name.
    StationPlan plan(const QStringList &labels, int count = 0)
    {
        StationRequest request;
        request.logPath = logPath;
        request.storeFolder = storeDir;
        request.stationName = QStringLiteral("bench-1");
        if (count > 0)
            request.count = QString::number(count);
        // The label COM1 gives the path /dev/sim-COM1. The notices are searched for that path, so
        // the prefix here and the one in the tests must stay the same.
        for (const QString &label : labels)
            request.lanes.push_back(StationLane{label, QStringLiteral("/dev/sim-") + label});
        StationPlan planned;
        // planStation returns a problem, so an empty result means success. EXPECT is used because
        // ASSERT returns without a value and cannot stand in a function that returns one.
        EXPECT_FALSE(planStation(request, &planned).has_value());
        return planned;
    }

    // Gives the data rows only: the header is checked and taken off, so index 0 is the first
    // device. The newline at the end of the file would give an empty last row, which the split
    // skips.
    QStringList logRows() const
    {
        QFile file(logPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_FALSE(rows.isEmpty());
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first(), Header);
            rows.removeFirst();
        }
        return rows;
    }

    QString storeDir;
    QString logPath;
    QTemporaryDir m_folder;
};

TEST(DeviceNumbers, ThreadsTakingAtOnceNeverShareANumber)
{
    DeviceNumbers numbers;
    numbers.raise(18);
    constexpr int Threads = 8;
    constexpr int Each = 2000;
    // Sized before the threads start, so the outer vector never moves its elements, and each
    // thread appends only to its own. The shared DeviceNumbers is then the only thing the threads
    // contend for.
    std::vector<std::vector<qint64>> taken(Threads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back(QThread::create([&numbers, &taken, t] {
            for (int i = 0; i < Each; ++i)
                taken[std::size_t(t)].push_back(numbers.take());
        }));
        threads.back()->start();
    }
    QSet<qint64> all;
    for (int t = 0; t < Threads; ++t) {
        // Each thread is waited for before its numbers are read.
        threads[std::size_t(t)]->wait();
        for (const qint64 number : taken[std::size_t(t)])
            all.insert(number);
    }
    // A number taken twice would go into the set once and make it smaller. 8 threads with 2000
    // takes each give 16000 numbers, 18 to 16017, and the next one is 16018.
    EXPECT_EQ(all.size(), Threads * Each);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 18);
    EXPECT_EQ(numbers.peek(), 18 + Threads * Each);
}

TEST_F(GangTest, FourDevicesOnFourLanesAreEachWrittenOnceWithTheirOwnNumberAndPort)
{
    // A row already in the log: the lanes number on above it.
    {
        // The block closes the file, so the row is on disk before the session opens the log. Its
        // number is 17, so the four devices must get 18 to 21.
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((Header + QStringLiteral("\n17,2026-12-17T08:00:00Z,123456789055559999,PASS,2-7,2:ok,ab,COM1\n")).toUtf8());
    }
    const QStringList labels = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
    sim::Options paced;
    paced.pace = true;
    // The devices own the ports and the session gets only plain pointers in the order of the
    // labels. They are declared before the session and so outlive it.
    std::vector<std::unique_ptr<sim::SimulatedPort>> devices;
    std::vector<SerialPort *> ports;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(std::make_unique<sim::SimulatedPort>(paced));
        ports.push_back(devices.back().get());
    }
    SystemClock clock;
    SettingsStore store(storeDir);
    ASSERT_TRUE(store.prepare());
    LaneEvents events;
    // The count of 4 ends this run. Neither session nor until is set on the events, so apart from
    // the count only the watchdog can stop it.
    StationSession session(plan(labels, 4), ports, clock, store, events);
    QString error;
    ASSERT_EQ(session.start(&error), StationSession::StartFailure::None) << qPrintable(error);
    Watchdog watchdog(session, std::chrono::seconds(30));
    EXPECT_EQ(session.run(), 4);
    EXPECT_TRUE(watchdog.finish()) << "the station did not end after 4 devices";
    EXPECT_TRUE(session.succeeded());
    EXPECT_EQ(session.tally().passed, 4);

    // Each device once, every page once, on its own lane.
    QSet<qint64> numbers;
    for (const QString &label : labels) {
        SCOPED_TRACE(qPrintable(label));
        ASSERT_EQ(events.done_[label].size(), 1u);
        EXPECT_TRUE(events.done_[label].front().passed());
        EXPECT_EQ(events.done_[label].front().port, label);
        numbers.insert(events.done_[label].front().sequence);
    }
    // Compared as a set, since which lane takes which number depends on timing.
    EXPECT_EQ(numbers, (QSet<qint64>{18, 19, 20, 21}));
    for (const auto &device : devices) {
        std::vector<int> codes;
        for (const QByteArray &frame : device->framesReceived()) {
            // The code is read at index 7, so shorter frames are passed over. 0x31 is left out, so
            // the test does not fix how often it is sent.
            if (frame.size() > 7 && frame.at(7) != 0x31)
                codes.push_back(frame.at(7));
        }
        // Comparing the whole vector holds the order as well and fails on a page that was sent
        // twice.
        EXPECT_EQ(codes, (std::vector<int>{0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37}));
    }

    // One row per device, each with its lane's port.
    const QStringList rows = logRows();
    // The row that was there before and four new ones. The loop skips the first with mid(1).
    ASSERT_EQ(rows.size(), 5);
    QSet<QString> rowPorts;
    QSet<qint64> rowNumbers;
    for (const QString &row : rows.mid(1)) {
        const QStringList fields = row.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 8) << qPrintable(row);
        rowNumbers.insert(fields.at(0).toLongLong());
        rowPorts.insert(fields.at(7));
    }
    EXPECT_EQ(rowNumbers, numbers);
    EXPECT_EQ(rowPorts, QSet<QString>(labels.begin(), labels.end()));
}

TEST_F(GangTest, ASilentAPulledAndAMissingLaneStopNoOther)
{
    sim::Options silent;
    silent.byCode[sim::AllCodes].silent = true;
    sim::Options pulled; // the adapter comes out while page 4 goes over
    pulled.byCode[0x34].drop = true;
    sim::SimulatedPort silentPort(silent);
    sim::SimulatedPort pulledPort(pulled);
    sim::SimulatedPort missingPort;
    missingPort.setOpenError(PortOpenError::NotFound);
    sim::SimulatedPort goodPort;
    const QString good = QStringLiteral("COM4");
    SystemClock clock;
    SettingsStore store(storeDir);
    ASSERT_TRUE(store.prepare());
    LaneEvents events;
    // Lanes and ports are matched by position: COM1 is silent, COM2 is pulled, COM3 is missing and
    // COM4 is good.
    StationSession session(plan({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), good}),
                           {&silentPort, &pulledPort, &missingPort, &goodPort}, clock, store, events);
    QString error;
    // The start must succeed although one port cannot be opened; a missing port is a matter for
    // its own lane.
    ASSERT_EQ(session.start(&error), StationSession::StartFailure::None) << qPrintable(error);
    // Enough: the good lane's device, the pulled lane's, and both ports said gone.
    events.session = &session;
    events.until = [&](const LaneEvents &seen) {
        const auto saidGone = [&](const QString &lane) {
            // The map is const here, so count must come before at, which throws for a lane that
            // has had no notice yet.
            return seen.notices.count(lane) && !seen.notices.at(lane).filter(QStringLiteral("/dev/sim-") + lane + QStringLiteral(" 不在")).isEmpty();
        };
        // The silent lane is not waited for, as it is expected to report no device. Its absence is
        // checked after the run.
        return seen.done_.count(good) && seen.done_.count(QStringLiteral("COM2")) && saidGone(QStringLiteral("COM2"))
            && saidGone(QStringLiteral("COM3"));
    };
    Watchdog watchdog(session, std::chrono::seconds(30));
    session.run();
    ASSERT_TRUE(watchdog.finish()) << "a lane kept another from its device";

    ASSERT_EQ(events.done_[good].size(), 1u);
    EXPECT_TRUE(events.done_[good].front().passed());
    // The pulled device still counts as a device: it is reported once, as failed, and gets its row
    // in the log.
    ASSERT_EQ(events.done_[QStringLiteral("COM2")].size(), 1u);
    EXPECT_FALSE(events.done_[QStringLiteral("COM2")].front().passed());
    EXPECT_FALSE(events.done_.count(QStringLiteral("COM1"))) << "a silent line is no device";
    EXPECT_FALSE(events.done_.count(QStringLiteral("COM3")));
    // A port that is not there is said once, however often the lane looks.
    EXPECT_EQ(events.notices[QStringLiteral("COM3")].size(), 1) << qPrintable(events.notices[QStringLiteral("COM3")].join('\n'));
    EXPECT_FALSE(session.succeeded()) << "the pulled device failed";

    const QStringList rows = logRows();
    // Two rows, one for the good lane and one for the pulled one. They are looked up by result
    // because either may be written first.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.filter(QStringLiteral(",PASS,")).first().endsWith(QStringLiteral(",COM4")));
    EXPECT_TRUE(rows.filter(QStringLiteral(",FAIL,")).first().endsWith(QStringLiteral(",COM2")));
}

TEST_F(GangTest, APortThatComesBackIsSaidOnceAndItsLaneWritesAgain)
{
    sim::SimulatedPort device;
    Adapter port(device);
    sim::SimulatedPort other;
    // The second lane stays without a port for the whole test, so the first must recover while its
    // neighbour keeps failing.
    other.setOpenError(PortOpenError::NotFound);
    SystemClock clock;
    SettingsStore store(storeDir);
    ASSERT_TRUE(store.prepare());
    LaneEvents events;
    StationSession session(plan({QStringLiteral("COM1"), QStringLiteral("COM2")}), {&port, &other}, clock, store, events);
    QString error;
    ASSERT_EQ(session.start(&error), StationSession::StartFailure::None) << qPrintable(error);
    // The adapter is plugged in once the lane has said it is missing.
    events.session = &session;
    // The condition also acts: when the first notice of COM1 is stored it plugs the adapter in,
    // and it asks for the stop only once that lane has a finished device. This order makes sure
    // the lane has seen the port missing before it comes back.
    events.until = [&](const LaneEvents &seen) {
        if (seen.notices.count(QStringLiteral("COM1")) && seen.notices.at(QStringLiteral("COM1")).size() == 1)
            port.plugged.store(true);
        return seen.done_.count(QStringLiteral("COM1")) > 0;
    };
    Watchdog watchdog(session, std::chrono::seconds(30));
    session.run();
    ASSERT_TRUE(watchdog.finish());
    const QStringList notices = events.notices[QStringLiteral("COM1")];
    // Exactly two, one for gone and one for back. A lane that repeated itself on each try would
    // give more.
    ASSERT_EQ(notices.size(), 2) << qPrintable(notices.join('\n'));
    EXPECT_TRUE(notices.at(0).contains(QStringLiteral("不在")));
    EXPECT_TRUE(notices.at(1).contains(QStringLiteral("又在了")));
    EXPECT_TRUE(events.done_[QStringLiteral("COM1")].front().passed());
}

TEST_F(GangTest, TwoLanesOnOnePortAreRefused)
{
    // The same path twice, and a link to a device beside the device itself.
    const QString device = m_folder.filePath(QStringLiteral("ttyUSB0"));
    const QString link = m_folder.filePath(QStringLiteral("usb-FTDI_A50285BI-port0"));
    // Opening for writing creates an empty file, so the link has something to point to. The
    // temporary QFile closes it at the end of the statement.
    ASSERT_TRUE(QFile(device).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(device, link));
    // In the first case the first and third lanes share a path with another lane between them, so
    // comparing neighbours would not be enough. In the second the two paths differ as text and
    // meet only when the link is followed.
    const std::vector<std::vector<StationLane>> cases = {
        {{QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0")}, {QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB1")},
         {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}},
        {{QStringLiteral("COM2"), device}, {link, link}},
    };
    for (const std::vector<StationLane> &lanes : cases) {
        StationRequest request;
        request.storeFolder = storeDir;
        request.lanes = lanes;
        StationPlan planned;
        const std::optional<StationSetupProblem> problem = planStation(request, &planned);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->input, StationInput::Ports);
        // The reason must begin with the label of the first of the two lanes, not with its path.
        EXPECT_TRUE(problem->reason.startsWith(QStringLiteral("COM2 和 "))) << qPrintable(problem->reason);
    }
}

// A log begun before the port column is read on, and its rows go on in its own form; a new log
// gets the new header.
TEST_F(GangTest, ALogWithoutThePortColumnGoesOnWithoutIt)
{
    StationRecord record;
    record.sequence = 1;
    record.imei = QStringLiteral("123456789055559999");
    record.port = QStringLiteral("COM2");
    {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((OldHeader + QStringLiteral("\n41,2026-12-17T08:00:00Z,123456789055559999,PASS,2-7,2:ok,ab\n")).toUtf8());
    }
    CsvLog old(logPath);
    QString error;
    ASSERT_TRUE(old.prepare(&error)) << qPrintable(error);
    // The highest number in the old log is 41, so the next is 42, read from a file that has no
    // port column.
    EXPECT_EQ(old.nextSequence(), 42);
    record.sequence = 42;
    ASSERT_TRUE(old.keep(record, &error)) << qPrintable(error);
    // The file is read back while the log object still exists, so keep must have put the row on
    // disk by the time it returns.
    QFile written(logPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), OldHeader);
    // Six commas make seven columns, although the record has a port set: the form of the file
    // decides, not the record.
    EXPECT_EQ(lines.at(2).count(QLatin1Char(',')), 6) << qPrintable(lines.at(2));

    const QString freshPath = logPath + QStringLiteral(".new");
    CsvLog fresh(freshPath);
    ASSERT_TRUE(fresh.prepare(&error)) << qPrintable(error);
    // The same record as before, so the port at the end of this row comes only from the new file
    // having the column.
    ASSERT_TRUE(fresh.keep(record, &error)) << qPrintable(error);
    QFile made(freshPath);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QStringList freshLines = QString::fromUtf8(made.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(freshLines.size(), 2);
    EXPECT_EQ(freshLines.at(0), Header);
    EXPECT_TRUE(freshLines.at(1).endsWith(QStringLiteral(",COM2")));
}

} // namespace

int main(int argc, char **argv)
{
    // Created before the tests, as Qt expects the application object to exist before its event
    // handling is used.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
