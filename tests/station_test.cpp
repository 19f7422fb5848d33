// The production line against the simulated device over a pseudo-terminal: station mode with
// devices coming and going, Ctrl-C in the middle of a device, and the traffic trace.
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

using namespace gsmalarm;

namespace {

// These differ from each other and from 123456789055559999, the number the simulator gives when
// not told otherwise, so a row in the record shows which device it came from.
const QString ImeiA = QStringLiteral("860000000000000011");
const QString ImeiB = QStringLiteral("860000000000000022");

class StationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no process is started
        // without a folder.
        ASSERT_TRUE(m_folder.isValid());
        link = path(QStringLiteral("ttyGSM"));
        storeDir = path(QStringLiteral("store"));
        logPath = path(QStringLiteral("station.csv"));
        // The settings are in place before a program starts: gsmalarmctl runs as a separate
        // process and gets them only through this folder.
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
    }

    // Also ends the simulators of a test that stopped early at an ASSERT. Those already taken off
    // the line are passed over by stopSimulator().
    void TearDown() override
    {
        for (const auto &sim : m_sims)
            stopSimulator(*sim);
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A device on the line: a simulator reachable through the link, with its own log.
    SimulatorProcess &startSimulator(const QStringList &extra)
    {
        // The log's number is the count of simulators started before this one, so simLog(0)
        // belongs to the first device, simLog(1) to the second. Stopped ones stay in the list to
        // keep that numbering.
        auto sim = std::make_unique<SimulatorProcess>(QStringLiteral(GSMALARM_SIM_PATH), link, simLog(int(m_sims.size())));
        EXPECT_TRUE(sim->start(extra)) << "the simulator did not come up";
        m_sims.push_back(std::move(sim));
        // The reference stays good when more simulators are added: the vector may move its
        // pointers, but not the objects they own.
        return *m_sims.back();
    }

    // The device taken off the line: the simulator ends and its link goes.
    void stopSimulator(SimulatorProcess &sim)
    {
        if (!sim.isRunning())
            return;
        EXPECT_TRUE(sim.stop());
        // All simulators of a test use the same link, so the old one must be gone before the next
        // device can take its place.
        EXPECT_FALSE(QFile::exists(link));
    }

    QString simLog(int index) const { return path(QStringLiteral("sim%1.log").arg(index)); }

    // Takes the process from the caller and returns nothing because ASSERT_TRUE needs a void
    // function. The port and the store are added to every command, so callers give only what is
    // special to theirs.
    void startCtl(QProcess &process, const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(GSMALARMCTL_PATH));
        process.setArguments(arguments + QStringList{QStringLiteral("--port"), link, QStringLiteral("--store"), storeDir});
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The condition is tested before the clock, so it runs at least once even with a timeout of 0.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Collects a running process's standard output until it holds text.
    static bool waitForOutput(QProcess &process, QString *output, const QString &text, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output->contains(text) && timer.elapsed() < timeoutMs) {
            // Waits in short slices so that the time limit is looked at even if the process prints
            // nothing. What is read is appended to the caller's text and is gone from the process,
            // so a later read gives only the rest.
            process.waitForReadyRead(50);
            *output += QString::fromUtf8(process.readAllStandardOutput());
        }
        return output->contains(text);
    }

    // Can be polled before the first row exists: an empty text gives an empty list. The heading is
    // checked and taken off, so the size of the list is the number of devices recorded.
    QStringList logRows() const
    {
        QStringList rows = readTextFile(logPath).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first(), QStringLiteral("time,imei,result,pages,page_results,values_sha256"));
            rows.removeFirst();
        }
        return rows;
    }

    // The codes of the write frames a simulator received, in order (identity queries left out),
    // and each frame's bytes by code.
    static std::vector<int> writeCodes(const QString &log, QHash<int, QByteArray> *frames = nullptr)
    {
        // Matches an RX line only together with the FRAME line right after it, taking the code
        // from the first and the bytes from the second. A change to either line of the simulator's
        // log has to be made here too.
        static const QRegularExpression rx(QStringLiteral(R"(RX 0x([0-9a-f]{2}) \d+ bytes[^\n]*\nFRAME ([0-9A-F ]+))"));
        std::vector<int> codes;
        for (auto it = rx.globalMatch(log); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const int code = match.captured(1).toInt(nullptr, 16);
            if (frames)
                frames->insert(code, QByteArray::fromHex(match.captured(2).toLatin1()));
            // Queries are missing from the list but not from frames, which was filled above. If a
            // code comes more than once, frames keeps its last frame.
            if (code != 0x31)
                codes.push_back(code);
        }
        return codes;
    }

    // SHA-256 of the frames `gsmalarmctl frames` prints for the pages, in order.
    QString framesHash(const QStringList &pages)
    {
        // One hash runs over all frames, so the order of the pages counts.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &page : pages) {
            const QStringList arguments = {QStringLiteral("frames"), page, QStringLiteral("--store"), storeDir};
            const ProcessRun frames = runProcess(QStringLiteral(GSMALARMCTL_PATH), arguments, 10000);
            EXPECT_TRUE(frames.finished);
            // Each printed line is the hex of frame bytes. The empty piece after the last line
            // break adds nothing to the hash.
            for (const QByteArray &line : frames.out.toLatin1().split('\n'))
                hash.addData(QByteArray::fromHex(line));
        }
        return QString::fromLatin1(hash.result().toHex());
    }

    QString link;
    QString storeDir;
    QString logPath;

private:
    // Declared before the simulators, so it is destroyed after them and the folder with their logs
    // outlives them.
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<SimulatorProcess>> m_sims;
};

// Seven frames for the six pages 2 to 7: 0x42 goes out as an extra one between 0x32 and page 3's
// 0x33.
const std::vector<int> BatchCodes = {0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37};

TEST_F(StationTest, ThreeDevicesGiveThreeRowsAndTheReturningOneAWarning)
{
    SimulatorProcess &first = startSimulator({QStringLiteral("--imei"), ImeiA});
    QProcess station;
    // The count makes the station end by itself after the third device, which is what
    // waitForFinished() below relies on.
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath, QStringLiteral("--count"), QStringLiteral("3")});

    // A device is written, taken away and the next one put on, as on the line; the third is the
    // first one again.
    ASSERT_TRUE(waitUntil([&] { return logRows().size() == 1; }, 10000)) << qPrintable(station.readAllStandardError());
    // Only after the row is in the record: taken away earlier, the device could still be in the
    // middle of its write.
    stopSimulator(first);
    SimulatorProcess &second = startSimulator({QStringLiteral("--imei"), ImeiB});
    ASSERT_TRUE(waitUntil([&] { return logRows().size() == 2; }, 10000));
    stopSimulator(second);
    startSimulator({QStringLiteral("--imei"), ImeiA});
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitCode(), 0);

    const QString output = QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(output.count(QStringLiteral("PASS  IMEI")), 3) << qPrintable(output);
    // Counting the bare prefix proves that the first two devices raised no warning; the next check
    // ties the single one to ImeiA.
    EXPECT_EQ(output.count(QStringLiteral("警告：IMEI")), 1) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("警告：IMEI %1 已在记录文件中").arg(ImeiA))) << qPrintable(output);

    const QStringList rows = logRows();
    // Has to stop the test on a mismatch, as the loop reads rows 0 to 2.
    ASSERT_EQ(rows.size(), 3);
    // Computed from the same store by another command, so it checks the record's hash
    // independently of the station. One value serves all three rows because the settings written
    // don't depend on the device.
    const QString hash = framesHash({"2", "3", "4", "5", "6", "7"});
    const QStringList imeis = {ImeiA, ImeiB, ImeiA};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QStringList fields = rows.at(i).split(QLatin1Char(','));
        // Six fields as in the heading; the page results are separated by spaces, so they don't
        // add commas.
        ASSERT_EQ(fields.size(), 6) << qPrintable(rows.at(i));
        EXPECT_TRUE(QDateTime::fromString(fields.at(0), Qt::ISODate).isValid()) << qPrintable(fields.at(0));
        EXPECT_EQ(fields.at(1), imeis.at(i));
        EXPECT_EQ(fields.at(2), QStringLiteral("PASS"));
        EXPECT_EQ(fields.at(3), QStringLiteral("2-7"));
        EXPECT_EQ(fields.at(4), QStringLiteral("2:ok 3:ok 4:ok 5:ok 6:ok 7:ok"));
        EXPECT_EQ(fields.at(5), hash);
        // Every device got the batch, whole and in order.
        EXPECT_EQ(writeCodes(readTextFile(simLog(i))), BatchCodes);
    }
}

TEST_F(StationTest, CtrlCInTheMiddleOfADeviceLogsItAndClosesThePort)
{
    // Page 3's reply comes late, so the stop arrives while the device is being written.
    startSimulator({QStringLiteral("--late"), QStringLiteral("0x33:500")});
    QProcess station;
    startCtl(station, {QStringLiteral("station"), QStringLiteral("--log"), logPath});
    QString output;
    // Page 2 showing up in the output is the signal to go on. Page 3's reply is then held back for
    // 500 ms, and the interrupt is meant to fall into that gap.
    ASSERT_TRUE(waitForOutput(station, &output, QStringLiteral("第2页"), 10000)) << qPrintable(output);
    ::kill(pid_t(station.processId()), SIGINT);
    ASSERT_TRUE(station.waitForFinished(5000));
    // QProcess reports a process killed by a signal as a crash, so a normal exit shows that the
    // station caught the interrupt and ended by itself.
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 1) << "a device left half-written is a failure";
    // Adds what came after the wait; the earlier part is already in output.
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("FAIL  IMEI 123456789055559999"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("结束：共写入 1 台设备"))) << qPrintable(output);

    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    // Page 2 was done and page 7 never begun. The pages between are left unchecked.
    EXPECT_TRUE(rows.first().contains(QStringLiteral(",FAIL,2-7,2:ok "))) << qPrintable(rows.first());
    EXPECT_TRUE(rows.first().contains(QStringLiteral(" 7:not-sent,"))) << qPrintable(rows.first());

    // The port was let go: the next program gets it at once.
    QProcess query;
    startCtl(query, {QStringLiteral("query")});
    ASSERT_TRUE(query.waitForFinished(5000));
    EXPECT_EQ(query.exitCode(), 0) << qPrintable(query.readAllStandardError());
}

TEST_F(StationTest, TraceOfAPage7WriteHidesThePassphrase)
{
    const QString passphrase = QStringLiteral("秘密口令");
    // Stored before the write command starts, as that process reads the passphrase from the store.
    SettingsStore(storeDir).save(QStringLiteral("InitialPassphrase"), ValueKind::Text, passphrase);
    QByteArray passphraseBytes;
    // Two bytes for each character, high byte first: the first one, U+79D8, gives 79 D8. Four
    // characters make the 8 bytes looked for in the frame.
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
    // Called for the frames alone; the list of codes isn't needed.
    writeCodes(readTextFile(simLog(0)), &received);
    const QByteArray frame = received.value(0x37);
    // A code that never arrived gives an empty array, so this also catches a missing frame before
    // its bytes are read.
    ASSERT_EQ(frame.size(), 274);
    ASSERT_EQ(frame.mid(265, 8), passphraseBytes);

    // The trace: the frame sent with a timestamp, its bytes as the device got them but for the
    // passphrase, its fields decoded with the passphrase hidden, and the reply.
    const QString trace = readTextFile(tracePath);
    const QStringList lines = trace.split(QLatin1Char('\n'));
    static const QRegularExpression sent(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  \+\d+\.\d{3}  发送 274 字节：第7页 )"));
    // A row of the dump is a four-digit offset and then bytes, each either two capital hex digits
    // or two asterisks.
    static const QRegularExpression row(QStringLiteral(R"(^    (\d{4}):((?: (?:[0-9A-F]{2}|\*\*))+)$)"));
    qsizetype at = 0;
    // Stops at the first line that announces the sent frame; if there is none, at reaches the end
    // and the check below prints the whole trace.
    while (at < lines.size() && !sent.match(lines.at(at)).hasMatch())
        ++at;
    ASSERT_LT(at, lines.size()) << qPrintable(trace);
    QStringList shown;
    // Steps past the announcing line, then takes rows up to the first line that isn't one.
    for (++at; at < lines.size(); ++at) {
        const QRegularExpressionMatch match = row.match(lines.at(at));
        if (!match.hasMatch())
            break;
        // The offset must equal the number of bytes collected so far, read as a decimal number:
        // after 16 bytes the next row has to start with 0016. A lost or repeated row fails here.
        EXPECT_EQ(match.captured(1).toInt(), shown.size());
        shown += match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    ASSERT_EQ(shown.size(), 274);
    for (int i = 0; i < 274; ++i) {
        // Both ends belong to the passphrase: 265 to 272 are the 8 bytes compared above. Byte 273,
        // the last, must be shown again, so hiding too much fails as well as hiding too little.
        if (i >= 265 && i <= 272)
            EXPECT_EQ(shown.at(i), QStringLiteral("**")) << "byte " << i;
        else
            EXPECT_EQ(shown.at(i), QStringLiteral("%1").arg(quint8(frame.at(i)), 2, 16, QLatin1Char('0')).toUpper()) << "byte " << i;
    }
    EXPECT_TRUE(trace.contains(QStringLiteral("[265..272] Text61（安全密语） = （已隐藏）"))) << qPrintable(trace);
    EXPECT_TRUE(trace.contains(QStringLiteral("Text48（12脚报警短信内容） = 文字 \"12脚报警"))) << qPrintable(trace);
    // Searches the whole trace, so the passphrase can't turn up as text outside the two places
    // checked above either.
    EXPECT_FALSE(trace.contains(passphrase));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\n\d\d:\d\d:\d\d\.\d{3}  \+\d+\.\d{3}  收到 1 字节（发送后 \d+ ms）\n    0000: 37\n)"))
                    .match(trace)
                    .hasMatch())
        << qPrintable(trace);
}

} // namespace

// Its own main, because QProcess and the other Qt classes used here expect an application object
// that lasts for the whole run.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
