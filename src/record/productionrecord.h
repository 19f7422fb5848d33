#pragma once

// The production record: one row per device the station wrote, in a database through Qt SQL. By
// default a SQLite file in the store folder; for a factory, a PostgreSQL server that many stations
// share, reached through a local SQLite queue so that a server away loses nothing.

#include "exchange/station.h"
#include "record/stationname.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QLockFile;

namespace gsmalarm {

class RecordDelivery;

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
    // "postgresql://user@host:5432/db" (the host in lower case, an IPv6 address in brackets, the
    // port always written) or the file's path: for messages, and the key of the queue's rows, so
    // that one server written two ways is one destination. parseRecordUrl reads it back.
    QString display() const;
};

// --record URL: postgresql://USER@HOST[:PORT]/DBNAME or sqlite:PATH. An empty text is the store
// folder's file. False with one line saying what is wrong; the line never repeats the URL, which
// may hold a password.
bool parseRecordUrl(const QString &text, const QString &storeFolder, RecordTarget *target, QString *error);

// The store folder's record (when no --record is given) and its queue of rows for a server.
QString storeRecordPath(const QString &storeFolder);
QString storeQueuePath(const QString &storeFolder);

// The store folder's station identity: a random id made once and kept in the folder
// ("station-id"), so that rows are told apart by the PC that wrote them, never by the name people
// type. Empty, with the reason, when it can neither be read nor made.
QString stationIdentity(const QString &storeFolder, QString *error);
// Reads it only; empty when the folder has none yet.
QString existingStationIdentity(const QString &storeFolder);

// One device as the record holds it. Times are UTC, ISO 8601 ("2026-12-16T08:30:05.120Z").
struct RecordRow
{
    qint64 number = 0;      // unique across all stations in one record (the database gives it)
    QString stationId;      // the PC's station identity: with localNumber the row's key
    QString station;        // the name people read
    qint64 localNumber = 0; // the station's own number for the device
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
    QString port;           // the lane's port as the operator named it ("COM2" or the path)

    static RecordRow fromStation(const StationRecord &record, const QString &stationId, const QString &station);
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
    // A server connection's socket while it is open, so that another thread can cut off a call
    // the server does not answer (shut down, never closed); -1 for a file.
    int socket() const;
    Failure failure() const { return m_failure; }
    const RecordTarget &target() const { return m_target; }

    // Every row of the filter in order, one at a time (constant memory); the callback returns false
    // to stop. False with the file or server and the cause when a row cannot be read.
    bool forEachRow(const RecordFilter &filter, const std::function<bool(const RecordRow &)> &row, QString *error);
    bool rows(const RecordFilter &filter, std::vector<RecordRow> *rows, QString *error);
    // Writes the filter's rows as CSV (RecordRow::csvHeader, then a line per row, the order of
    // forEachRow) to output in blocks. A file is read through SQLite itself, its values' bytes put
    // straight into the lines. False with the cause when a row cannot be read, or (outputFailed)
    // when output took less than it was given.
    bool exportCsv(const RecordFilter &filter, QIODevice &output, QString *error, bool *outputFailed);
    bool dayCounts(const RecordFilter &filter, std::vector<DayCount> *counts, QString *error);
    // Each row goes in unless its station identity and number are there already; all or none.
    bool insert(const std::vector<RecordRow> &rows, QString *error);
    // The highest number a station identity has kept here (rows from before identities count by
    // their name); 0 for none.
    bool highestLocalNumber(const QString &stationId, const QString &name, qint64 *highest, QString *error);
    // Notes that a station identity has given out numbers up to number, before the device is
    // written: a number stays given even when its row cannot be kept afterwards. Counts in
    // highestLocalNumber.
    bool reserveNumber(const QString &stationId, qint64 number, QString *error);
    // Who this station is: its identity, the name it goes by, the PC's host name.
    bool registerStation(const QString &stationId, const QString &name, const QString &host, QString *error);
    // The host names of other identities that go by this name.
    bool otherHostsNamed(const QString &stationId, const QString &name, QStringList *hosts, QString *error);
    // SQLite only: the file's own check. False with what it found.
    bool checkIntegrity(QString *problem);

    // The queue (queue = true): rows for a place not yet sent there.
    bool insertQueued(const RecordRow &row, const QString &destination, bool sent, QString *error);
    bool unsent(const QString &destination, int limit, std::vector<RecordRow> *rows, QString *error);
    // Marks rows sent to destination, notes the delivery, and drops the sent rows the queue no
    // longer needs (all but each identity's newest, which keeps its numbering).
    bool markSent(const std::vector<RecordRow> &rows, const QString &destination, QString *error);
    // -1 when it cannot be read.
    int unsentCount(const QString &destination);
    // The rows that can still be read one by one, for a damaged queue.
    int readableUnsentCount();
    struct Waiting
    {
        QString destination;
        int rows = 0;
        QString oldest;       // started_at of the oldest waiting row
        QString lastDelivery; // when rows last went there; empty for never
    };
    bool waitingByDestination(std::vector<Waiting> *waiting, QString *error);
    // The station identities and names this queue has rows of, to tell the server.
    bool stations(std::vector<std::pair<QString, QString>> *idAndName, QString *error);

    static constexpr int SchemaVersion = 3;

private:
    bool createSchema(QString *error);
    bool migrate(int version, QString *error);
    QString describe(const QString &what, const QSqlError &error);
    bool fail(Failure failure, const QString &message, QString *error);

    RecordTarget m_target;
    bool m_queue;
    QString m_connection;
    Failure m_failure = Failure::None;
};

// Sends a queue's waiting rows for one destination to that server, in blocks, until none waits or
// the deadline passes. Rows are marked sent only after the server committed them: a send repeated
// after a crash puts nothing in twice.
struct DeliveryOutcome
{
    int sent = 0;
    int waiting = 0;   // still waiting afterwards; -1 when the queue cannot be read
    QString problem;   // why rows still wait (the server's or the queue's), empty when none do
    bool serverFailed = false;
};
DeliveryOutcome sendWaiting(RecordDatabase &queue, RecordDatabase &server, const QString &destination, const QDeadlineTimer &deadline);

// The record as the station keeps it: every row committed on this machine before the verdict is
// shown, then (for a server) sent from the queue exactly once, beside the line: a thread of its
// own with its own connections sends each row as it is queued, so that no device and no stop
// waits for a server.
class ProductionRecord : public DeviceRecorder
{
public:
    ProductionRecord(RecordTarget target, QString storeFolder, QString station);
    ~ProductionRecord() override;

    // Checks at the start what a device's row will need: the store folder's lock (a second station
    // on the same folder is refused, naming the process that holds it), the station identity, this
    // machine's file (readable, undamaged, writable) and the next number; then tries the server
    // once. False when rows cannot be kept at all: the local file fails, or the server refuses this
    // station for a reason that waiting does not mend (the password, no such database, no database
    // server there). A server that does not answer is no reason: the station works offline.
    bool open(QString *error);
    // What to tell at the start: where the rows go, whether the station works offline, rows that
    // wait for another server, and another PC that goes by the same name.
    QString startNotice() const;
    int waiting();
    bool offline() const { return m_offline; }
    const QString &station() const { return m_station; }
    const QString &stationId() const { return m_stationId; }

    qint64 nextSequence() override;
    bool reserve(qint64 number, QString *error) override;
    bool keep(const StationRecord &record, QString *error) override;
    QString deliver(bool force) override;
    QString deliverAtEnd(std::chrono::milliseconds budget) override;

    // How long the station works offline before it asks the server again (read by open()).
    std::chrono::milliseconds retryInterval{std::chrono::seconds(10)};

private:
    QString offlineNotice(int waiting) const;
    bool openLocal(QString *error);

    RecordTarget m_target;
    QString m_storeFolder;
    QString m_station;
    QString m_stationId;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<RecordDatabase> m_local;
    std::unique_ptr<RecordDelivery> m_delivery; // a server only
    qint64 m_next = 1;
    bool m_offline = false;
    QString m_offlineReason;
    QStringList m_nameClash;      // hosts of other identities with this station's name
    int m_waitingElsewhere = 0;   // rows queued for other destinations
    int m_noticedWaiting = -1;
};

} // namespace gsmalarm
