// The production record: the --record URL, the store folder's SQLite record read back with
// `record export` and `record summary`, and a real PostgreSQL server shared by stations that come
// and go with it: two stations at once through a server restart, a station killed mid-device, and a
// server that refuses them or is no database at all.
#include "postgresserver.h"
#include "processtestsupport.h"
#include "record/productionrecord.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace gsmalarm;

namespace {

// One server for the whole binary, started by the first test that needs it (initdb takes seconds).
std::unique_ptr<PostgresServer> sharedServer;

PostgresServer *server()
{
    if (!sharedServer) {
        sharedServer = std::make_unique<PostgresServer>();
        if (!sharedServer->start())
            ADD_FAILURE() << "the test server did not start: " << qPrintable(sharedServer->error());
    }
    return sharedServer.get();
}

#define NEED_SERVER()                                                                                   \
    if (PostgresServer::binaries().isEmpty())                                                          \
        GTEST_SKIP() << "PostgreSQL 15 is not installed (tools/install-deps.sh installs it)";          \
    ASSERT_TRUE(server()->isRunning() || server()->start()) << qPrintable(server()->error())

// The numbers a station printed a verdict for.
QList<qint64> verdictNumbers(const QString &output)
{
    static const QRegularExpression rx(QStringLiteral(R"(^(?:PASS|FAIL)  第 (\d+) 台)"), QRegularExpression::MultilineOption);
    QList<qint64> numbers;
    for (auto it = rx.globalMatch(output); it.hasNext();)
        numbers << it.next().captured(1).toLongLong();
    return numbers;
}

// A station running as a process, its output gathered as it comes.
struct StationRun
{
    QProcess process;
    QString out;
    QString err;

    void poll()
    {
        process.waitForReadyRead(10);
        out += QString::fromUtf8(process.readAllStandardOutput());
        err += QString::fromUtf8(process.readAllStandardError());
    }
    qsizetype verdicts() const { return verdictNumbers(out).size(); }
};

// Something listening on a loopback port that is not a database server: it says nothing, or it
// answers junk and hangs up.
class NotADatabase
{
public:
    explicit NotADatabase(bool junk) : m_junk(junk)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 8);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~NotADatabase()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_clients)
            ::close(fd);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            if (!m_junk) {
                m_clients.push_back(client);
                continue;
            }
            const char junk[] = "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            (void)!::write(client, junk, sizeof junk - 1);
            ::close(client);
        }
    }

    bool m_junk;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_clients;
    std::thread m_thread;
};

class RecordTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    void TearDown() override
    {
        for (auto &station : m_stations) {
            if (station->process.state() != QProcess::NotRunning) {
                station->process.kill();
                station->process.waitForFinished(5000);
            }
        }
        for (auto &sim : m_sims)
            sim->stop();
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A store with the values the line writes.
    QString makeStore(const QString &name)
    {
        const QString folder = path(name);
        SettingsStore store(folder);
        EXPECT_TRUE(store.prepare());
        store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
        return folder;
    }

    // A line of devices: each is taken off after page 7 and the next one is on 300 ms later.
    QString startLine(const QString &name)
    {
        const QString link = path(name);
        auto sim = std::make_unique<SimulatorProcess>(QStringLiteral(GSMALARM_SIM_PATH), link, path(name + QStringLiteral(".log")));
        EXPECT_TRUE(sim->start({QStringLiteral("--away-after"), QStringLiteral("0x37:300")}));
        m_sims.push_back(std::move(sim));
        return link;
    }

    // The environment of our programs: the password from PGPASSWORD, no ~/.pgpass of this machine.
    QProcessEnvironment environment(const QString &password) const
    {
        QProcessEnvironment env = programEnvironment();
        env.insert(QStringLiteral("HOME"), m_folder.path());
        env.remove(QStringLiteral("PGPASSFILE"));
        if (password.isEmpty())
            env.remove(QStringLiteral("PGPASSWORD"));
        else
            env.insert(QStringLiteral("PGPASSWORD"), password);
        return env;
    }

    StationRun &startStation(const QStringList &arguments, const QString &password = {})
    {
        auto run = std::make_unique<StationRun>();
        run->process.setProgram(QStringLiteral(GSMALARMCTL_PATH));
        run->process.setArguments(QStringList{QStringLiteral("station")} + arguments);
        run->process.setProcessEnvironment(environment(password));
        run->process.start();
        EXPECT_TRUE(run->process.waitForStarted(5000));
        m_stations.push_back(std::move(run));
        return *m_stations.back();
    }

    // Polls the stations until condition holds.
    bool waitFor(const std::vector<StationRun *> &runs, const std::function<bool()> &condition, int timeoutMs)
    {
        return waitUntil([&] {
            for (StationRun *run : runs)
                run->poll();
            return condition();
        }, timeoutMs);
    }

    static void interrupt(StationRun &run)
    {
        ::kill(pid_t(run.process.processId()), SIGINT);
        ASSERT_TRUE(run.process.waitForFinished(30000)) << qPrintable(run.err);
        run.out += QString::fromUtf8(run.process.readAllStandardOutput());
        run.err += QString::fromUtf8(run.process.readAllStandardError());
    }

    ProcessRun ctl(const QStringList &arguments, const QString &password = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(password));
        process.setProgram(QStringLiteral(GSMALARMCTL_PATH));
        process.setArguments(arguments);
        QElapsedTimer timer;
        timer.start();
        process.start();
        ProcessRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.finished = true;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        run.elapsedMs = timer.elapsed();
        return run;
    }

    // The record's rows as `record export` prints them, header checked and left out.
    QList<QStringList> exported(const QStringList &options, const QString &password = {})
    {
        const ProcessRun run = ctl(QStringList{QStringLiteral("record"), QStringLiteral("export")} + options, password);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QList<QStringList> rows;
        if (lines.isEmpty() || lines.first() != RecordRow::csvHeader()) {
            ADD_FAILURE() << "no header: " << qPrintable(run.out);
            return rows;
        }
        lines.removeFirst();
        for (const QString &line : lines)
            rows << line.split(QLatin1Char(','));
        return rows;
    }

    // Every row of one station exactly once: the numbers it printed, and distinct record numbers.
    static void expectEachOnce(const QList<QStringList> &rows, const QString &station, const QList<qint64> &printed)
    {
        QList<qint64> kept;
        for (const QStringList &row : rows) {
            if (row.value(1) == station)
                kept << row.value(2).toLongLong();
        }
        QList<qint64> sortedPrinted = printed;
        std::sort(sortedPrinted.begin(), sortedPrinted.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, sortedPrinted) << "station " << qPrintable(station);
    }

    static void expectDistinctNumbers(const QList<QStringList> &rows)
    {
        QSet<QString> numbers;
        for (const QStringList &row : rows)
            numbers.insert(row.value(0));
        EXPECT_EQ(numbers.size(), rows.size());
    }

    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<SimulatorProcess>> m_sims;
    std::vector<std::unique_ptr<StationRun>> m_stations;
};

TEST(RecordUrl, ParsesTheTwoKindsAndRefusesTheRestWithoutRepeatingThem)
{
    RecordTarget target;
    QString error;
    ASSERT_TRUE(parseRecordUrl(QStringLiteral("postgresql://line@db.factory.example:6543/production"), QStringLiteral("/s"), &target, &error));
    EXPECT_EQ(target.kind, RecordTarget::Kind::Postgres);
    EXPECT_EQ(target.user, QStringLiteral("line"));
    EXPECT_EQ(target.host, QStringLiteral("db.factory.example"));
    EXPECT_EQ(target.port, 6543);
    EXPECT_EQ(target.database, QStringLiteral("production"));
    ASSERT_TRUE(parseRecordUrl(QStringLiteral("postgresql://line@10.0.0.5/production"), QStringLiteral("/s"), &target, &error));
    EXPECT_EQ(target.port, 5432);
    ASSERT_TRUE(parseRecordUrl(QStringLiteral("sqlite:/var/lib/line.sqlite"), QStringLiteral("/s"), &target, &error));
    EXPECT_EQ(target.kind, RecordTarget::Kind::Sqlite);
    EXPECT_EQ(target.path, QStringLiteral("/var/lib/line.sqlite"));
    ASSERT_TRUE(parseRecordUrl({}, QStringLiteral("/s"), &target, &error));
    EXPECT_EQ(target.kind, RecordTarget::Kind::StoreFolder);
    EXPECT_EQ(target.path, storeRecordPath(QStringLiteral("/s")));

    const struct
    {
        const char *url;
        const char *says;
    } wrong[] = {
        {"postgresql://line:Secret42@db/production", "不能写密码"},
        {"postgresql://line:@db/production", "不能写密码"},
        {"postgresql://db/production", "不完整"},
        {"postgresql://line@db", "不完整"},
        {"postgresql://line@db:99999/production", "端口"},
        {"postgresql://line@db:0/production", "端口"},
        {"postgresql://line@db/prod uction", "不完整"},
        {"mysql://line@db/production", "不认识"},
        {"db.factory.example", "不认识"},
        {"sqlite:", "缺少文件路径"},
    };
    for (const auto &row : wrong) {
        SCOPED_TRACE(row.url);
        error.clear();
        EXPECT_FALSE(parseRecordUrl(QString::fromUtf8(row.url), QStringLiteral("/s"), &target, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.says))) << qPrintable(error);
        EXPECT_FALSE(error.contains(QStringLiteral("Secret42")));
        EXPECT_EQ(error.count(QLatin1Char('\n')), 0);
    }
}

TEST_F(RecordTest, WithoutRecordOptionTheStoreFolderKeepsTheRecordAndExportReadsItBack)
{
    // A settings folder not made yet (a line PC that never opened the window): factory values, and
    // the record is kept all the same.
    const QString store = path(QStringLiteral("never-made"));
    const QString link = startLine(QStringLiteral("tty"));
    const QString log = path(QStringLiteral("line.csv"));
    const ProcessRun first = ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                  QStringLiteral("--station"), QStringLiteral("bench-1"), QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.err);
    EXPECT_EQ(verdictNumbers(first.out), (QList<qint64>{1, 2, 3}));
    // The CSV log of a later run is numbered on from the record, not from the log (new here).
    const ProcessRun second = ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                   QStringLiteral("--station"), QStringLiteral("bench-1"), QStringLiteral("--count"), QStringLiteral("1"),
                                   QStringLiteral("--log"), log});
    ASSERT_EQ(second.exitCode, 0) << qPrintable(second.err);
    EXPECT_EQ(verdictNumbers(second.out), QList<qint64>{4});
    EXPECT_TRUE(readTextFile(log).contains(QStringLiteral("\n4,"))) << qPrintable(readTextFile(log));

    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 4);
    expectEachOnce(rows, QStringLiteral("bench-1"), {1, 2, 3, 4});
    expectDistinctNumbers(rows);
    const QStringList &row = rows.first();
    ASSERT_EQ(row.size(), RecordRow::csvHeader().count(QLatin1Char(',')) + 1);
    EXPECT_TRUE(row.at(3).endsWith(QLatin1Char('Z')));
    EXPECT_LE(row.at(3), row.at(4));
    EXPECT_EQ(row.at(6), QStringLiteral("PASS"));
    EXPECT_EQ(row.at(7), QStringLiteral("2-7"));
    EXPECT_EQ(row.at(10).size(), 64);
    EXPECT_EQ(row.at(12), QStringLiteral(GSMALARM_VERSION));

    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const QString tomorrow = QDateTime::currentDateTimeUtc().date().addDays(1).toString(Qt::ISODate);
    const struct
    {
        QStringList options;
        qsizetype rows;
    } filters[] = {
        {{QStringLiteral("--since"), today}, 4},
        {{QStringLiteral("--since"), tomorrow}, 0},
        {{QStringLiteral("--station"), QStringLiteral("bench-1")}, 4},
        {{QStringLiteral("--station"), QStringLiteral("bench-2")}, 0},
    };
    for (const auto &filter : filters) {
        SCOPED_TRACE(qPrintable(filter.options.join(QLatin1Char(' '))));
        EXPECT_EQ(exported(filter.options + QStringList{QStringLiteral("--store"), store}).size(), filter.rows);
    }

    const ProcessRun summary = ctl({QStringLiteral("record"), QStringLiteral("summary"), QStringLiteral("--store"), store});
    EXPECT_EQ(summary.exitCode, 0) << qPrintable(summary.err);
    EXPECT_EQ(summary.out, QStringLiteral("station,day_utc,pass,fail\nbench-1,%1,4,0\n").arg(today));
}

TEST_F(RecordTest, ReadingBackRefusesBadUsageAndAMissingRecord)
{
    const QString store = makeStore(QStringLiteral("store"));
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char *says;
    } cases[] = {
        {{QStringLiteral("export")}, 1, "还没有生产记录"},
        {{QStringLiteral("export"), QStringLiteral("--since"), QStringLiteral("16.12.2026")}, 2, "YYYY-MM-DD"},
        {{QStringLiteral("export"), QStringLiteral("--record"), QStringLiteral("postgresql://line:Secret42@127.0.0.1/x")}, 2, "不能写密码"},
        {{QStringLiteral("export"), QStringLiteral("--station"), QStringLiteral("a,b")}, 2, "工位名称"},
        {{QStringLiteral("import")}, 2, "应为 export 或 summary"},
        {{}, 2, "应为 export 或 summary"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(qPrintable(row.arguments.join(QLatin1Char(' '))));
        const ProcessRun run = ctl(QStringList{QStringLiteral("record")} + row.arguments + QStringList{QStringLiteral("--store"), store});
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.says))) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains(QStringLiteral("Secret42")));
    }
    // A station refuses a malformed URL before it touches the port.
    const ProcessRun station = ctl({QStringLiteral("station"), QStringLiteral("--port"), path(QStringLiteral("nothing")), QStringLiteral("--store"),
                                    store, QStringLiteral("--record"), QStringLiteral("postgres://nobody@/x")});
    EXPECT_EQ(station.exitCode, 2);
    EXPECT_EQ(station.err.count(QLatin1Char('\n')), 1) << qPrintable(station.err);
}

TEST_F(RecordTest, AServerDownAtTheStartLeavesTheStationWorkingOfflineWithItsRowsQueued)
{
    const QString store = makeStore(QStringLiteral("store"));
    const QString link = startLine(QStringLiteral("tty"));
    const int nobodyListens = freeLoopbackPort();
    const QString url = QStringLiteral("postgresql://line@127.0.0.1:%1/production").arg(nobodyListens);
    const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                QStringLiteral("--record"), url, QStringLiteral("--count"), QStringLiteral("2")},
                               QStringLiteral("not-used"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(verdictNumbers(run.out), (QList<qint64>{1, 2}));
    EXPECT_TRUE(run.out.contains(QStringLiteral("离线工作，0 条记录"))) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains(QStringLiteral("离线工作，1 条记录"))) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 条记录仍在本机"))) << qPrintable(run.err);
}

TEST_F(RecordTest, AFullDiskUnderTheRecordStopsTheLineAndKeepsTheRowsBefore)
{
    const SmallDisk mountPoint("1m");
    if (!mountPoint.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString store = mountPoint.filePath(QStringLiteral("store"));
    {
        SettingsStore values(store);
        ASSERT_TRUE(values.prepare());
        values.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678"));
    }
    const QString link = startLine(QStringLiteral("tty"));
    const QStringList arguments = {QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                   QStringLiteral("--count"), QStringLiteral("2")};
    ASSERT_EQ(ctl(arguments).exitCode, 0);
    {
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    const ProcessRun full = ctl(arguments);
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("没有记入生产记录，生产线已停止"))) << qPrintable(full.err);
    EXPECT_LE(verdictNumbers(full.out).size(), 1) << "the line stops after the device it could not record";
    QFile::remove(mountPoint.filePath(QStringLiteral("filler")));
    EXPECT_EQ(exported({QStringLiteral("--store"), store}).size(), 2);
}

TEST_F(RecordTest, TwoStationsShareOneServerThroughARestartEachDeviceOnce)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("two_stations"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("two_stations"));
    const QString password = server()->password();
    StationRun &a = startStation({QStringLiteral("--port"), startLine(QStringLiteral("ttyA")), QStringLiteral("--store"), makeStore(QStringLiteral("storeA")),
                                  QStringLiteral("--record"), url, QStringLiteral("--station"), QStringLiteral("line-A")},
                                 password);
    StationRun &b = startStation({QStringLiteral("--port"), startLine(QStringLiteral("ttyB")), QStringLiteral("--store"), makeStore(QStringLiteral("storeB")),
                                  QStringLiteral("--record"), url, QStringLiteral("--station"), QStringLiteral("line-B")},
                                 password);
    const std::vector<StationRun *> both = {&a, &b};
    ASSERT_TRUE(waitFor(both, [&] { return a.verdicts() >= 1 && b.verdicts() >= 1; }, 60000)) << qPrintable(a.err + b.err);

    // The server goes away for a few devices: the stations go on, offline, and say so.
    ASSERT_TRUE(server()->stop()) << qPrintable(server()->error());
    const qsizetype aAtStop = a.verdicts();
    const qsizetype bAtStop = b.verdicts();
    ASSERT_TRUE(waitFor(both, [&] {
        return a.verdicts() >= aAtStop + 2 && b.verdicts() >= bAtStop + 2 && a.err.contains(QStringLiteral("离线工作"))
            && b.err.contains(QStringLiteral("离线工作"));
    }, 60000)) << qPrintable(a.err + b.err);

    ASSERT_TRUE(server()->start()) << qPrintable(server()->error());
    const qsizetype aAtStart = a.verdicts();
    const qsizetype bAtStart = b.verdicts();
    ASSERT_TRUE(waitFor(both, [&] { return a.verdicts() >= aAtStart + 1 && b.verdicts() >= bAtStart + 1; }, 60000));
    // Ctrl-C may come in the middle of a device: that one is FAIL (its pages not sent), exit 1.
    interrupt(a);
    interrupt(b);
    for (StationRun *run : both) {
        EXPECT_EQ(run->process.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(run->process.exitCode() == 0 || (run->process.exitCode() == 1 && run->out.contains(QStringLiteral("FAIL  第 "))))
            << qPrintable(run->out + run->err);
    }
    EXPECT_FALSE(a.err.contains(QStringLiteral("仍在本机"))) << qPrintable(a.err);

    const QList<QStringList> rows = exported({QStringLiteral("--record"), url}, password);
    expectEachOnce(rows, QStringLiteral("line-A"), verdictNumbers(a.out));
    expectEachOnce(rows, QStringLiteral("line-B"), verdictNumbers(b.out));
    expectDistinctNumbers(rows);
    EXPECT_EQ(rows.size(), a.verdicts() + b.verdicts());
}

TEST_F(RecordTest, AStationKilledMidDeviceLosesNoRowItPrinted)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("killed"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("killed"));
    const QString password = server()->password();
    const QString store = makeStore(QStringLiteral("store"));
    const QString link = startLine(QStringLiteral("tty"));
    const QStringList arguments = {QStringLiteral("--port"), link, QStringLiteral("--store"), store, QStringLiteral("--record"), url,
                                   QStringLiteral("--station"), QStringLiteral("line-K")};
    StationRun &killed = startStation(arguments, password);
    ASSERT_TRUE(waitFor({&killed}, [&] { return killed.out.contains(QStringLiteral("发现设备（第 3 台")); }, 60000)) << qPrintable(killed.err);
    ::kill(pid_t(killed.process.processId()), SIGKILL);
    ASSERT_TRUE(killed.process.waitForFinished(10000));
    killed.out += QString::fromUtf8(killed.process.readAllStandardOutput());
    const QList<qint64> printed = verdictNumbers(killed.out);
    ASSERT_GE(printed.size(), 2);

    // The next run sends what the killed one left queued, and goes on numbering after it.
    const ProcessRun next = ctl(QStringList{QStringLiteral("station")} + arguments + QStringList{QStringLiteral("--count"), QStringLiteral("1")},
                                password);
    ASSERT_EQ(next.exitCode, 0) << qPrintable(next.err);
    const QList<qint64> nextPrinted = verdictNumbers(next.out);
    ASSERT_EQ(nextPrinted.size(), 1);
    EXPECT_GT(nextPrinted.first(), printed.last());

    const QList<QStringList> rows = exported({QStringLiteral("--record"), url, QStringLiteral("--station"), QStringLiteral("line-K")}, password);
    QList<qint64> kept;
    for (const QStringList &row : rows)
        kept << row.value(2).toLongLong();
    for (const qint64 number : printed + nextPrinted)
        EXPECT_EQ(kept.count(number), 1) << "device " << number;
    expectDistinctNumbers(rows);
}

TEST_F(RecordTest, AServerThatRefusesOrIsNoDatabaseIsNamedClearlyAndQuickly)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("refusals"))) << qPrintable(server()->error());
    const QString wrongPassword = QStringLiteral("wrong-%1").arg(QDateTime::currentMSecsSinceEpoch());
    NotADatabase junk(true);
    NotADatabase silent(false);
    const QString store = makeStore(QStringLiteral("store"));
    const QString trace = path(QStringLiteral("trace.txt"));
    const struct
    {
        const char *name;
        QString command;
        QString url;
        QString password;
        const char *says;
    } cases[] = {
        {"wrong password", QStringLiteral("export"), server()->url(QStringLiteral("refusals")), wrongPassword, "拒绝了用户 gsmtest"},
        {"no password", QStringLiteral("export"), server()->url(QStringLiteral("refusals")), QString(), "拒绝了用户 gsmtest"},
        {"wrong password, station", QStringLiteral("station"), server()->url(QStringLiteral("refusals")), wrongPassword, "生产线没有开始"},
        {"no such database", QStringLiteral("export"), server()->url(QStringLiteral("nosuchdb")), server()->password(), "没有数据库 nosuchdb"},
        {"no such database, station", QStringLiteral("station"), server()->url(QStringLiteral("nosuchdb")), server()->password(), "没有数据库 nosuchdb"},
        {"junk", QStringLiteral("export"), QStringLiteral("postgresql://gsmtest@127.0.0.1:%1/x").arg(junk.port()), server()->password(), "不是 PostgreSQL"},
        {"junk, station", QStringLiteral("station"), QStringLiteral("postgresql://gsmtest@127.0.0.1:%1/x").arg(junk.port()), server()->password(), "不是 PostgreSQL"},
        {"silent", QStringLiteral("export"), QStringLiteral("postgresql://gsmtest@127.0.0.1:%1/x").arg(silent.port()), server()->password(), "无法连接记录服务器"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QStringList arguments = row.command == QLatin1String("station")
            ? QStringList{QStringLiteral("station"), QStringLiteral("--port"), path(QStringLiteral("tty")), QStringLiteral("--trace"), trace}
            : QStringList{QStringLiteral("record"), QStringLiteral("export")};
        arguments << QStringLiteral("--store") << store << QStringLiteral("--record") << row.url;
        const ProcessRun run = ctl(arguments, row.password);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out + run.err);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.says))) << qPrintable(run.err);
        EXPECT_LT(run.elapsedMs, 20000);
        for (const QString &secret : {wrongPassword, server()->password()}) {
            EXPECT_FALSE(run.out.contains(secret));
            EXPECT_FALSE(run.err.contains(secret));
            EXPECT_FALSE(readTextFile(trace).contains(secret));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Stopped however the tests ended; the server's destructor kills it if it does not stop.
    sharedServer.reset();
    return status;
}
