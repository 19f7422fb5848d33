#pragma once

// The production record: one row per device the station wrote, in a database through Qt SQL. By
// default a SQLite file in the store folder; for a factory, a PostgreSQL server that many stations
// share, reached through a local SQLite queue so that a server away loses nothing.

#include "exchange/station.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace gsmalarm {

// Where the record lives, as --record names it.
struct RecordTarget
{
    enum class Kind { StoreFolder, Sqlite, Postgres };
    Kind kind = Kind::StoreFolder;
    QString path;     // StoreFolder, Sqlite: the file
    QString user;     // Postgres: who logs in (the password comes from PGPASSWORD or ~/.pgpass)
    QString host;
    int port = 5432;
    QString database;

    bool isServer() const { return kind == Kind::Postgres; }
    // "postgresql://user@host:5432/db" or the file's path: for messages and the queue's rows.
    QString display() const;
};

// --record URL: postgresql://USER@HOST[:PORT]/DBNAME or sqlite:PATH. An empty text is the store
// folder's file. False with one line saying what is wrong; the line never repeats the URL, which
// may hold a password.
bool parseRecordUrl(const QString &text, const QString &storeFolder, RecordTarget *target, QString *error);

// The store folder's record (when no --record is given) and its queue of rows for a server.
QString storeRecordPath(const QString &storeFolder);
QString storeQueuePath(const QString &storeFolder);

// The station's name when none is given: the host name.
QString defaultStationName();

// One device as the record holds it. Times are UTC, ISO 8601 ("2026-12-16T08:30:05.120Z").
struct RecordRow
{
    qint64 number = 0;      // unique across all stations in one record (the database gives it)
    QString station;
    qint64 localNumber = 0; // the station's own number for the device (with the station: the row's key)
    QString started;
    QString finished;
    QString imei;
    QString result;         // PASS or FAIL
    QString pages;
    QString pageResults;
    QString failure;
    QString valuesHash;
    QString profile;
    QString toolVersion;

    static RecordRow fromStation(const StationRecord &record, const QString &station);
    static QString csvHeader();
    QStringList csvCells() const;
    QString csvRow() const;
};

struct RecordFilter
{
    QDate since;   // UTC day; invalid: from the start
    QDate until;   // UTC day, inclusive; invalid: to the end
    QString station; // empty: every station
};

// Devices per station and UTC day.
struct DayCount
{
    QString station;
    QString day;
    int passed = 0;
    int failed = 0;
};

// Devices per UTC hour of one filter's rows: [hour] -> PASS, FAIL.
struct HourCount
{
    int hour = 0;
    int passed = 0;
    int failed = 0;
};

// One connection to a record, on the thread that opened it.
class RecordDatabase
{
public:
    enum class Failure { None, NoDriver, Unreachable, Credentials, NoDatabase, NotPostgres, NoRights, Newer, File };

    explicit RecordDatabase(RecordTarget target, bool queue = false);
    ~RecordDatabase();
    RecordDatabase(const RecordDatabase &) = delete;
    RecordDatabase &operator=(const RecordDatabase &) = delete;

    // Connects (a server: waits at most a few seconds) and makes the tables when they are missing.
    // False with a line in Chinese that names the place and says what to do, never the password.
    bool open(QString *error);
    bool isOpen() const;
    void close();
    Failure failure() const { return m_failure; }
    const RecordTarget &target() const { return m_target; }

    bool rows(const RecordFilter &filter, std::vector<RecordRow> *rows, QString *error);
    bool dayCounts(const RecordFilter &filter, std::vector<DayCount> *counts, QString *error);
    // Each row goes in unless the station's number is there already; all or none.
    bool insert(const std::vector<RecordRow> &rows, QString *error);
    // The station's highest number so far; 0 for none, -1 when it cannot be read.
    qint64 highestLocalNumber(const QString &station);

    // The queue (queue = true): rows for a place not yet sent there.
    bool insertQueued(const RecordRow &row, const QString &destination, bool sent, QString *error);
    bool unsent(const QString &destination, int limit, std::vector<RecordRow> *rows);
    bool markSent(const std::vector<RecordRow> &rows);
    int unsentCount(const QString &destination);

    static constexpr int SchemaVersion = 1;

private:
    bool createSchema(QString *error);
    QString describe(const QString &what, const QSqlError &error);
    bool fail(Failure failure, const QString &message, QString *error);

    RecordTarget m_target;
    bool m_queue;
    QString m_connection;
    Failure m_failure = Failure::None;
};

// The record as the station keeps it: every row committed on this machine before the verdict is
// shown, then (for a server) sent from the queue between devices, exactly once.
class ProductionRecord : public DeviceRecorder
{
public:
    ProductionRecord(RecordTarget target, QString storeFolder, QString station);
    ~ProductionRecord() override;

    // Opens this machine's file and tries the server once. False when rows cannot be kept at all:
    // the local file fails, or the server refuses this station for a reason that waiting does not
    // mend (the password, no such database, no database server there). A server that does not
    // answer is no reason: the station works offline.
    bool open(QString *error);
    // What to tell at the start: where the rows go, and whether the station works offline.
    QString startNotice() const;
    int waiting();
    bool offline() const { return m_offline; }
    const QString &station() const { return m_station; }

    qint64 nextSequence() override;
    bool keep(const StationRecord &record, QString *error) override;
    QString deliver(bool force) override;

    // How long the station works offline before it asks the server again.
    std::chrono::milliseconds retryInterval{std::chrono::seconds(10)};

private:
    QString offlineNotice(int waiting) const;

    RecordTarget m_target;
    QString m_storeFolder;
    QString m_station;
    std::unique_ptr<RecordDatabase> m_local;
    std::unique_ptr<RecordDatabase> m_server;
    bool m_offline = false;
    QString m_offlineReason;
    QElapsedTimer m_sinceAttempt;
    int m_noticedWaiting = -1;
};

} // namespace gsmalarm
