// The production line against the simulated device over a pseudo-terminal: station mode with
// devices coming and going, Ctrl-C in the middle of a device, and the traffic trace.
#include "exchange/station.h"
#include "record/csvlog.h"
#include "processtestsupport.h"
#include "sim/simoptions.h"
#include "sim/simulatedport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <limits>
#include <memory>

using namespace gsmalarm;

namespace {

const QString Header = QStringLiteral("device,time,imei,result,pages,page_results,values_sha256,port");
const QString Imei = QStringLiteral("123456789055559999");

class StationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        link = path(QStringLiteral("ttyGSM"));
        storeDir = path(QStringLiteral("store"));
        logPath = path(QStringLiteral("station.csv"));
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
    }

    void TearDown() override
    {
        for (const auto &sim : m_sims)
            stopSimulator(*sim);
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A station in this process on a simulated port that nobody plugs a device into, with the
    // fixture's store and log: what it makes of them before the first device.
    struct InProcessStation
    {
        InProcessStation(const QString &storeDir, const QString &logPath)
            : log(logPath)
            , store(storeDir)
            , station(loggingTo(log), port, clock, store, sink)
        {
        }
        static StationOptions loggingTo(CsvLog &log)
        {
            StationOptions options;
            options.recorders.push_back(&log);
            return options;
        }
        CsvLog log;
        sim::SimulatedPort port;
        SystemClock clock;
        SettingsStore store;
        SilentSink sink;
        Station station;
    };

    // A device on the line: a simulator reachable through the link, with its own log.
    SimulatorProcess &startSimulator(const QStringList &extra)
    {
        auto sim = std::make_unique<SimulatorProcess>(testprograms::simulator(), link, simLog(int(m_sims.size())));
        EXPECT_TRUE(sim->start(extra)) << "the simulator did not come up";
        m_sims.push_back(std::move(sim));
        return *m_sims.back();
    }

    // The device taken off the line: the simulator ends and its link goes.
    void stopSimulator(SimulatorProcess &sim)
    {
        if (!sim.isRunning())
            return;
        EXPECT_TRUE(sim.stop());
        EXPECT_FALSE(QFile::exists(link));
    }

    QString simLog(int index) const { return path(QStringLiteral("sim%1.log").arg(index)); }

    void startCtl(QProcess &process, const QStringList &arguments)
    {
        process.setProgram(testprograms::gsmalarmctl());
        process.setProcessEnvironment(programEnvironment());
        process.setArguments(arguments + QStringList{QStringLiteral("--port"), link, QStringLiteral("--store"), storeDir});
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Collects a running process's standard output until it holds text.
    static bool waitForOutput(QProcess &process, QString *output, const QString &text, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output->contains(text) && timer.elapsed() < timeoutMs) {
            process.waitForReadyRead(50);
            *output += QString::fromUtf8(process.readAllStandardOutput());
        }
        return output->contains(text);
    }

    QStringList logRows() const
    {
        QStringList rows = readTextFile(logPath).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first(), Header);
            rows.removeFirst();
        }
        return rows;
    }

    // The codes of the write frames a simulator received, in order (identity queries left out),
    // and each frame's bytes by code.
    static std::vector<int> writeCodes(const QString &log, QHash<int, QByteArray> *frames = nullptr)
    {
        static const QRegularExpression rx(QStringLiteral(R"(RX 0x([0-9a-f]{2}) \d+ bytes[^\n]*\nFRAME ([0-9A-F ]+))"));
        std::vector<int> codes;
        for (auto it = rx.globalMatch(log); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const int code = match.captured(1).toInt(nullptr, 16);
            if (frames)
                frames->insert(code, QByteArray::fromHex(match.captured(2).toLatin1()));
            if (code != 0x31)
                codes.push_back(code);
        }
        return codes;
    }

    // SHA-256 of the frames `gsmalarmctl frames` prints for the pages, in order.
    QString framesHash(const QStringList &pages)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &page : pages) {
            const QStringList arguments = {QStringLiteral("frames"), page, QStringLiteral("--show-passphrase"), QStringLiteral("--store"), storeDir};
            const ProcessRun frames = runProcess(testprograms::gsmalarmctl(), arguments, 10000);
            EXPECT_TRUE(frames.finished);
            for (const QByteArray &line : frames.out.toLatin1().split('\n')) {
                QByteArray frame = QByteArray::fromHex(line);
                // Page 7's passphrase counts as zeros.
                if (frame.size() == 274 && frame.at(7) == 0x37)
                    frame.replace(265, 8, QByteArray(8, '\0'));
                hash.addData(frame);
            }
        }
        return QString::fromLatin1(hash.result().toHex());
    }

    QString link;
    QString storeDir;
    QString logPath;

private:
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<SimulatorProcess>> m_sims;
};

const std::vector<int> BatchCodes = {0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37};

// Seconds in a simulator log: when each AWAY, BACK or frame was seen.
std::vector<double> eventTimes(const QString &log, const QString &event)
{
    const QRegularExpression rx(QStringLiteral(R"(^\[(\d+\.\d+)\] %1)").arg(event), QRegularExpression::MultilineOption);
    std::vector<double> times;
    for (auto it = rx.globalMatch(log); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    return times;
}

TEST_F(StationTest, DevicesSwappedHalfASecondApartAreEachWrittenAndLogged)
{
    // After page 7 the device is taken off the bench and the next one is put on 0.5 s later.
    SimulatorProcess &sim = startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:500")});
    QProcess station;
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath, QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitCode(), 0) << qPrintable(station.readAllStandardError());
    const QString output = QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(output.count(QStringLiteral("PASS  第 ")), 2) << qPrintable(output);
    EXPECT_FALSE(output.contains(QStringLiteral("警告"))) << qPrintable(output);

    // Both devices got the whole batch, in order.
    const QString log = sim.log();
    std::vector<int> expected = BatchCodes;
    expected.insert(expected.end(), BatchCodes.begin(), BatchCodes.end());
    EXPECT_EQ(writeCodes(log), expected);

    // The device that came back was sent its first page within 0.3 s (the station asks every
    // 120 ms; the margin is for a loaded machine).
    const std::vector<double> back = eventTimes(log, QStringLiteral("BACK"));
    const std::vector<double> page2 = eventTimes(log, QStringLiteral("RX 0x32"));
    ASSERT_GE(back.size(), 1u) << qPrintable(log);
    ASSERT_EQ(page2.size(), 2u);
    EXPECT_LT(page2.at(1) - back.at(0), 0.3) << "BACK at " << back.at(0) << ", page 2 at " << page2.at(1);

    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    const QString hash = framesHash({"2", "3", "4", "5", "6", "7"});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QStringList fields = rows.at(i).split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 8) << qPrintable(rows.at(i));
        EXPECT_EQ(fields.at(0), QString::number(i + 1));
        EXPECT_TRUE(QDateTime::fromString(fields.at(1), Qt::ISODate).isValid()) << qPrintable(fields.at(1));
        EXPECT_EQ(fields.at(2), Imei);
        EXPECT_EQ(fields.at(3), QStringLiteral("PASS"));
        EXPECT_EQ(fields.at(4), QStringLiteral("2-7"));
        EXPECT_EQ(fields.at(5), QStringLiteral("2:ok 3:ok 4:ok 5:ok 6:ok 7:ok"));
        EXPECT_EQ(fields.at(6), hash);
        EXPECT_EQ(fields.at(7), link) << "the port it was written on";
    }
}

TEST_F(StationTest, NumbersGoOnInTheSameLogAndTheHashLeavesOutThePassphrase)
{
    startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:300")});
    // A log left without its last line break (edited by hand): the next row starts on a new line.
    {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((Header + QStringLiteral("\n41,2026-12-01T08:00:00+08:00,") + Imei + QStringLiteral(",PASS,2-7,2:ok,abc")).toUtf8());
    }
    for (const QString &passphrase : {QStringLiteral("口令甲"), QStringLiteral("口令乙")}) {
        SettingsStore(storeDir).save(QStringLiteral("InitialPassphrase"), ValueKind::Text, passphrase);
        QProcess station;
        startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath, QStringLiteral("--count"), QStringLiteral("1")});
        ASSERT_TRUE(station.waitForFinished(20000));
        EXPECT_EQ(station.exitCode(), 0) << qPrintable(station.readAllStandardError());
    }
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 3) << qPrintable(readTextFile(logPath));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("42,"))) << qPrintable(rows.at(1));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("43,"))) << qPrintable(rows.at(2));
    EXPECT_EQ(rows.at(1).section(QLatin1Char(','), 6), rows.at(2).section(QLatin1Char(','), 6));
}

// The station keeps time by the clock it is given: a counting clock that only moves when waited on
// runs a whole device at once, and the row's times and duration are that clock's.
TEST_F(StationTest, TheRowsTimesComeFromTheStationsClock)
{
    class CountingClock : public Clock
    {
    public:
        TimePoint now() const override { return m_now; }
        void sleepUntil(TimePoint moment) override { m_now = std::max(m_now, moment); }
        QDateTime wallTime() const override
        {
            return Start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(m_now - TimePoint()).count());
        }
        const QDateTime Start = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

    private:
        TimePoint m_now;
    };
    class Rows : public EventSink
    {
    public:
        void report(const ExchangeEvent &event) override
        {
            if (const auto *done = std::get_if<event::DeviceDone>(&event))
                records.push_back(done->record);
        }
        std::vector<StationRecord> records;
    };
    sim::SimulatedPort device;
    CountingClock clock;
    SettingsStore store(storeDir);
    Rows rows;
    StationOptions options;
    options.portName = QStringLiteral("sim");
    options.deviceLimit = 1;
    Station station(options, device, clock, store, rows);
    QString error;
    ASSERT_TRUE(station.prepare(&error)) << qPrintable(error);
    ASSERT_EQ(station.run(), 1);
    ASSERT_EQ(rows.records.size(), 1u);
    const StationRecord &row = rows.records.front();
    EXPECT_TRUE(row.passed());
    EXPECT_EQ(row.time.date(), clock.Start.date());
    // Six pages, each followed by the batch's pause: the counting clock's time, not the machine's.
    EXPECT_GE(row.duration, 6 * BatchPause);
    EXPECT_EQ(row.finished, row.time.addMSecs(row.duration.count()));
}

// A stored value that breaks its field's rule would fail every device alike: the station does not
// start, and says which fields of which page and what they may hold.
TEST_F(StationTest, AValueThatBreaksItsRuleKeepsTheStationFromStarting)
{
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.save(QStringLiteral("Option9"), ValueKind::Option, QStringLiteral("False")));
        ASSERT_TRUE(store.save(QStringLiteral("Option10"), ValueKind::Option, QStringLiteral("True")));
        ASSERT_TRUE(store.save(QStringLiteral("Text39"), ValueKind::Text, QStringLiteral("70000")));
        ASSERT_TRUE(store.save(QStringLiteral("Option11"), ValueKind::Option, QStringLiteral("False")));
        ASSERT_TRUE(store.save(QStringLiteral("Option12"), ValueKind::Option, QStringLiteral("True")));
        ASSERT_TRUE(store.save(QStringLiteral("Text40"), ValueKind::Text, QStringLiteral("0")));
    }
    InProcessStation line(storeDir, logPath);
    Station &station = line.station;
    const sim::SimulatedPort &port = line.port;
    QString error;
    EXPECT_FALSE(station.prepare(&error));
    // Every bad value of the page at once.
    for (const QString &part : {QStringLiteral("第5页 输出设置"), QStringLiteral("第一路继电器延时秒数"), QStringLiteral("70000"),
                                QStringLiteral("第二路继电器延时秒数"), QStringLiteral("1-65535"), QStringLiteral("生产线没有开始")})
        EXPECT_TRUE(error.contains(part)) << qPrintable(error) << " lacks " << qPrintable(part);
    EXPECT_TRUE(port.framesReceived().isEmpty());
    EXPECT_FALSE(port.isOpen());
}

// The next device's number comes from the log's last rows, whatever state a crash or a hand left
// the log in; the log is only read.
TEST_F(StationTest, TheNextNumberFollowsTheLastRowOfTheLog)
{
    const QByteArray header = Header.toUtf8() + '\n';
    const auto row = [](qint64 number) { return QByteArray::number(number) + ",2026-12-01T08:00:00+08:00," + Imei.toUtf8() + ",PASS,2-7,2:ok,abc\n"; };
    QByteArray longLog = header;
    for (int number = 1; number <= 100000; ++number)
        longLog += row(number);
    struct Case
    {
        const char *name;
        QByteArray log;
        qint64 next; // 0: refused
    };
    const std::vector<Case> cases = {
        {"empty", "", 1},
        {"header only", header, 1},
        {"header without its line break", Header.toUtf8(), 1},
        {"header between blanks, CR LF", "  " + Header.toUtf8() + " \r\n" + row(7), 8},
        {"three rows", header + row(1) + row(2) + row(3), 4},
        {"rows ending in CR LF", header + "41,x\r\n42,y\r\n", 43},
        {"last row without its line break", header + row(41).chopped(1), 42},
        {"last row cut in its number by a crash", header + row(41) + "4", 42},
        {"last row cut after its number", header + row(41) + "42,2026-1", 43},
        {"blank lines after the rows", header + row(5) + "\n\n\n", 6},
        {"100,000 rows", longLog, 100001},
        {"100,000 rows and a cut one", longLog + "1000", 100001},
        {"the last 32-bit number", header + row(2147483646) + row(2147483647), 2147483648LL},
        {"another file", "imei,time\n1,2\n", 0},
        {"the largest number there is", header + row(std::numeric_limits<qint64>::max()), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile log(logPath);
            ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(log.write(c.log), c.log.size());
        }
        InProcessStation line(storeDir, logPath);
        Station &station = line.station;
        QString error;
        EXPECT_EQ(station.prepare(&error), c.next != 0) << qPrintable(error);
        if (c.next != 0) {
            EXPECT_EQ(station.nextDeviceNumber(), c.next);
        }
        // Nothing is taken from the log: an empty one gets its header, one without its last line
        // break gets that, so that the next row starts on a line of its own.
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray expected = c.log.isEmpty() ? header : c.log.endsWith('\n') || c.next == 0 ? c.log : c.log + '\n';
        EXPECT_EQ(log.readAll(), expected);
    }
}

// Lines with no device on them: never a PASS, never a row, and one clear line about it.
TEST_F(StationTest, ALineWithoutTheDeviceIsNeverAPass)
{
    struct Case
    {
        const char *name;
        QStringList simulator;
        QString notice;
    };
    const std::vector<Case> cases = {
        {"loopback plug", {"--echo"}, QStringLiteral("没有设备：收到的是发出的查询本身")},
        {"chattering line", {"--chatter", "100"}, QStringLiteral("没有设备：收到的不是设备的 16 字节身份应答")},
        {"identity of another shape", {"--identity", "1234567890555599990000"}, QStringLiteral("没有设备：收到的不是设备的 16 字节身份应答")},
        {"another number", {"--imei", "860000000000000011"}, QStringLiteral("应答的IMEI是 860000000000000011，不是 123456789055559999：串口或电缆接错了")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorProcess &sim = startSimulator(c.simulator);
        QFile::remove(logPath);
        QProcess station;
        startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath});
        // The station says what it found and goes on watching the line: stopped once the line has
        // seen two more of its queries (or, chattering, two more bursts) after the notice.
        const auto lineEvents = [&] {
            const QString log = sim.log();
            qsizetype events = log.count(QStringLiteral("] ECHO ")) + log.count(QStringLiteral("] CHATTER "));
            for (const ReceivedFrame &frame : receivedFrames(log))
                events += frame.code == CommandCode::IdentityQuery;
            return events;
        };
        QString errors;
        qsizetype eventsAtNotice = -1;
        EXPECT_TRUE(waitUntil([&] {
            errors += QString::fromUtf8(station.readAllStandardError());
            if (eventsAtNotice < 0 && errors.contains(c.notice))
                eventsAtNotice = lineEvents();
            return eventsAtNotice >= 0 && lineEvents() >= eventsAtNotice + 2;
        }, 20000)) << qPrintable(errors);
        ::kill(pid_t(station.processId()), SIGTERM);
        ASSERT_TRUE(station.waitForFinished(5000));
        const QString output = QString::fromUtf8(station.readAllStandardOutput());
        errors += QString::fromUtf8(station.readAllStandardError());
        EXPECT_EQ(station.exitCode(), 0) << qPrintable(errors);
        EXPECT_FALSE(output.contains(QStringLiteral("PASS  "))) << qPrintable(output);
        EXPECT_FALSE(output.contains(QStringLiteral("发现设备"))) << qPrintable(output);
        EXPECT_EQ(errors.count(c.notice), 1) << qPrintable(errors);
        EXPECT_EQ(readTextFile(logPath), Header + QLatin1Char('\n'));
        EXPECT_TRUE(writeCodes(sim.log()).empty());
        stopSimulator(sim);
    }
}

class StationStopTest : public StationTest, public ::testing::WithParamInterface<int>
{
};

// Ctrl-C, and the terminal closed (SIGHUP), while a device is being written.
TEST_P(StationStopTest, InTheMiddleOfADeviceLogsItAndClosesThePort)
{
    // Page 3's reply comes late, so the stop arrives while the device is being written.
    startSimulator({QStringLiteral("--late"), QStringLiteral("0x33:500")});
    QProcess station;
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath});
    QString output;
    ASSERT_TRUE(waitForOutput(station, &output, QStringLiteral("第2页"), 10000)) << qPrintable(output);
    ::kill(pid_t(station.processId()), GetParam());
    ASSERT_TRUE(station.waitForFinished(5000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 1) << "a device left half-written is a failure";
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("FAIL  第 1 台"))) << qPrintable(output);
    // In words, as every other message; the log keeps its tokens for programs.
    EXPECT_TRUE(output.contains(QStringLiteral("第7页未写入"))) << qPrintable(output);
    EXPECT_FALSE(output.contains(QStringLiteral("not-sent"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("结束：共写入 1 台设备"))) << qPrintable(output);

    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("1,"))) << qPrintable(rows.first());
    EXPECT_TRUE(rows.first().contains(QStringLiteral(",FAIL,2-7,2:ok "))) << qPrintable(rows.first());
    EXPECT_TRUE(rows.first().contains(QStringLiteral(" 7:not-sent,"))) << qPrintable(rows.first());

    // The port was let go: the next program gets it at once.
    QProcess query;
    startCtl(query, {QStringLiteral("query")});
    ASSERT_TRUE(query.waitForFinished(5000));
    EXPECT_EQ(query.exitCode(), 0) << qPrintable(query.readAllStandardError());
}

INSTANTIATE_TEST_SUITE_P(Signals, StationStopTest, ::testing::Values(SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(info.param == SIGINT ? "CtrlC" : "Hangup"); });

// Several lanes: Ctrl-C while every lane is in the middle of its device ends them all, and each
// device gets its verdict and its row, with its own number and its lane's port.
TEST_F(StationTest, CtrlCWithEveryLaneInTheMiddleOfADevice)
{
    constexpr int Lanes = 4;
    std::vector<std::unique_ptr<SimulatorProcess>> sims;
    QStringList arguments = {QStringLiteral("station"), QStringLiteral("--log"), logPath, QStringLiteral("--store"), storeDir};
    QStringList links;
    for (int i = 0; i < Lanes; ++i) {
        links << path(QStringLiteral("ttyLane%1").arg(i));
        sims.push_back(std::make_unique<SimulatorProcess>(testprograms::simulator(), links.last(), path(QStringLiteral("lane%1.log").arg(i))));
        // Page 3's reply comes late, so the stop arrives while every device is being written.
        ASSERT_TRUE(sims.back()->start({QStringLiteral("--late"), QStringLiteral("0x33:1500")}));
        arguments << QStringLiteral("--port") << links.last();
    }
    QProcess station;
    station.setProgram(testprograms::gsmalarmctl());
    station.setProcessEnvironment(programEnvironment());
    station.setArguments(arguments);
    station.start();
    ASSERT_TRUE(station.waitForStarted(5000));
    QString output;
    for (const QString &link : links)
        ASSERT_TRUE(waitForOutput(station, &output, QStringLiteral("[%1]   第2页").arg(link), 10000)) << qPrintable(output);
    ::kill(pid_t(station.processId()), SIGINT);
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitCode(), 1) << "devices left half-written are failures";
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("结束：共写入 4 台设备，PASS 0 台，FAIL 4 台。"))) << qPrintable(output);

    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), Lanes) << qPrintable(rows.join('\n'));
    QSet<QString> numbers;
    QSet<QString> ports;
    for (const QString &row : rows) {
        const QStringList fields = row.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 8) << qPrintable(row);
        EXPECT_EQ(fields.at(3), QStringLiteral("FAIL"));
        EXPECT_TRUE(fields.at(5).contains(QStringLiteral("7:not-sent"))) << qPrintable(row);
        numbers.insert(fields.at(0));
        ports.insert(fields.at(7));
        EXPECT_TRUE(output.contains(QStringLiteral("[%1] FAIL  第 %2 台").arg(fields.at(7), fields.at(0)))) << qPrintable(output);
    }
    EXPECT_EQ(numbers, (QSet<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(ports, QSet<QString>(links.begin(), links.end()));
    for (const auto &sim : sims)
        EXPECT_TRUE(sim->stop());
}

TEST_F(StationTest, TraceOfAPage7WriteHidesThePassphrase)
{
    const QString passphrase = QStringLiteral("秘密口令");
    SettingsStore(storeDir).save(QStringLiteral("InitialPassphrase"), ValueKind::Text, passphrase);
    QByteArray passphraseBytes;
    for (const QChar c : passphrase) {
        passphraseBytes += char(c.unicode() >> 8);
        passphraseBytes += char(c.unicode() & 0xFF);
    }
    startSimulator({});

    const QString tracePath = path(QStringLiteral("trace.txt"));
    QProcess write;
    startCtl(write, {QStringLiteral("write"), QStringLiteral("7"), QStringLiteral("--trace"), tracePath});
    ASSERT_TRUE(write.waitForFinished(10000));
    ASSERT_EQ(write.exitCode(), 0) << qPrintable(write.readAllStandardError());

    // The device did receive the passphrase at bytes 265 to 272.
    QHash<int, QByteArray> received;
    writeCodes(readTextFile(simLog(0)), &received);
    const QByteArray frame = received.value(0x37);
    ASSERT_EQ(frame.size(), 274);
    ASSERT_EQ(frame.mid(265, 8), passphraseBytes);

    // The trace: the frame sent with a timestamp, its bytes as the device got them but for the
    // passphrase, its fields decoded with the passphrase hidden, and the reply.
    const QString trace = readTextFile(tracePath);
    const QStringList lines = trace.split(QLatin1Char('\n'));
    static const QRegularExpression sent(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  \+\d+\.\d{3}  发送 274 字节：第7页 )"));
    static const QRegularExpression row(QStringLiteral(R"(^    (\d{4}):((?: (?:[0-9A-F]{2}|\*\*))+)$)"));
    qsizetype at = 0;
    while (at < lines.size() && !sent.match(lines.at(at)).hasMatch())
        ++at;
    ASSERT_LT(at, lines.size()) << qPrintable(trace);
    QStringList shown;
    for (++at; at < lines.size(); ++at) {
        const QRegularExpressionMatch match = row.match(lines.at(at));
        if (!match.hasMatch())
            break;
        EXPECT_EQ(match.captured(1).toInt(), shown.size());
        shown += match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    ASSERT_EQ(shown.size(), 274);
    for (int i = 0; i < 274; ++i) {
        if (i >= 265 && i <= 272)
            EXPECT_EQ(shown.at(i), QStringLiteral("**")) << "byte " << i;
        else
            EXPECT_EQ(shown.at(i), QStringLiteral("%1").arg(quint8(frame.at(i)), 2, 16, QLatin1Char('0')).toUpper()) << "byte " << i;
    }
    EXPECT_TRUE(trace.contains(QStringLiteral("[265..272] Text61（安全密语） = （已隐藏）"))) << qPrintable(trace);
    EXPECT_TRUE(trace.contains(QStringLiteral("Text48（12脚报警短信内容） = 文字 \"12脚报警"))) << qPrintable(trace);
    EXPECT_FALSE(trace.contains(passphrase));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\n\d\d:\d\d:\d\d\.\d{3}  \+\d+\.\d{3}  收到 1 字节（发送后 \d+ ms）\n    0000: 37\n)"))
                    .match(trace)
                    .hasMatch())
        << qPrintable(trace);
}

// A log that goes while the line runs comes back with its header, and the numbering goes on.
TEST_F(StationTest, ALogDeletedWhileTheLineRunsIsCreatedAgain)
{
    startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:500")});
    QProcess station;
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath, QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_TRUE(waitUntil([&] { return logRows().size() == 1; }, 10000));
    ASSERT_TRUE(QFile::remove(logPath));
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(station.readAllStandardError()).contains(QStringLiteral("已重新建立（含表头）")));
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("2,"))) << qPrintable(rows.first());
}

// Arguments that cannot work are refused before anything is opened or allocated.
TEST_F(StationTest, UnusableArgumentsAreRefusedAtOnce)
{
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        const char *name;
        QStringList arguments;
        QString message;
    };
    const std::vector<Case> cases = {
        {"log on a FIFO", {"station", "--log", fifo}, QStringLiteral("这不是普通文件")},
        {"log on a device", {"station", "--log", "/dev/null"}, QStringLiteral("这不是普通文件")},
        {"trace on a FIFO", {"station", "--trace", fifo}, QStringLiteral("这不是普通文件")},
        {"query traced to a FIFO", {"query", "--trace", fifo}, QStringLiteral("这不是普通文件")},
        {"a huge page range", {"station", "--pages", "2-2000000000"}, QStringLiteral("没有可写入的第 “2000000000” 页")},
        // Lanes: each needs a port of its own, and one trace cannot hold several lanes.
        {"the same port on two lanes", {"station", "--port", link}, QStringLiteral("是同一个串口")},
        {"a trace of several lanes", {"station", "--port", link + QStringLiteral("2"), "--trace", path(QStringLiteral("t.txt"))},
         QStringLiteral("--trace：只能用于一个串口")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = runProcess(testprograms::gsmalarmctl(),
                                          c.arguments + QStringList{QStringLiteral("--port"), link, QStringLiteral("--store"), storeDir}, 5000);
        ASSERT_TRUE(run.finished) << "it hung";
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }
}

// The station log and the trace on a full disk: a Chinese message, a failure exit, no row cut in two.
TEST_F(StationTest, AFullDiskStopsTheLineWithAMessage)
{
    const SmallDisk mountPoint("1m");
    if (!mountPoint.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString log = mountPoint.filePath(QStringLiteral("line.csv"));
    const QString trace = mountPoint.filePath(QStringLiteral("trace.txt"));
    const QByteArray earlierTrace = QByteArray(4096 - 300, 'x') + '\n';
    // A log that ends exactly at the end of a page, so that its next row needs a new one.
    QByteArray earlier = (Header + QStringLiteral("\n1,2026-12-01T08:00:00+08:00,") + Imei + QStringLiteral(",PASS,2-7,2:ok,")).toUtf8();
    earlier += QByteArray(4095 - earlier.size(), 'a') + '\n';
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        QFile traceFile(trace);
        ASSERT_TRUE(traceFile.open(QIODevice::WriteOnly));
        // Room for the heading in its last page, not for the whole write.
        traceFile.write(earlierTrace);
        traceFile.close();
        // Fill every block that is left, to the last byte.
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    startSimulator({});
    const QStringList common = {QStringLiteral("--port"), link, QStringLiteral("--store"), storeDir};
    const ProcessRun station = runProcess(testprograms::gsmalarmctl(),
                                          QStringList{QStringLiteral("station"), QStringLiteral("--log"), log} + common, 15000);
    ASSERT_TRUE(station.finished);
    EXPECT_EQ(station.exitCode, 1);
    EXPECT_TRUE(station.err.contains(QStringLiteral("无法写入记录文件 %1：磁盘已满").arg(log))) << qPrintable(station.err);
    EXPECT_TRUE(station.err.contains(QStringLiteral("生产线已停止"))) << qPrintable(station.err);
    EXPECT_EQ(readTextFile(log).toUtf8(), earlier);

    const ProcessRun write = runProcess(testprograms::gsmalarmctl(),
                                        QStringList{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--trace"), trace} + common);
    ASSERT_TRUE(write.finished);
    EXPECT_NE(write.exitCode, 0);
    EXPECT_TRUE(write.err.contains(QStringLiteral("无法写入通信记录文件 %1：磁盘已满").arg(trace))) << qPrintable(write.err);
    // The trace ends after its last whole record.
    const QByteArray traced = readTextFile(trace).toUtf8();
    EXPECT_TRUE(traced.startsWith(earlierTrace + "==== ")) << traced.constData();
    EXPECT_TRUE(traced.endsWith('\n')) << traced.constData();
    EXPECT_LT(traced.size(), 4096);
}

// An echoing line sends page 7's passphrase back; the trace hides it there too, also when the
// passphrase is one byte value repeated.
TEST_F(StationTest, TraceHidesThePassphraseEchoedBack)
{
    startSimulator({QStringLiteral("--echo")});
    const struct { QString passphrase; QString bytes; } cases[] = {
        {QStringLiteral("秘密口令"), QStringLiteral("79 D8 5B C6 53 E3 4E E4")}, // UTF-16, high byte first
        {QStringLiteral("乎乎乎乎"), QStringLiteral("4E 4E 4E 4E 4E 4E 4E 4E")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.passphrase));
        SettingsStore(storeDir).save(QStringLiteral("InitialPassphrase"), ValueKind::Text, c.passphrase);
        const QString tracePath = path(c.passphrase + QStringLiteral(".txt"));
        const ProcessRun write = runProcess(testprograms::gsmalarmctl(),
                                            {QStringLiteral("write"), QStringLiteral("7"), QStringLiteral("--trace"), tracePath,
                                             QStringLiteral("--port"), link, QStringLiteral("--store"), storeDir});
        ASSERT_TRUE(write.finished);
        const QString trace = readTextFile(tracePath);
        // The received bytes as the trace shows them, in one line.
        const qsizetype received = trace.indexOf(QStringLiteral("收到 "));
        ASSERT_GE(received, 0) << qPrintable(trace);
        QString hex;
        for (const QString &line : trace.mid(received).split(QLatin1Char('\n')).mid(1)) {
            if (!line.startsWith(QLatin1String("    0")))
                break;
            hex += line.section(QLatin1Char(':'), 1) + QLatin1Char(' ');
        }
        EXPECT_GE(hex.count(QStringLiteral("**")), 8) << qPrintable(hex);
        EXPECT_FALSE(hex.simplified().contains(c.bytes)) << qPrintable(hex);
    }
}

// A trace deleted while the line runs is made again and says so; the records it held are lost,
// and the station ends with a failure that names the file.
TEST_F(StationTest, ATraceDeletedWhileTheLineRunsIsMadeAgainAndTheRunFails)
{
    startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:500")});
    const QString tracePath = path(QStringLiteral("trace.txt"));
    QProcess station;
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--trace"), tracePath, QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_TRUE(waitUntil([&] { return readTextFile(tracePath).contains(QStringLiteral("发送 274 字节")); }, 10000));
    ASSERT_TRUE(QFile::remove(tracePath));
    ASSERT_TRUE(station.waitForFinished(20000));
    const QString errors = QString::fromUtf8(station.readAllStandardError());
    EXPECT_EQ(station.exitCode(), 1) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QStringLiteral("通信记录文件 %1 在记录过程中被删除").arg(tracePath))) << qPrintable(errors);
    const QString trace = readTextFile(tracePath);
    EXPECT_TRUE(trace.startsWith(QStringLiteral("==== "))) << qPrintable(trace);
    EXPECT_TRUE(trace.contains(QStringLiteral("已重新建立；之前的记录已随原文件丢失"))) << qPrintable(trace);
    EXPECT_EQ(trace.count(QStringLiteral("发送 274 字节")), 1) << "the second device's page 7, in the new file";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
