// The production record: the --record URL, the store folder's SQLite record read back with
// `record export` and `record summary`, and a real PostgreSQL server shared by stations that come
// and go with it: two stations at once through a server restart, a station killed mid-device, and a
// server that refuses them or is no database at all.
#include "postgresserver.h"
#include "processtestsupport.h"
#include "record/productionrecord.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QSysInfo>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>

using namespace gsmalarm;

namespace {

// One server for the process, started by the first test that needs it (initdb and start take about a
// second): ctest runs each case in a process of its own, a run of the whole binary shares one.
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

// CSV as a spreadsheet reads it: quoted cells may hold commas, doubled quotes and line ends.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            rows << (row << cell);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quote left open";
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

// Statements run straight on a database, as another version of the program or an administrator
// would: a SQLite file (path) or the test server's database (name).
bool runSql(const QString &fileOrDatabase, const QStringList &statements, bool server)
{
    static int counter = 0;
    const QString connection = QStringLiteral("test-sql-%1").arg(++counter);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
        if (server) {
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(sharedServer->port());
            db.setUserName(sharedServer->user());
            db.setPassword(sharedServer->password());
        }
        db.setDatabaseName(fileOrDatabase);
        ok = db.open();
        EXPECT_TRUE(ok) << qPrintable(db.lastError().text());
        if (ok)
            db.transaction();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (ok && !query.exec(statement)) {
                ADD_FAILURE() << qPrintable(statement) << ": " << qPrintable(query.lastError().text());
                ok = false;
            }
        }
        if (ok)
            db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The tables as the previous version made them: rows unique by the station's name.
QStringList previousSchema(bool server, const QString &insertRows)
{
    const QString key = server ? QStringLiteral("number BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                               : QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString queueColumns = server ? QString() : QStringLiteral(", destination TEXT NOT NULL DEFAULT '', sent INTEGER NOT NULL DEFAULT 0");
    return {QStringLiteral("CREATE TABLE record_schema (version INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE devices (%1, station TEXT NOT NULL, local_no BIGINT NOT NULL, started_at TEXT NOT NULL, "
                           "finished_at TEXT NOT NULL, imei TEXT NOT NULL, result TEXT NOT NULL, pages TEXT NOT NULL, page_results TEXT NOT NULL, "
                           "failure TEXT NOT NULL, values_sha256 TEXT NOT NULL, profile TEXT NOT NULL, tool_version TEXT NOT NULL%2, "
                           "UNIQUE (station, local_no))").arg(key, queueColumns),
            QStringLiteral("CREATE INDEX devices_started ON devices (started_at)"),
            QStringLiteral("INSERT INTO record_schema (version) VALUES (1)"),
            insertRows};
}

// The tables as version 2 made them (rows by station identity, no port column), with the rows of
// one identity numbered 1..count; a file also with its queue columns, its rows waiting for destination.
QStringList versionTwoSchema(bool server, const QString &stationId, int count, const QString &destination = {})
{
    const QString key = server ? QStringLiteral("number BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                               : QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString queueColumns = server ? QString() : QStringLiteral(", destination TEXT NOT NULL DEFAULT '', sent INTEGER NOT NULL DEFAULT 0");
    QStringList statements = {
        QStringLiteral("CREATE TABLE record_schema (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO record_schema (version) VALUES (2)"),
        QStringLiteral("CREATE TABLE devices (%1, station_id TEXT NOT NULL, station TEXT NOT NULL, local_no BIGINT NOT NULL, started_at TEXT NOT NULL, "
                       "finished_at TEXT NOT NULL, imei TEXT NOT NULL, result TEXT NOT NULL, pages TEXT NOT NULL, page_results TEXT NOT NULL, "
                       "failure TEXT NOT NULL, values_sha256 TEXT NOT NULL, profile TEXT NOT NULL, tool_version TEXT NOT NULL%2, "
                       "UNIQUE (station_id, local_no))").arg(key, queueColumns),
        QStringLiteral("CREATE INDEX devices_started ON devices (started_at)"),
        QStringLiteral("CREATE TABLE stations (station_id TEXT PRIMARY KEY, name TEXT NOT NULL, host TEXT NOT NULL, last_seen TEXT NOT NULL)"),
    };
    if (!server) {
        statements << QStringLiteral("CREATE INDEX devices_waiting ON devices (destination, number) WHERE sent = 0")
                   << QStringLiteral("CREATE TABLE deliveries (destination TEXT PRIMARY KEY, last_at TEXT NOT NULL, total BIGINT NOT NULL)");
    }
    const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddT00:00:01.000Z"));
    QStringList values;
    for (int i = 1; i <= count; ++i) {
        values << QStringLiteral("('%1', 'line-2', %2, '%3', '%3', '860000000000001', 'PASS', '2-7', '2:OK', '', 'ab', '', '1.0'%4)")
                      .arg(stationId)
                      .arg(i)
                      .arg(today, server ? QString() : QStringLiteral(", '%1', 0").arg(destination));
    }
    statements << QStringLiteral("INSERT INTO devices (station_id, station, local_no, started_at, finished_at, imei, result, pages, page_results, "
                                 "failure, values_sha256, profile, tool_version%1) VALUES %2")
                      .arg(server ? QString() : QStringLiteral(", destination, sent"), values.join(QStringLiteral(", ")));
    return statements;
}

// Rows of the previous version: station NAME, numbers 1..count, today.
QString previousRows(const QString &name, int count, bool queued, const QString &destination = {})
{
    const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddT00:00:01.000Z"));
    QStringList values;
    for (int i = 1; i <= count; ++i) {
        values << QStringLiteral("('%1', %2, '%3', '%3', '860000000000001', 'PASS', '2-7', '2:OK', '', 'ab', '', '1.0'%4)")
                      .arg(name)
                      .arg(i)
                      .arg(today, queued ? QStringLiteral(", '%1', %2").arg(destination).arg(i % 2) : QString());
    }
    return QStringLiteral("INSERT INTO devices (station, local_no, started_at, finished_at, imei, result, pages, page_results, failure, "
                          "values_sha256, profile, tool_version%1) VALUES %2")
        .arg(queued ? QStringLiteral(", destination, sent") : QString(), values.join(QStringLiteral(", ")));
}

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
        auto sim = std::make_unique<SimulatorProcess>(testprograms::simulator(), link, path(name + QStringLiteral(".log")));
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
        for (const QString &name : m_extraEnvironment.keys())
            env.insert(name, m_extraEnvironment.value(name));
        if (password.isEmpty())
            env.remove(QStringLiteral("PGPASSWORD"));
        else
            env.insert(QStringLiteral("PGPASSWORD"), password);
        return env;
    }

    StationRun &startStation(const QStringList &arguments, const QString &password = {})
    {
        auto run = std::make_unique<StationRun>();
        run->process.setProgram(testprograms::gsmalarmctl());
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
        process.setProgram(testprograms::gsmalarmctl());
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
        QList<QStringList> rows = parseCsv(run.out);
        if (rows.isEmpty() || rows.first().join(QLatin1Char(',')) != RecordRow::csvHeader()) {
            ADD_FAILURE() << "no header: " << qPrintable(run.out);
            return {};
        }
        rows.removeFirst();
        for (const QStringList &row : rows)
            EXPECT_EQ(row.size(), rows.first().size());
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
    QProcessEnvironment m_extraEnvironment;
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
    EXPECT_EQ(row.at(14), link) << "the port the device was written on, as given";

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

TEST_F(RecordTest, ANameWithACommaAQuoteOrAFormulaReadsBackAsItIs)
{
    const QString store = makeStore(QStringLiteral("store"));
    const QString link = startLine(QStringLiteral("tty"));
    const QStringList names = {QStringLiteral("line \"A\", hall 2"), QStringLiteral("=cmd|' /C calc'!A0")};
    for (const QString &name : {QStringLiteral("line-A"), names.at(1)}) {
        const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                    QStringLiteral("--station"), name, QStringLiteral("--count"), QStringLiteral("1")});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    }
    // A station refuses a name with a comma or a double quote, but a record may hold one from
    // before that rule held everywhere.
    ASSERT_TRUE(runSql(storeRecordPath(store), {QStringLiteral("UPDATE devices SET station = 'line \"A\", hall 2' WHERE station = 'line-A'")}, false));
    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(1), names.at(0));
    // A spreadsheet shows the formula as text: the apostrophe in front keeps it from running.
    EXPECT_EQ(rows.at(1).at(1), QLatin1Char('\'') + names.at(1));

    const ProcessRun summary = ctl({QStringLiteral("record"), QStringLiteral("summary"), QStringLiteral("--store"), store});
    ASSERT_EQ(summary.exitCode, 0) << qPrintable(summary.err);
    const QList<QStringList> days = parseCsv(summary.out);
    ASSERT_EQ(days.size(), 3) << qPrintable(summary.out);
    QStringList stations;
    for (const QStringList &day : days.mid(1)) {
        EXPECT_EQ(day.size(), 4);
        stations << day.value(0);
    }
    stations.sort();
    QStringList expected = {names.at(0), QLatin1Char('\'') + names.at(1)};
    expected.sort();
    EXPECT_EQ(stations, expected);
}

TEST_F(RecordTest, AFileRecordIsExportedCellForCellAsTheCsvWriterWritesIt)
{
    // The export of a file reads SQLite's bytes itself: each cell must come out as csvLine makes it
    // from the row Qt SQL reads.
    RecordTarget target;
    target.kind = RecordTarget::Kind::Sqlite;
    target.path = path(QStringLiteral("cells.sqlite"));
    RecordDatabase record(target);
    QString error;
    ASSERT_TRUE(record.open(&error)) << qPrintable(error);
    const QStringList cells = {QStringLiteral("+1"), QStringLiteral("-2.5"), QStringLiteral("-"), QStringLiteral("+1."), QStringLiteral("-.5"),
                               QStringLiteral("=1+1"), QStringLiteral("@sum"), QStringLiteral("\tx"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                               QStringLiteral("two\nlines"), QStringLiteral("cr\r"), QStringLiteral("工位 一"), QString()};
    std::vector<RecordRow> rows;
    for (const QString &cell : cells) {
        RecordRow row;
        row.stationId = QStringLiteral("id");
        row.station = cell;
        row.localNumber = qint64(rows.size()) + 1;
        row.started = row.finished = QStringLiteral("2026-12-17T10:00:00.000Z");
        row.failure = cell;
        row.port = cell;
        rows.push_back(row);
    }
    ASSERT_TRUE(record.insert(rows, &error)) << qPrintable(error);
    QString expected = RecordRow::csvHeader() + QLatin1Char('\n');
    ASSERT_TRUE(record.forEachRow({}, [&](const RecordRow &row) {
        expected += row.csvRow() + QLatin1Char('\n');
        return true;
    }, &error));
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    bool outputFailed = true;
    ASSERT_TRUE(record.exportCsv({}, output, &error, &outputFailed)) << qPrintable(error);
    EXPECT_FALSE(outputFailed);
    EXPECT_EQ(QString::fromUtf8(output.data()), expected);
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
        {{QStringLiteral("export"), QStringLiteral("--since"), QStringLiteral("2026-12-16junk")}, 2, "YYYY-MM-DD"},
        {{QStringLiteral("export"), QStringLiteral("--since"), QStringLiteral("2026-12-16T08:00")}, 2, "YYYY-MM-DD"},
        {{QStringLiteral("export"), QStringLiteral("--record"), QStringLiteral("postgresql://line:Secret42@127.0.0.1/x")}, 2, "不能写密码"},
        {{QStringLiteral("export"), QStringLiteral("--station"), QStringLiteral("a\tb")}, 2, "工位名称"},
        {{QStringLiteral("import")}, 2, "应为 export、summary、status 或 sync"},
        {{}, 2, "应为 export、summary、status 或 sync"},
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
    // The start finds the full disk already (the store folder's lock cannot be made), or the first
    // device's row does: either way no device is shown PASS without its row.
    EXPECT_TRUE(full.err.contains(QStringLiteral("没有记入生产记录，生产线已停止")) || full.err.contains(QStringLiteral("生产线没有开始")))
        << qPrintable(full.err);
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
    // Each station's sending thread finds the server again at its next try (every 10 s) and says
    // so after the next device; the rows queued meanwhile are then on the server. Only then the
    // stop, whose last try is short (a second) and need not reconnect on a loaded machine.
    ASSERT_TRUE(waitFor(both, [&] {
        return a.verdicts() >= aAtStart + 1 && b.verdicts() >= bAtStart + 1 && a.err.contains(QStringLiteral("又连上了"))
            && b.err.contains(QStringLiteral("又连上了"));
    }, 60000)) << qPrintable(a.err + b.err);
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

TEST_F(RecordTest, AnOutageAtTheEndOfAShiftIsSentByRecordSyncOnce)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("shift_end"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("shift_end"));
    const QString password = server()->password();
    const QString store = makeStore(QStringLiteral("store"));
    const QString link = startLine(QStringLiteral("tty"));
    const QStringList station = {QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                 QStringLiteral("--record"), url, QStringLiteral("--station"), QStringLiteral("line-1")};
    const QStringList sync = {QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--store"), store};
    const QStringList status = {QStringLiteral("record"), QStringLiteral("status"), QStringLiteral("--store"), store};

    const ProcessRun first = ctl(station + QStringList{QStringLiteral("--count"), QStringLiteral("1")}, password);
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.err);
    ASSERT_TRUE(server()->stop()) << qPrintable(server()->error());
    const ProcessRun last = ctl(station + QStringList{QStringLiteral("--count"), QStringLiteral("2")}, password);
    ASSERT_EQ(last.exitCode, 0) << qPrintable(last.err);
    EXPECT_TRUE(last.err.contains(QStringLiteral("2 条记录仍在本机"))) << qPrintable(last.err);
    EXPECT_TRUE(last.err.contains(QStringLiteral("gsmalarmctl record sync --store ") + store)) << qPrintable(last.err);

    const ProcessRun waiting = ctl(status);
    EXPECT_EQ(waiting.exitCode, 0) << qPrintable(waiting.err);
    EXPECT_TRUE(waiting.out.contains(QStringLiteral("2 条等待送出"))) << qPrintable(waiting.out);
    const ProcessRun away = ctl(sync, password);
    EXPECT_EQ(away.exitCode, 1);
    EXPECT_TRUE(away.err.contains(QStringLiteral("2 条记录仍在本机排队"))) << qPrintable(away.err);

    ASSERT_TRUE(server()->start()) << qPrintable(server()->error());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ProcessRun sent = ctl(sync, password);
        EXPECT_EQ(sent.exitCode, 0) << qPrintable(sent.out + sent.err);
    }
    EXPECT_TRUE(ctl(status).out.contains(QStringLiteral("没有等待送往记录服务器的记录"))) << qPrintable(ctl(status).out);
    const QList<QStringList> rows = exported({QStringLiteral("--record"), url}, password);
    expectEachOnce(rows, QStringLiteral("line-1"), verdictNumbers(first.out) + verdictNumbers(last.out));
    EXPECT_EQ(rows.size(), 3);
}

TEST_F(RecordTest, TwoPcsWithOneNameKeepEveryRowAndAreWarned)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("one_name"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("one_name"));
    const QString password = server()->password();
    const QString link = startLine(QStringLiteral("tty"));
    QList<ProcessRun> runs;
    for (const QString &pc : {QStringLiteral("pcA"), QStringLiteral("pcB")}) {
        runs << ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), makeStore(pc), QStringLiteral("--record"),
                     url, QStringLiteral("--station"), QStringLiteral("line-1"), QStringLiteral("--count"), QStringLiteral("2")},
                    password);
        ASSERT_EQ(runs.last().exitCode, 0) << qPrintable(runs.last().err);
        EXPECT_EQ(verdictNumbers(runs.last().out), (QList<qint64>{1, 2})) << "each PC numbers its own devices";
    }
    EXPECT_FALSE(runs.at(0).out.contains(QStringLiteral("已被另一台电脑")));
    EXPECT_TRUE(runs.at(1).out.contains(QStringLiteral("已被另一台电脑（%1）").arg(QSysInfo::machineHostName()))) << qPrintable(runs.at(1).out);

    const QList<QStringList> rows = exported({QStringLiteral("--record"), url}, password);
    ASSERT_EQ(rows.size(), 4);
    QSet<QString> keys;
    for (const QStringList &row : rows)
        keys.insert(row.value(13) + QLatin1Char('/') + row.value(2));
    EXPECT_EQ(keys.size(), 4) << "rows are told apart by the PC's identity";
}

TEST_F(RecordTest, ThePreviousSchemaIsUpgradedInPlaceKeepingEveryRow)
{
    // A file record of the previous version, and the station numbering on after its rows.
    const QString store = makeStore(QStringLiteral("store"));
    ASSERT_TRUE(runSql(storeRecordPath(store), previousSchema(false, previousRows(QStringLiteral("bench-1"), 3, true, storeRecordPath(store))), false));
    const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--port"), startLine(QStringLiteral("tty")), QStringLiteral("--store"), store,
                                QStringLiteral("--station"), QStringLiteral("bench-1"), QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(verdictNumbers(run.out), QList<qint64>{4});
    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).value(13), QStringLiteral("legacy:bench-1"));
    expectEachOnce(rows, QStringLiteral("bench-1"), {1, 2, 3, 4});

    // A version 0 record (older still: no finished time, no profile, no version) is upgraded, not stamped.
    const QString older = path(QStringLiteral("older.sqlite"));
    ASSERT_TRUE(runSql(older, {QStringLiteral("CREATE TABLE record_schema (version INTEGER NOT NULL)"), QStringLiteral("INSERT INTO record_schema VALUES (0)"),
                               QStringLiteral("CREATE TABLE devices (number INTEGER PRIMARY KEY AUTOINCREMENT, station TEXT, local_no INTEGER, "
                                              "started_at TEXT, imei TEXT, result TEXT, pages TEXT, page_results TEXT, failure TEXT, values_sha256 TEXT)"),
                               QStringLiteral("INSERT INTO devices (station, local_no, started_at, imei, result, pages, page_results, failure, values_sha256) "
                                              "VALUES ('old', 7, '2026-01-02T03:04:05.000Z', '86', 'PASS', '2-7', '', '', '')")},
                       false));
    const QList<QStringList> olderRows = exported({QStringLiteral("--record"), QStringLiteral("sqlite:") + older});
    ASSERT_EQ(olderRows.size(), 1);
    EXPECT_EQ(olderRows.at(0).value(2), QStringLiteral("7"));
    EXPECT_EQ(olderRows.at(0).value(4), QStringLiteral("2026-01-02T03:04:05.000Z"));

    if (PostgresServer::binaries().isEmpty())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    // A server of the previous version: upgraded by the first station under the lock; a row that
    // was queued before the upgrade and is sent again afterwards goes in once.
    ASSERT_TRUE(server()->isRunning() || server()->start()) << qPrintable(server()->error());
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("previous"))) << qPrintable(server()->error());
    ASSERT_TRUE(runSql(QStringLiteral("previous"), previousSchema(true, previousRows(QStringLiteral("line-1"), 5, false)), true));
    const QString url = server()->url(QStringLiteral("previous"));
    const QString queueStore = makeStore(QStringLiteral("queued"));
    ASSERT_TRUE(runSql(storeQueuePath(queueStore), previousSchema(false, previousRows(QStringLiteral("line-1"), 6, true, url.toLower())), false));
    const ProcessRun sync = ctl({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--store"), queueStore}, server()->password());
    EXPECT_EQ(sync.exitCode, 0) << qPrintable(sync.out + sync.err);
    const QList<QStringList> serverRows = exported({QStringLiteral("--record"), url}, server()->password());
    expectEachOnce(serverRows, QStringLiteral("line-1"), {1, 2, 3, 4, 5, 6});
    expectDistinctNumbers(serverRows);
}

TEST_F(RecordTest, AVersionTwoRecordGainsThePortColumnInPlace)
{
    // A file record of version 2, its rows this store's: the station numbers on, and its row has
    // the port; the rows from before have none.
    const QString store = makeStore(QStringLiteral("store"));
    const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QFile file(QDir(store).filePath(QStringLiteral("station-id")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(identity.toLatin1() + '\n');
    }
    ASSERT_TRUE(runSql(storeRecordPath(store), versionTwoSchema(false, identity, 3, storeRecordPath(store)), false));
    const QString link = startLine(QStringLiteral("tty"));
    const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--port"), link, QStringLiteral("--store"), store,
                                QStringLiteral("--station"), QStringLiteral("line-2"), QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(verdictNumbers(run.out), QList<qint64>{4});
    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 4);
    expectEachOnce(rows, QStringLiteral("line-2"), {1, 2, 3, 4});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows.at(i).value(14), QString()) << "row " << i;
    EXPECT_EQ(rows.at(3).value(14), link);
    EXPECT_EQ(rows.at(3).value(13), identity);

    if (PostgresServer::binaries().isEmpty())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    // A server of version 2 and a queue of version 2 whose rows partly are there already: the
    // sync upgrades both, and each row is there once.
    ASSERT_TRUE(server()->isRunning() || server()->start()) << qPrintable(server()->error());
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("version_two"))) << qPrintable(server()->error());
    ASSERT_TRUE(runSql(QStringLiteral("version_two"), versionTwoSchema(true, identity, 3), true));
    const QString url = server()->url(QStringLiteral("version_two"));
    const QString queued = makeStore(QStringLiteral("queued"));
    ASSERT_TRUE(runSql(storeQueuePath(queued), versionTwoSchema(false, identity, 5, url.toLower()), false));
    const ProcessRun sync = ctl({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--store"), queued}, server()->password());
    EXPECT_EQ(sync.exitCode, 0) << qPrintable(sync.out + sync.err);
    const QList<QStringList> serverRows = exported({QStringLiteral("--record"), url}, server()->password());
    expectEachOnce(serverRows, QStringLiteral("line-2"), {1, 2, 3, 4, 5});
    expectDistinctNumbers(serverRows);
}

TEST_F(RecordTest, AGangStationOnOneSimulatorKeepsEachLanesPortInTheRecord)
{
    // One simulator serving two pseudo-terminals, one device each: each lane's row names its port.
    const QStringList links = {path(QStringLiteral("ttyA")), path(QStringLiteral("ttyB"))};
    QProcess simulator;
    simulator.start(testprograms::simulator(), {QStringLiteral("--link"), links.at(0), QStringLiteral("--log"), path(QStringLiteral("a.log")),
                                                        QStringLiteral("--link"), links.at(1), QStringLiteral("--log"), path(QStringLiteral("b.log")),
                                                        QStringLiteral("--away-after"), QStringLiteral("0x37:300")});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        simulator.terminate();
        if (!simulator.waitForFinished(5000))
            simulator.kill();
    });
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(links.at(0)) && QFileInfo::exists(links.at(1)); }));
    const QString store = makeStore(QStringLiteral("store"));
    const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--port"), links.at(0), QStringLiteral("--port"), links.at(1),
                                QStringLiteral("--store"), store, QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 2);
    QStringList ports = {rows.at(0).value(14), rows.at(1).value(14)};
    ports.sort();
    EXPECT_EQ(ports, links);
    EXPECT_NE(rows.at(0).value(2), rows.at(1).value(2));
    for (const QString &log : {path(QStringLiteral("a.log")), path(QStringLiteral("b.log"))})
        EXPECT_TRUE(readTextFile(log).contains(QStringLiteral("RX 0x37"))) << qPrintable(log) << "\n" << qPrintable(readTextFile(log));
}

TEST_F(RecordTest, ANumberWhoseRowCouldNotBeKeptIsNeverGivenAgain)
{
    const QString store = makeStore(QStringLiteral("store"));
    const QString record = storeRecordPath(store);
    const QStringList station = {QStringLiteral("station"), QStringLiteral("--port"), startLine(QStringLiteral("tty")), QStringLiteral("--store"), store,
                                 QStringLiteral("--count"), QStringLiteral("1")};
    ASSERT_EQ(ctl(station).exitCode, 0);

    // The record refuses the row of a device already written (as a disk that fills up would): its
    // verdict is shown with the row lost, and its number stays given.
    ASSERT_TRUE(runSql(record, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON devices BEGIN SELECT RAISE(ABORT, 'refused'); END")}, false));
    const ProcessRun lost = ctl(station);
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_EQ(verdictNumbers(lost.out), QList<qint64>{2});
    EXPECT_TRUE(lost.err.contains(QStringLiteral("没有记入生产记录"))) << qPrintable(lost.err);
    ASSERT_TRUE(runSql(record, {QStringLiteral("DROP TRIGGER refuse")}, false));

    // A number that cannot be noted as given is not given: the device is not written.
    ASSERT_TRUE(runSql(record, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON numbers BEGIN SELECT RAISE(ABORT, 'refused'); END")}, false));
    const ProcessRun unnumbered = ctl(station);
    EXPECT_EQ(unnumbered.exitCode, 1);
    EXPECT_TRUE(verdictNumbers(unnumbered.out).isEmpty()) << qPrintable(unnumbered.out);
    EXPECT_TRUE(unnumbered.err.contains(QStringLiteral("没有写入，生产线已停止"))) << qPrintable(unnumbered.err);
    ASSERT_TRUE(runSql(record, {QStringLiteral("DROP TRIGGER refuse")}, false));

    const ProcessRun next = ctl(station);
    ASSERT_EQ(next.exitCode, 0) << qPrintable(next.err);
    EXPECT_EQ(verdictNumbers(next.out), QList<qint64>{3});
    const QList<QStringList> rows = exported({QStringLiteral("--store"), store});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value(2), QStringLiteral("1"));
    EXPECT_EQ(rows.at(1).value(2), QStringLiteral("3"));
}

TEST_F(RecordTest, ADamagedRecordIsAnErrorNeverAShortExport)
{
    const QString file = path(QStringLiteral("big.sqlite"));
    ASSERT_TRUE(runSql(file, previousSchema(false, previousRows(QStringLiteral("bench-1"), 3000, true, file)), false));
    const QStringList arguments = {QStringLiteral("record"), QStringLiteral("export"), QStringLiteral("--record"), QStringLiteral("sqlite:") + file};
    const ProcessRun whole = ctl(arguments);
    ASSERT_EQ(whole.exitCode, 0) << qPrintable(whole.err);
    EXPECT_EQ(whole.out.count(QLatin1Char('\n')), 3001);
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        const qint64 size = damaged.size();
        for (const double at : {0.3, 0.6, 0.85}) {
            damaged.seek(qint64(size * at) / 4096 * 4096);
            damaged.write(QByteArray(8192, '\xA5'));
        }
    }
    const ProcessRun broken = ctl(arguments);
    EXPECT_EQ(broken.exitCode, 1) << "rows printed: " << broken.out.count(QLatin1Char('\n'));
    EXPECT_TRUE(broken.err.contains(file)) << qPrintable(broken.err);

    // A damaged queue: the station does not start, and says how many waiting rows can still be read.
    const QString store = makeStore(QStringLiteral("store"));
    const QString queue = storeQueuePath(store);
    const QString url = QStringLiteral("postgresql://line@127.0.0.1:%1/production").arg(freeLoopbackPort());
    ASSERT_TRUE(runSql(queue, previousSchema(false, previousRows(QStringLiteral("line-1"), 3000, true, url)), false));
    ASSERT_EQ(ctl({QStringLiteral("record"), QStringLiteral("status"), QStringLiteral("--store"), store}).exitCode, 0);
    {
        // The upgrade left the old table's pages free: damage is spread so that it meets live ones.
        QFile damaged(queue);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        const qint64 size = damaged.size();
        for (int tenth = 1; tenth < 10; ++tenth) {
            damaged.seek(size * tenth / 10 / 4096 * 4096);
            damaged.write(QByteArray(4096, '\xA5'));
        }
    }
    const ProcessRun station = ctl({QStringLiteral("station"), QStringLiteral("--port"), startLine(QStringLiteral("tty")), QStringLiteral("--store"), store,
                                    QStringLiteral("--record"), url, QStringLiteral("--count"), QStringLiteral("1")});
    EXPECT_EQ(station.exitCode, 1);
    static const QRegularExpression readable(QStringLiteral("已损坏（.*）：还能读出 (\\d+) 条等待送出的记录"));
    const QRegularExpressionMatch match = readable.match(station.err);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(station.err);
    EXPECT_LE(match.captured(1).toInt(), 1500);
    EXPECT_TRUE(verdictNumbers(station.out).isEmpty());
    EXPECT_EQ(ctl({QStringLiteral("record"), QStringLiteral("status"), QStringLiteral("--store"), store}).exitCode, 1);
}

TEST_F(RecordTest, ASecondStationOnOneStoreFolderIsRefusedAtTheStart)
{
    const QString store = makeStore(QStringLiteral("store"));
    QLockFile held(QDir(store).filePath(QStringLiteral("production-station.lock")));
    ASSERT_TRUE(held.tryLock(0));
    const ProcessRun second = ctl({QStringLiteral("station"), QStringLiteral("--port"), startLine(QStringLiteral("tty")), QStringLiteral("--store"), store,
                                   QStringLiteral("--count"), QStringLiteral("1")});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("正被另一条生产线使用"))) << qPrintable(second.err);
    EXPECT_TRUE(second.err.contains(QString::number(QCoreApplication::applicationPid()))) << qPrintable(second.err);
    EXPECT_TRUE(verdictNumbers(second.out).isEmpty());
}

TEST_F(RecordTest, RefusalsAreToldApartWithTheClientAndTheServerInChinese)
{
    if (PostgresServer::binaries().isEmpty())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    // A Chinese locale of our own: the machine may have none.
    const QString locales = path(QStringLiteral("locales"));
    QDir().mkpath(locales);
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                  locales + QStringLiteral("/zh_CN.UTF-8")});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "localedef cannot make zh_CN.UTF-8 here";
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);

    PostgresServer chinese;
    chinese.setMessagesLocale(locales, QStringLiteral("zh_CN.UTF-8"));
    chinese.addAccessRule(QStringLiteral("host turnedaway all 127.0.0.1/32 reject"));
    ASSERT_TRUE(chinese.start()) << qPrintable(chinese.error());
    ASSERT_TRUE(chinese.createDatabase(QStringLiteral("refusals"))) << qPrintable(chinese.error());
    ASSERT_TRUE(chinese.createDatabase(QStringLiteral("turnedaway"))) << qPrintable(chinese.error());
    m_extraEnvironment.insert(QStringLiteral("LOCPATH"), locales);
    m_extraEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    m_extraEnvironment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));

    NotADatabase junk(true);
    const QString store = makeStore(QStringLiteral("store"));
    const struct
    {
        const char *name;
        QString url;
        QString password;
        int exitCode;
        const char *says;
    } cases[] = {
        {"wrong password", chinese.url(QStringLiteral("refusals")), QStringLiteral("wrong"), 1, "拒绝了用户 gsmtest"},
        {"no password", chinese.url(QStringLiteral("refusals")), QString(), 1, "拒绝了用户 gsmtest"},
        {"no such database", chinese.url(QStringLiteral("nosuchdb")), chinese.password(), 1, "没有数据库 nosuchdb"},
        {"access rules", chinese.url(QStringLiteral("turnedaway")), chinese.password(), 1, "不允许用户 gsmtest"},
        {"not a database", QStringLiteral("postgresql://gsmtest@127.0.0.1:%1/x").arg(junk.port()), chinese.password(), 1, "不是 PostgreSQL"},
        {"nobody listens", QStringLiteral("postgresql://gsmtest@127.0.0.1:%1/x").arg(freeLoopbackPort()), chinese.password(), 1, "无法连接记录服务器"},
        {"accepted", chinese.url(QStringLiteral("refusals")), chinese.password(), 0, ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const ProcessRun run = ctl({QStringLiteral("record"), QStringLiteral("export"), QStringLiteral("--store"), store,
                                    QStringLiteral("--record"), row.url}, row.password);
        EXPECT_EQ(run.exitCode, row.exitCode) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.says))) << qPrintable(run.err);
    }
    // The server did speak Chinese: its log says so.
    const QString log = readTextFile(chinese.logPath());
    EXPECT_TRUE(log.contains(QStringLiteral("认证失败")) || log.contains(QStringLiteral("不存在"))) << qPrintable(log.right(600));
}

// The process ids of the server's sessions of our programs (application_name gsmalarm).
QList<qint64> recordSessions(const QString &database)
{
    QList<qint64> pids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-sessions"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(sharedServer->port());
        db.setUserName(sharedServer->user());
        db.setPassword(sharedServer->password());
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = 'gsmalarm'"));
            while (query.next())
                pids << query.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-sessions"));
    return pids;
}

TEST_F(RecordTest, AServerThatStopsAnsweringMidStatementCostsTheLineSecondsNotForever)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("stalled"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("stalled"));
    StationRun &line = startStation({QStringLiteral("--port"), startLine(QStringLiteral("tty")), QStringLiteral("--store"), makeStore(QStringLiteral("store")),
                                     QStringLiteral("--record"), url, QStringLiteral("--station"), QStringLiteral("line-S")},
                                    server()->password());
    ASSERT_TRUE(waitFor({&line}, [&] { return line.verdicts() >= 1; }, 60000)) << qPrintable(line.err);
    QList<qint64> stopped;
    ASSERT_TRUE(waitUntil([&] { return !(stopped = recordSessions(QStringLiteral("stalled"))).isEmpty(); }, 10000));
    // The backend stops in its tracks: the kernel still answers for it, so only the client can tell.
    for (const qint64 pid : stopped)
        ::kill(pid_t(pid), SIGSTOP);
    // Let go however the test ends: the server is shared.
    const std::unique_ptr<const QList<qint64>, void (*)(const QList<qint64> *)> resume(&stopped, [](const QList<qint64> *pids) {
        for (const qint64 pid : *pids)
            ::kill(pid_t(pid), SIGCONT);
    });
    const qsizetype atStop = line.verdicts();
    ASSERT_TRUE(waitFor({&line}, [&] { return line.verdicts() >= atStop + 2 && line.err.contains(QStringLiteral("离线工作")); }, 90000))
        << qPrintable(line.err);
    // Ctrl-C with the server still stopped: the line ends without waiting for it (the server's
    // statement limit is 10 s), and counts the rows that stay queued.
    QElapsedTimer stopping;
    stopping.start();
    interrupt(line);
    EXPECT_LT(stopping.elapsed(), 8000) << qPrintable(line.err);
    EXPECT_TRUE(line.err.contains(QStringLiteral("条记录仍在本机"))) << qPrintable(line.err);
    for (const qint64 pid : stopped)
        ::kill(pid_t(pid), SIGCONT);
    const ProcessRun sync = ctl({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--store"), path(QStringLiteral("store"))},
                                server()->password());
    EXPECT_EQ(sync.exitCode, 0) << qPrintable(sync.out + sync.err);
    const QList<QStringList> rows = exported({QStringLiteral("--record"), url}, server()->password());
    expectEachOnce(rows, QStringLiteral("line-S"), verdictNumbers(line.out));
}

// The station window's day: devices per local hour from one grouped reading, the same from the server
// as from a file, for one station or all; and the window's "send now" delivering a store's queue once.
TEST_F(RecordTest, TheDayPerHourReadsTheSameFromTheServerAsFromAFileAndTheQueueIsSentOnce)
{
    NEED_SERVER();
    ASSERT_TRUE(server()->createDatabase(QStringLiteral("day_hours"))) << qPrintable(server()->error());
    const QString url = server()->url(QStringLiteral("day_hours"));
    qputenv("PGPASSWORD", server()->password().toUtf8());
    const QDate today = QDate::currentDate();
    const auto row = [](qint64 number, const QString &station, const QDateTime &found, bool passed) {
        RecordRow row;
        row.stationId = QStringLiteral("id-") + station;
        row.station = station;
        row.localNumber = number;
        row.started = found.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        row.finished = row.started;
        row.imei = QStringLiteral("123456789055559999");
        row.result = passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        row.pages = QStringLiteral("2-7");
        return row;
    };
    const std::vector<RecordRow> rows = {row(1, QStringLiteral("line-1"), QDateTime(today, QTime(0, 0)), true),
                                         row(2, QStringLiteral("line-1"), QDateTime(today, QTime(7, 59, 59)), false),
                                         row(3, QStringLiteral("line-1"), QDateTime(today, QTime(7, 0)), true),
                                         row(4, QStringLiteral("line-1"), QDateTime(today, QTime(23, 59, 59)), true),
                                         row(5, QStringLiteral("line-1"), QDateTime(today.addDays(-1), QTime(23, 59, 59)), true),
                                         row(1, QStringLiteral("line-2"), QDateTime(today, QTime(7, 30)), true)};
    RecordTarget fileTarget;
    fileTarget.kind = RecordTarget::Kind::Sqlite;
    fileTarget.path = path(QStringLiteral("record.sqlite"));
    RecordTarget serverTarget;
    QString error;
    ASSERT_TRUE(parseRecordUrl(url, path(QStringLiteral("store")), &serverTarget, &error)) << qPrintable(error);
    for (const RecordTarget &target : {fileTarget, serverTarget}) {
        SCOPED_TRACE(qPrintable(target.display()));
        RecordDatabase record(target);
        ASSERT_TRUE(record.open(&error)) << qPrintable(error);
        ASSERT_TRUE(record.insert(rows, &error)) << qPrintable(error);
        DayHours hours;
        ASSERT_TRUE(record.dayHours(today, QStringLiteral("line-1"), QStringLiteral("id-line-1"), &hours, &error)) << qPrintable(error);
        EXPECT_EQ(hours.passed[0], 1);
        EXPECT_EQ(hours.passed[7], 1);
        EXPECT_EQ(hours.failed[7], 1);
        EXPECT_EQ(hours.passed[23], 1);
        EXPECT_EQ(std::accumulate(hours.passed.begin(), hours.passed.end(), 0), 3) << "yesterday's and line-2's left out";
        EXPECT_EQ(hours.highestLocalNumber, 5);
        ASSERT_TRUE(record.dayHours(today, QString(), QString(), &hours, &error)) << qPrintable(error);
        EXPECT_EQ(hours.passed[7], 2);
        EXPECT_EQ(hours.highestLocalNumber, 0);
    }

    // Rows queued for the server in a store folder: sent, then nothing left to send twice.
    const QString store = makeStore(QStringLiteral("store"));
    {
        RecordTarget queueTarget;
        queueTarget.kind = RecordTarget::Kind::Sqlite;
        queueTarget.path = storeQueuePath(store);
        RecordDatabase queue(queueTarget, true);
        ASSERT_TRUE(queue.open(&error)) << qPrintable(error);
        for (qint64 number = 1; number <= 3; ++number)
            ASSERT_TRUE(queue.insertQueued(row(number, QStringLiteral("line-3"), QDateTime(today, QTime(9, 0)), true), serverTarget.display(), false, &error))
                << qPrintable(error);
    }
    EXPECT_EQ(queuedRowCount(store, &error), 3) << qPrintable(error);
    const QueueSync first = sendQueuedRows(store, QDeadlineTimer(std::chrono::seconds(30)));
    EXPECT_EQ(first.sent, 3) << qPrintable(first.problem);
    EXPECT_EQ(first.waiting, 0);
    EXPECT_EQ(queuedRowCount(store, &error), 0);
    const QueueSync again = sendQueuedRows(store, QDeadlineTimer(std::chrono::seconds(30)));
    EXPECT_EQ(again.sent, 0);
    EXPECT_EQ(again.waiting, 0);
    RecordDatabase record(serverTarget);
    ASSERT_TRUE(record.open(&error)) << qPrintable(error);
    DayHours hours;
    ASSERT_TRUE(record.dayHours(today, QStringLiteral("line-3"), QStringLiteral("id-line-3"), &hours, &error)) << qPrintable(error);
    EXPECT_EQ(hours.passed[9], 3);
    qunsetenv("PGPASSWORD");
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
