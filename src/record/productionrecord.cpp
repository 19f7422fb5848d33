/*
 * Keeps one row per finished device in an SQL table, either in a file on this machine or on a
 * PostgreSQL server, and reads, counts and exports those rows. RecordDatabase wraps one named Qt
 * SQL connection and serves as the record, the server or the local queue, whose rows also carry a
 * destination and a sent flag. ProductionRecord drives it: open() must succeed first, because it
 * takes the folder lock, fixes the identity and finds the next number. After that reserve() and
 * keep() write locally, and keep() wakes the RecordDelivery thread when there is a server.
 * sendWaiting() moves queued rows by inserting first and marking afterwards, relying on the key of
 * station_id and local_no to make a repeat harmless.
 */
#include "record/productionrecord.h"
#include "record/delivery.h"
#include "record/serverprobe.h"
#include "text/text.h"

#include "exchange/csv.h"
#include "exchange/messages.h"
#include "store/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace gsmalarm {

namespace {

// The order is a contract: bindRow() binds and readRow() reads by position in this list. A column
// added, removed or moved here has to change in both of them and in ColumnCount.
const QString Columns = QStringLiteral("station_id, station, local_no, started_at, finished_at, imei, result, pages, page_results, "
                                       "failure, values_sha256, profile, tool_version, port");
// Must equal the number of names in Columns. insert() makes this many placeholders; insertQueued()
// makes two more, 16 in all, for destination and sent.
constexpr int ColumnCount = 14;

// Rows from before station identities were unique by their name: they keep that as their identity.
QString legacyIdentity(const QString &name)
{
    // A station named L1 becomes "legacy:L1". migrate() builds the same prefix in SQL and
    // highestLocalNumber() searches for this text, so the two spellings have to change together or
    // the old numbering is no longer found.
    return QStringLiteral("legacy:") + name;
}

// Under another name stationIdentity() would find nothing, create a fresh identity, and the rows
// already written would no longer belong to this station.
const QString StationIdFile = QStringLiteral("station-id");

// The longest a statement on the record server may take.
constexpr std::chrono::milliseconds StatementLimit{10000};
const QString StationLockFile = QStringLiteral("production-station.lock");

// A send that has gone this long without the server's answer: the station says it works offline.
constexpr std::chrono::milliseconds StallNotice{3000};

// UTC with a fixed width, so comparing two of these texts also compares their times; ORDER BY
// started_at, MIN(started_at) and the filter bounds depend on that. The first ten characters are
// the UTC day, which dayCounts() groups by: 07:30 in a zone eight hours ahead is stored as 23:30
// of the day before.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// A password must not reach a message even if a server's text were to carry it.
QString withoutPassword(QString text)
{
    const QString password = qEnvironmentVariable("PGPASSWORD");
    // An unset or empty variable is skipped, because replacing an empty text would put the stars
    // between all the characters.
    if (password.size() >= 1)
        text.replace(password, QStringLiteral("***"));
    // Turns a server text of several lines into one line. It comes after the replacement, since
    // collapsing spaces first could keep a password with two spaces in a row from matching, and
    // before the check for the brackets, which needs trailing blanks gone.
    text = text.simplified();
    // The driver adds the error code in brackets, empty when the server sent none.
    if (text.endsWith(QLatin1String(" ()")))
        text.chop(3);
    return text;
}

// Binds by position in the order of Columns, starting at the query's next free placeholder, so
// insertQueued() can add its two values after this call. The text columns are NOT NULL, and a
// field that was never set, such as the profile from fromStation(), is a null QString; it has to
// become an empty text or the insert would be refused.
void bindRow(QSqlQuery &query, const RecordRow &row)
{
    const QVariantList values = {row.stationId, row.station, row.localNumber, row.started, row.finished, row.imei, row.result,
                                 row.pages, row.pageResults, row.failure, row.valuesHash, row.profile, row.toolVersion, row.port};
    // An empty text is stored as one, not as NULL.
    for (const QVariant &value : values)
        query.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value);
}

// first is the position of station_id in the answer: 1 in forEachRow(), where the row number comes
// before it, and 0 in unsent(). The number itself is not read here, so a caller that needs it sets
// it.
RecordRow readRow(const QSqlQuery &query, int first)
{
    RecordRow row;
    row.stationId = query.value(first).toString();
    row.station = query.value(first + 1).toString();
    row.localNumber = query.value(first + 2).toLongLong();
    row.started = query.value(first + 3).toString();
    row.finished = query.value(first + 4).toString();
    row.imei = query.value(first + 5).toString();
    row.result = query.value(first + 6).toString();
    row.pages = query.value(first + 7).toString();
    row.pageResults = query.value(first + 8).toString();
    row.failure = query.value(first + 9).toString();
    row.valuesHash = query.value(first + 10).toString();
    row.profile = query.value(first + 11).toString();
    row.toolVersion = query.value(first + 12).toString();
    row.port = query.value(first + 13).toString();
    return row;
}

// WHERE for a filter, its values bound in order.
QString whereClause(const RecordFilter &filter, QVariantList *values)
{
    // Each condition adds its placeholder and its value together, which keeps the two in the same
    // order; callers bind the values one after the other. All comparisons are between texts,
    // against the UTC text that utcText() stored.
    QStringList conditions;
    if (filter.since.isValid()) {
        conditions << QStringLiteral("started_at >= ?");
        *values << filter.since.toString(Qt::ISODate);
    }
    if (filter.until.isValid()) {
        // The last day counts in full: one day is added and the comparison is strict. With until
        // on the 14th, everything below the 15th matches, whatever the time of day on the 14th.
        conditions << QStringLiteral("started_at < ?");
        *values << filter.until.addDays(1).toString(Qt::ISODate);
    }
    // Filters by the name, not the identity, so two PCs that share a name are both selected.
    if (!filter.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        *values << filter.station;
    }
    // Without conditions the text is empty, and with them it begins with a space, so callers
    // append it directly after the table name.
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

// More than a text for messages: keep() stores it as the destination of each queued row, and the
// queue is searched by exact equality with it. Changing the format would leave rows queued earlier
// under a destination that nobody asks for.
QString RecordTarget::display() const
{
    if (kind != Kind::Postgres)
        return path;
    // Lower case makes two spellings of the same host one destination. The host member keeps the
    // spelling given, and a host containing a colon gets back the brackets that parseRecordUrl()
    // removed, so the port stays distinguishable.
    const QString name = host.toLower();
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(user, name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name)
        .arg(port)
        .arg(database);
}

// Absolute, because parseRecordUrl() compares it as text with the path given by the user.
QString storeRecordPath(const QString &storeFolder)
{
    return QFileInfo(QDir(storeFolder).filePath(QStringLiteral("production-record.sqlite"))).absoluteFilePath();
}

// A different file from the record: it is used when the rows go to a server. openLocal() and the
// sending thread both start from this path, each with its own connection.
QString storeQueuePath(const QString &storeFolder)
{
    return QFileInfo(QDir(storeFolder).filePath(QStringLiteral("production-queue.sqlite"))).absoluteFilePath();
}

// Only reads and creates nothing. A missing, unreadable or malformed file all give an empty text;
// stationIdentity() is the one that tells these cases apart.
QString existingStationIdentity(const QString &storeFolder)
{
    QByteArray bytes;
    if (readRegularFile(QDir(storeFolder).filePath(StationIdFile), 256, &bytes, false) != ReadOutcome::Read)
        return {};
    const QString id = QString::fromLatin1(bytes).trimmed();
    // The lower-case form without braces that QUuid writes in stationIdentity(). The pattern is
    // anchored at both ends, so the newline stored after the identity has to be trimmed before
    // matching.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return shape.match(id).hasMatch() ? id : QString();
}

// Returns the stored identity or makes one, and an empty text with *error set when it can do
// neither. Of the read outcomes only Missing leads to a new identity.
QString stationIdentity(const QString &storeFolder, QString *error)
{
    const QString path = QDir(storeFolder).filePath(StationIdFile);
    QByteArray bytes;
    QString reason;
    const ReadOutcome outcome = readRegularFile(path, 256, &bytes, false, &reason);
    if (outcome == ReadOutcome::Read) {
        if (const QString id = existingStationIdentity(storeFolder); !id.isEmpty())
            return id;
        // A file that is not an identity is kept for whoever looks: rows must not change owner.
        *error = Text::tr("工位标识文件 %1 的内容不是本程序写的标识：请把它改名保存后再启动（会建立新的标识）。").arg(path);
        return {};
    }
    // A file that exists but could not be read must not be replaced: the station would start
    // numbering under a new identity while its earlier rows stay under the old one.
    if (outcome != ReadOutcome::Missing) {
        *error = Text::tr("无法读取工位标识文件 %1：%2").arg(path, reason);
        return {};
    }
    // Made once; the store folder's lock keeps two stations from making it at once.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The identity is returned only after it was written, so no row can carry one that the next
    // start would not find.
    if (!replaceFileContent(path, id.toLatin1() + '\n', &reason)) {
        *error = Text::tr("无法建立工位标识文件 %1：%2").arg(path, reason);
        return {};
    }
    return id;
}

// Three forms: empty for the record in the store folder, sqlite: with a path, and a PostgreSQL
// address. Use *target only when this returns true, since a rejected port, for example, leaves the
// kind, user and host already filled in.
bool parseRecordUrl(const QString &text, const QString &storeFolder, RecordTarget *target, QString *error)
{
    *target = {};
    if (text.isEmpty()) {
        target->path = storeRecordPath(storeFolder);
        return true;
    }
    const QString format = Text::tr("应为 postgresql://用户@主机[:端口]/数据库 或 sqlite:文件路径");
    if (text.startsWith(QLatin1String("sqlite:"))) {
        target->kind = RecordTarget::Kind::Sqlite;
        target->path = text.mid(7);
        if (target->path.startsWith(QLatin1String("//")))
            target->path = target->path.mid(2);
        if (target->path.isEmpty()) {
            *error = Text::tr("--record 的 sqlite: 后面缺少文件路径（%1）。").arg(format);
            return false;
        }
        target->path = QFileInfo(target->path).absoluteFilePath();
        // Naming the store folder's own file explicitly gives the same kind as giving no address.
        if (target->path == storeRecordPath(storeFolder))
            target->kind = RecordTarget::Kind::StoreFolder;
        return true;
    }
    QString rest;
    for (const QString &scheme : {QStringLiteral("postgresql://"), QStringLiteral("postgres://")}) {
        if (text.startsWith(scheme))
            rest = text.mid(scheme.size());
    }
    // Null means that neither scheme matched. A known scheme with nothing after it leaves rest
    // empty but not null, and goes on to the pattern below, which reports it as incomplete.
    if (rest.isNull()) {
        *error = Text::tr("--record 的地址类型不认识（%1）。").arg(format);
        return false;
    }
    // The last @ is the one before the host, because a password may contain one: in
    // "u:a@b@host/db" the part before it is "u:a@b", and its colon gives the password away. This
    // check comes before the pattern so that the user learns where a password belongs, and the
    // message does not repeat what was typed.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    const QString userPart = at < 0 ? QString() : rest.left(at);
    if (userPart.contains(QLatin1Char(':'))) {
        *error = Text::tr("--record 的地址里不能写密码：请用环境变量 PGPASSWORD 或 ~/.pgpass 文件提供密码。");
        return false;
    }
    // The groups are user, host, optional port and database. A question mark is in none of the
    // classes, so connection parameters appended to the address are refused, not ignored.
    static const QRegularExpression rx(QStringLiteral(R"(^([A-Za-z0-9_.\-]+)@([A-Za-z0-9_.\-]+|\[[0-9A-Fa-f:.]+\])(?::(\d{1,5}))?/([A-Za-z0-9_\-]+)$)"));
    const QRegularExpressionMatch match = rx.match(rest);
    if (!match.hasMatch()) {
        *error = Text::tr("--record 的地址不完整或含有不允许的字符（%1）。").arg(format);
        return false;
    }
    target->kind = RecordTarget::Kind::Postgres;
    target->user = match.captured(1);
    target->host = match.captured(2);
    if (target->host.startsWith(QLatin1Char('[')))
        target->host = target->host.mid(1, target->host.size() - 2);
    // Without a port the default of RecordTarget stays. The pattern allows one to five digits, so
    // 0 and 70000 get this far and are stopped by the range check.
    if (!match.captured(3).isEmpty()) {
        target->port = match.captured(3).toInt();
        if (target->port < 1 || target->port > 65535) {
            *error = Text::tr("--record 的端口应在 1 到 65535 之间。");
            return false;
        }
    }
    target->database = match.captured(4);
    return true;
}

// Builds the row that is stored locally and later sent unchanged. number stays unset, because each
// table gives its own when the row is inserted.
RecordRow RecordRow::fromStation(const StationRecord &record, const QString &stationId, const QString &station)
{
    RecordRow row;
    row.stationId = stationId;
    row.station = station;
    row.localNumber = record.sequence;
    row.started = utcText(record.time);
    // A record without a finish time gets its start time, so the column holds a time and not an
    // empty text.
    row.finished = utcText(record.finished.isValid() ? record.finished : record.time);
    row.imei = record.imei;
    row.result = record.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    row.pages = pageListText(record.pages);
    QStringList results;
    // Stops at the shorter list: with five pages and three outcomes, page_results holds three
    // "id:token" entries separated by spaces, while pages still lists all five.
    for (std::size_t i = 0; i < record.pages.size() && i < record.outcomes.size(); ++i)
        results << record.pages.at(i)->id + QLatin1Char(':') + outcomeToken(record.outcomes.at(i));
    row.pageResults = results.join(QLatin1Char(' '));
    row.failure = record.failure;
    row.valuesHash = record.valuesHash;
    // The store does not keep the name of an imported profile: the column waits for it.
    row.toolVersion = QStringLiteral(GSMALARM_VERSION);
    row.port = record.port;
    return row;
}

// The same order is written in three places: here, in csvCells(), and in the SELECT of
// exportCsv(), which copies columns by position. A change to one has to be made in all of them, or
// values end up under the wrong heading.
QString RecordRow::csvHeader()
{
    return QStringLiteral("number,station,station_number,started_utc,finished_utc,imei,result,pages,page_results,failure,values_sha256,profile,"
                          "tool_version,station_id,port");
}

QStringList RecordRow::csvCells() const
{
    return {QString::number(number), station, QString::number(localNumber), started, finished, imei, result,
            pages, pageResults, failure, valuesHash, profile, toolVersion, stationId, port};
}

QString RecordRow::csvRow() const
{
    return csvLine(csvCells());
}

RecordDatabase::RecordDatabase(RecordTarget target, bool queue)
    : m_target(std::move(target))
    , m_queue(queue)
{
    // Qt keeps connections by name for the whole process, and adding one under a name in use
    // replaces the older. The counter is atomic because the station and the sending thread both
    // work with objects of this class. Nothing is opened until open().
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("gsmalarm-record-%1").arg(++counter);
}

// Qt wants no QSqlDatabase or query object left when a connection is removed; the methods here
// hold them only as locals for that reason. An object that was never opened has no connection to
// remove.
RecordDatabase::~RecordDatabase()
{
    close();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

bool RecordDatabase::isOpen() const
{
    // The false matters: by default QSqlDatabase::database() opens a closed connection, so merely
    // asking would connect.
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

int RecordDatabase::socket() const
{
    // -1 stands for a local file as well as for a connection that is not open.
    if (!m_target.isServer() || !isOpen())
        return -1;
    return postgresSocket(QSqlDatabase::database(m_connection, false).driver()->handle());
}

void RecordDatabase::close()
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

// Returns false in every case so that callers can write "return fail(...)". The reason is kept for
// failure(), which ProductionRecord::open() uses to tell an absent server from one that refuses;
// error may be null here.
bool RecordDatabase::fail(Failure failure, const QString &message, QString *error)
{
    m_failure = failure;
    if (error)
        *error = message;
    return false;
}

QString RecordDatabase::describe(const QString &what, const QSqlError &error)
{
    // The database's own words are preferred, and Qt's general text fills in when there are none.
    // Both pass through withoutPassword().
    const QString detail = withoutPassword(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    if (m_target.isServer())
        return Text::tr("记录服务器 %1 %2：%3").arg(m_target.display(), what, detail);
    return Text::tr("记录文件 %1 %2：%3").arg(m_target.path, what, detail);
}

// Can be called again: an open connection returns true at once, and after a failure the next call
// starts afresh. When it returns true the tables are at SchemaVersion.
bool RecordDatabase::open(QString *error)
{
    m_failure = Failure::None;
    if (isOpen())
        return true;
    const bool server = m_target.isServer();
    const QString driver = server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return fail(Failure::NoDriver,
                    server ? Text::tr("无法使用记录服务器 %1：本机缺少 Qt 的 PostgreSQL 驱动（Debian 软件包 libqt6sql6-psql），请先安装它。").arg(m_target.display())
                           : Text::tr("无法使用记录文件 %1：本机缺少 Qt 的 SQLite 驱动（Debian 软件包 libqt6sql6-sqlite），请先安装它。").arg(m_target.path),
                    error);
    }
    {
        // After a failed attempt the connection's name still exists, so it is taken up again and
        // given its settings anew, not added a second time.
        QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                               : QSqlDatabase::addDatabase(driver, m_connection);
        if (server) {
            db.setHostName(m_target.host);
            db.setPort(m_target.port);
            db.setDatabaseName(m_target.database);
            db.setUserName(m_target.user);
            // No password here: libpq takes it from PGPASSWORD or ~/.pgpass. A server that does not
            // answer costs two seconds, a line that dies under a connection some more. The server's
            // notices ("already exists, skipping") would reach the terminal raw: it sends errors only.
            db.setConnectOptions(QStringLiteral("connect_timeout=2;application_name=gsmalarm;keepalives_idle=5;"
                                                "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=10000;"
                                                "options=-cclient_min_messages=error"));
        } else {
            // The station writes its devices whether or not the settings folder was made yet (a
            // line that never opened the window, factory values): the record's folder is made.
            QDir().mkpath(QFileInfo(m_target.path).absolutePath());
            db.setDatabaseName(m_target.path);
            // The station and the sending thread each have a connection to the queue file, and
            // other programs may open it too. One that finds the file locked waits up to 5 seconds
            // before the statement fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (server) {
            // Why a server refuses is told by the codes it and libpq give, asked on a connection of
            // our own first: Qt's driver passes on only the text, which may be in any language.
            const ServerProbe probe = probeServer(m_target.host, m_target.port, m_target.database, m_target.user, std::chrono::seconds(2));
            const QString where = m_target.display();
            const QString detail = withoutPassword(probe.message);
            switch (probe.outcome) {
            // The only outcome that goes on to the driver's own connection; the others return from
            // here. They set different failures because ProductionRecord::open() works on offline
            // after Unreachable alone and stops the start for the rest.
            case ServerProbe::Outcome::Connected:
                break;
            case ServerProbe::Outcome::Credentials:
                return fail(Failure::Credentials,
                            Text::tr("记录服务器 %1 拒绝了用户 %2 的登录（密码不对、没有提供密码或没有这个用户）。请检查环境变量 PGPASSWORD 或 ~/.pgpass 中的密码。")
                                .arg(where, m_target.user),
                            error);
            case ServerProbe::Outcome::Rejected:
                return fail(Failure::Credentials,
                            Text::tr("记录服务器 %1 不允许用户 %2 从这台电脑连接数据库 %3（服务器的访问规则 pg_hba.conf，或没有这个用户）。请管理员检查服务器的设置。")
                                .arg(where, m_target.user, m_target.database),
                            error);
            case ServerProbe::Outcome::NoDatabase:
                return fail(Failure::NoDatabase,
                            Text::tr("记录服务器 %1 上没有数据库 %2。请检查 --record 中的数据库名，或请管理员建立这个数据库。")
                                .arg(where, m_target.database),
                            error);
            case ServerProbe::Outcome::NotPostgres:
                return fail(Failure::NotPostgres,
                            Text::tr("%1:%2 上应答的不是 PostgreSQL 数据库服务器（%3）。请检查 --record 中的主机和端口。")
                                .arg(m_target.host).arg(m_target.port).arg(detail),
                            error);
            case ServerProbe::Outcome::Refused:
                return fail(Failure::NoRights, Text::tr("记录服务器 %1 拒绝了连接（SQLSTATE %2：%3）。").arg(where, probe.sqlState, detail), error);
            case ServerProbe::Outcome::Unreachable:
                return fail(Failure::Unreachable, Text::tr("无法连接记录服务器 %1（%2）").arg(where, detail), error);
            }
        }
        if (!db.open()) {
            const QSqlError sqlError = db.lastError();
            const QString detail = withoutPassword(sqlError.databaseText().isEmpty() ? sqlError.text() : sqlError.databaseText());
            if (!server)
                return fail(Failure::File, Text::tr("无法打开记录文件 %1：%2。请检查文件夹是否存在、可写。").arg(m_target.path, detail), error);
            // It answered a moment ago: gone again, which waiting mends.
            return fail(Failure::Unreachable, Text::tr("无法连接记录服务器 %1（%2）").arg(m_target.display(), detail), error);
        }
    }
    QSqlQuery setup(QSqlDatabase::database(m_connection, false));
    if (!server) {
        // A commit is on the disk when it returns, and stays there through a power cut: the log
        // written ahead and synced on every commit (the folder too, when the log is made).
        setup.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        setup.finish();
    }
    // The statement limit is set only after this step, so a station waiting here for another one's
    // upgrade is not cut off by it. On failure the connection is closed, so isOpen() does not
    // report one without usable tables.
    if (!createSchema(error)) {
        close();
        return false;
    }
    // A server that holds a lock or stalls a statement costs seconds, never the line: the statement
    // ends with an error and the station goes on offline.
    if (server && !setup.exec(QStringLiteral("SET statement_timeout = %1").arg(StatementLimit.count())))
        return fail(Failure::NoRights, describe(Text::tr("不能使用"), setup.lastError()), error);
    return true;
}

// Reads the version, upgrades if needed and commits, all in one transaction: a failure halfway
// leaves the tables as they were found. Tables already at SchemaVersion are not altered, so a user
// without the right to create tables can work with ones an administrator prepared.
bool RecordDatabase::createSchema(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool server = m_target.isServer();
    QSqlQuery query(db);
    // Several stations starting together: the first makes or upgrades the tables, the others wait
    // for it and find them done. SQLite: the write lock from the start, so two never upgrade at once.
    const bool begun = server ? db.transaction() : query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!begun)
        return fail(Failure::File, describe(Text::tr("无法开始事务"), server ? db.lastError() : query.lastError()), error);
    // The message is an argument and therefore built before the rollback runs, so it still carries
    // the error of the statement that failed.
    const auto rollback = [&](Failure failure, const QString &message) {
        db.rollback();
        return fail(failure, message, error);
    };
    // The lock belongs to the transaction and goes with its commit or rollback. A second station
    // waits here, then reads the version the first one wrote and skips migrate(). The key must be
    // the same in all programs sharing a server, or they would not exclude each other.
    if (server && !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(20261216)")))
        return rollback(Failure::NoRights, describe(Text::tr("不能使用"), query.lastError()));
    // As the connection sees it: on a server, in the user's search path.
    if (!query.exec(server ? QStringLiteral("SELECT to_regclass('record_schema') IS NOT NULL")
                           : QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master WHERE name = 'record_schema'"))
        || !query.next())
        return rollback(Failure::NoRights, describe(Text::tr("不能使用"), query.lastError()));
    const bool exists = query.value(0).toBool();
    // 0 stands for both a missing version table and one without rows; either way migrate() looks
    // at the devices table itself.
    int version = 0;
    if (exists) {
        if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM record_schema")) || !query.next())
            return rollback(Failure::NoRights, describe(Text::tr("的版本表不能读取"), query.lastError()));
        version = query.value(0).toInt();
    }
    // Writing into a format this program does not know could damage it, so the check comes before
    // any change and the rollback leaves nothing behind.
    if (version > SchemaVersion) {
        return rollback(Failure::Newer, Text::tr("%1 的记录格式（第 %2 版）比本程序（第 %3 版）新：请使用新版本的程序。")
                                            .arg(m_target.display()).arg(version).arg(SchemaVersion));
    }
    // A statement left open keeps SQLite from dropping the table it reads.
    query.finish();
    if (version < SchemaVersion) {
        QString problem;
        if (!migrate(version, &problem))
            return rollback(Failure::NoRights, problem);
    }
    query.finish();
    if (!db.commit())
        return rollback(Failure::File, describe(Text::tr("不能提交"), db.lastError()));
    return true;
}

// Brings the tables to this version inside the caller's transaction. The devices table of an
// older version (its rows unique by the station's name, or older still, without every column) is
// rebuilt with each row kept: its identity becomes "legacy:NAME", which a row queued before the
// upgrade also gets, so that sending it again still finds it there.
bool RecordDatabase::migrate(int version, QString *error)
{
    // The steps are chosen by the columns that the devices table really has, not by the version
    // number: no table is created new, one without station_id is rebuilt, one that lacks only port
    // gets it added. The caller commits or rolls back.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool server = m_target.isServer();
    QSqlQuery query(db);
    // On the server the identity column refuses numbers given by hand, which is why the copy below
    // needs OVERRIDING SYSTEM VALUE. In SQLite, AUTOINCREMENT keeps the numbers of deleted rows
    // from being used again; markSent() deletes rows, and unsent() relies on the number for the
    // order of queueing.
    const QString key = server ? QStringLiteral("number BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                               : QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT");
    // The file on this machine is the record or the queue for a server: one shape for both.
    const QString queueColumns = server ? QString() : QStringLiteral(", destination TEXT NOT NULL DEFAULT '', sent INTEGER NOT NULL DEFAULT 0");
    // The name is a parameter because the rebuild first makes the table as devices_upgrade. The
    // UNIQUE pair is what the ON CONFLICT clause in insert() names, and PostgreSQL and SQLite
    // reject that clause without a matching constraint.
    const auto devicesTable = [&](const QString &name) {
        return QStringLiteral("CREATE TABLE %1 (%2, station_id TEXT NOT NULL, station TEXT NOT NULL, local_no BIGINT NOT NULL, "
                              "started_at TEXT NOT NULL, finished_at TEXT NOT NULL, imei TEXT NOT NULL, result TEXT NOT NULL, "
                              "pages TEXT NOT NULL, page_results TEXT NOT NULL, failure TEXT NOT NULL, values_sha256 TEXT NOT NULL, "
                              "profile TEXT NOT NULL, tool_version TEXT NOT NULL, port TEXT NOT NULL DEFAULT ''%3, UNIQUE (station_id, local_no))")
            .arg(name, key, queueColumns);
    };
    const auto run = [&](const QString &statement) {
        if (query.exec(statement))
            return true;
        *error = describe(Text::tr("不能建立或升级记录表（数据库用户需要在模式上有 CREATE 权限，或由管理员预先建好表）"), query.lastError());
        return false;
    };

    // Empty when there is no such table, which is the case for a new file or database.
    const QSqlRecord old = db.record(QStringLiteral("devices"));
    if (old.isEmpty()) {
        if (!run(devicesTable(QStringLiteral("devices"))))
            return false;
    } else if (!old.contains(QStringLiteral("station_id"))) {
        QStringList columns = {QStringLiteral("station_id"), QStringLiteral("station"), QStringLiteral("local_no"), QStringLiteral("started_at"),
                               QStringLiteral("finished_at"), QStringLiteral("imei"), QStringLiteral("result"), QStringLiteral("pages"),
                               QStringLiteral("page_results"), QStringLiteral("failure"), QStringLiteral("values_sha256"),
                               QStringLiteral("profile"), QStringLiteral("tool_version"), QStringLiteral("port")};
        // Row numbers are carried over where the old table had them; otherwise the new table gives
        // them in the order of the copy.
        if (old.contains(QStringLiteral("number")))
            columns.prepend(QStringLiteral("number"));
        if (!server)
            columns << QStringLiteral("destination") << QStringLiteral("sent");
        QStringList values;
        // Picks what fills each new column: the old column if there is one, else a substitute. An
        // old table without finished_at and port copies started_at into the first and '' into the
        // second; a missing local_no takes the old row number. The values are appended in the
        // order of columns, which is what pairs the two lists in the INSERT.
        for (const QString &column : columns) {
            if (column == QLatin1String("station_id"))
                values << (old.contains(QStringLiteral("station")) ? QStringLiteral("'legacy:' || station") : QStringLiteral("'legacy:'"));
            else if (old.contains(column))
                values << column;
            else if (column == QLatin1String("local_no") || column == QLatin1String("sent"))
                values << (old.contains(QStringLiteral("number")) && column == QLatin1String("local_no") ? QStringLiteral("number") : QStringLiteral("0"));
            else if (column == QLatin1String("finished_at") && old.contains(QStringLiteral("started_at")))
                values << QStringLiteral("started_at");
            else
                values << QStringLiteral("''");
        }
        const QString list = columns.join(QStringLiteral(", "));
        const QStringList statements = {
            devicesTable(QStringLiteral("devices_upgrade")),
            QStringLiteral("INSERT INTO devices_upgrade (%1) %2 SELECT %3 FROM devices ORDER BY %4")
                .arg(list, server && old.contains(QStringLiteral("number")) ? QStringLiteral("OVERRIDING SYSTEM VALUE") : QString(),
                     values.join(QStringLiteral(", ")), old.contains(QStringLiteral("number")) ? QStringLiteral("number") : QStringLiteral("1")),
            QStringLiteral("DROP TABLE devices"),
            QStringLiteral("ALTER TABLE devices_upgrade RENAME TO devices"),
        };
        // The order is fixed: the copy needs the new table, and the rename needs the old name that
        // the drop frees. On the server the sequence is then set past the copied rows: with 250 as
        // the highest number, setval gets 251 and false, so the next row receives 251 itself.
        for (const QString &statement : statements) {
            if (!run(statement))
                return false;
        }
        // The numbers given from now on follow the rows kept.
        if (server && !run(QStringLiteral("SELECT setval(pg_get_serial_sequence('devices', 'number'), "
                                          "COALESCE((SELECT MAX(number) FROM devices), 0) + 1, false)")))
            return false;
    } else if (!old.contains(QStringLiteral("port"))) {
        // Version 2: the lane's port goes on the end, older rows without one. A program that
        // reads the columns it knows by name reads them as before.
        if (!run(QStringLiteral("ALTER TABLE devices ADD COLUMN port TEXT NOT NULL DEFAULT ''")))
            return false;
    }
    // These come after the rebuild because dropping the old table dropped its indexes too.
    // Deleting before inserting leaves a single version row, and as it is written in the same
    // transaction, the version never claims tables that were not made.
    QStringList statements = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS devices_started ON devices (started_at)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS stations (station_id TEXT PRIMARY KEY, name TEXT NOT NULL, host TEXT NOT NULL, "
                       "last_seen TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS record_schema (version INTEGER NOT NULL)"),
        QStringLiteral("DELETE FROM record_schema"),
        QStringLiteral("INSERT INTO record_schema (version) VALUES (%1)").arg(SchemaVersion),
    };
    if (!server) {
        // What waits is found by an index, however many sent rows the file holds.
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS devices_waiting ON devices (destination, number) WHERE sent = 0")
                   << QStringLiteral("CREATE TABLE IF NOT EXISTS deliveries (destination TEXT PRIMARY KEY, last_at TEXT NOT NULL, "
                                     "total BIGINT NOT NULL)")
                   // The numbers each identity has given out, its rows kept or not.
                   << QStringLiteral("CREATE TABLE IF NOT EXISTS numbers (station_id TEXT PRIMARY KEY, issued BIGINT NOT NULL)");
    }
    (void)version;
    // The first failure ends the loop with *error set, and createSchema() then rolls back
    // everything done so far.
    for (const QString &statement : statements) {
        if (!run(statement))
            return false;
    }
    return true;
}

// Oldest row first, with the row number deciding between equal times. A callback that returns
// false ends the reading early, and that still returns true: false is kept for a failed read, so a
// caller that stops must remember why.
bool RecordDatabase::forEachRow(const RecordFilter &filter, const std::function<bool(const RecordRow &)> &callback, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Forward only: the driver keeps one row at a time, not the whole answer.
    query.setForwardOnly(true);
    QVariantList values;
    query.prepare(QStringLiteral("SELECT number, %1 FROM devices%2 ORDER BY started_at, number").arg(Columns, whereClause(filter, &values)));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next()) {
        // Column 0 of this SELECT is the number, so the fourteen of Columns begin at 1.
        RecordRow row = readRow(query, 1);
        row.number = query.value(0).toLongLong();
        if (!callback(row))
            return true;
    }
    // next() is false at the end and at a row that cannot be read: only the error tells them apart.
    if (query.lastError().isValid()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    return true;
}

namespace {

// Tells whether a spreadsheet might take the cell for a formula. "=1" and "@x" count as one;
// "-12.5" and "+86" do not. "-1+2" does, because text is left over after the number, and so do
// "-", "-.5" and "5."-like endings such as "-5.", where digits are missing.
bool startsLikeFormula(const char *text, int size)
{
    if (size == 0)
        return false;
    const char first = text[0];
    if (first != '=' && first != '+' && first != '-' && first != '@' && first != '\t' && first != '\r')
        return false;
    // A signed number is shown as a number, and nothing runs.
    if (first != '+' && first != '-')
        return true;
    int i = 1;
    // Steps i over a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const int from = i;
        while (i < size && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (!digits())
        return true;
    if (i < size && text[i] == '.') {
        ++i;
        if (!digits())
            return true;
    }
    return i != size;
}

// One cell as csvField writes it, from UTF-8 bytes: the characters it looks for are all ASCII.
void appendCsvCell(QByteArray *line, const char *text, int size)
{
    // Exports from a file go through here and those from a server through CsvWriter, so the result
    // has to stay the same as csvField's. a"b becomes "a""b", and =1+1 becomes "'=1+1": the
    // apostrophe goes inside the quotes and makes the cell plain text.
    const bool formula = startsLikeFormula(text, size);
    bool special = false;
    // Stops at the first character that needs quotes; a cell without any is copied as it is, the
    // quick way for the bulk of a large record.
    for (int i = 0; i < size && !special; ++i) {
        const char c = text[i];
        special = c == ',' || c == '"' || c == '\n' || c == '\r';
    }
    if (!formula && !special) {
        line->append(text, size);
        return;
    }
    line->append('"');
    if (formula)
        line->append('\'');
    for (int i = 0; i < size; ++i) {
        if (text[i] == '"')
            line->append('"');
        line->append(text[i]);
    }
    line->append('"');
}

struct SqliteCloser
{
    // SQLite refuses to close a database while a statement on it is open. exportCsv() declares the
    // statement after the database, so it is destroyed, and finalized, first.
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

} // namespace

// Two kinds of failure: *outputFailed true means that the output did not take the data, and this
// function then gives no text of its own for it; otherwise *error tells why the record could not
// be read. Either may come after part of the rows was already written.
bool RecordDatabase::exportCsv(const RecordFilter &filter, QIODevice &output, QString *error, bool *outputFailed)
{
    *outputFailed = false;
    if (m_target.isServer()) {
        // Row by row from the server to the output: the same memory for a hundred rows or a million.
        CsvWriter writer(output);
        writer.writeRow(RecordRow::csvHeader().split(QLatin1Char(',')));
        // When the writer fails it returns false, which ends the reading without an error; the
        // flush below is what reports the output's failure.
        const bool read = forEachRow(filter, [&writer](const RecordRow &row) { return writer.writeRow(row.csvCells()); }, error);
        *outputFailed = !writer.flush();
        return read && !*outputFailed;
    }
    // Qt SQL hands each value over as a QVariant holding a UTF-16 copy: for a large record that
    // is most of the time. SQLite gives the bytes as the file holds them, UTF-8 as the output.
    const auto readFailed = [&](sqlite3 *db) {
        *error = Text::tr("记录文件 %1 %2：%3").arg(m_target.path, Text::tr("不能读取"), QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        return false;
    };
    // SQLite may hand back a handle even when opening fails, and it has to be closed as well. The
    // owner therefore takes it before the code is checked, and it also supplies the error text.
    sqlite3 *opened = nullptr;
    const int openCode = sqlite3_open_v2(QFile::encodeName(m_target.path).constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, SqliteCloser> db(opened);
    if (openCode != SQLITE_OK)
        return readFailed(db.get());
    sqlite3_busy_timeout(db.get(), 5000);
    QVariantList values;
    // The columns stand in the order of csvHeader(), not of Columns, since the loop below copies
    // them by position.
    const QByteArray sql = QStringLiteral("SELECT number, station, local_no, started_at, finished_at, imei, result, pages, page_results, failure, "
                                          "values_sha256, profile, tool_version, station_id, port FROM devices%1 ORDER BY started_at, number")
                               .arg(whereClause(filter, &values))
                               .toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const int prepareCode = sqlite3_prepare_v2(db.get(), sql.constData(), int(sql.size()), &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, SqliteCloser> statement(prepared);
    if (prepareCode != SQLITE_OK)
        return readFailed(db.get());
    // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it take its own copy, because value
    // is gone at the end of each pass, long before the statement runs.
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray value = values.at(i).toString().toUtf8();
        sqlite3_bind_text(statement.get(), i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    // The 4096 extra bytes leave room for the row that takes the buffer over the limit, so it does
    // not normally have to grow.
    constexpr qsizetype Block = 64 * 1024;
    QByteArray buffer;
    buffer.reserve(Block + 4096);
    buffer += RecordRow::csvHeader().toUtf8() + '\n';
    const int columns = sqlite3_column_count(statement.get());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                buffer += ',';
            // The text is fetched before its length on purpose: for the numeric columns the call
            // converts the value, and the byte count is that of the converted text. A NULL gives a
            // null pointer and is written as an empty cell.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column));
            appendCsvCell(&buffer, text ? text : "", sqlite3_column_bytes(statement.get(), column));
        }
        buffer += '\n';
        // Checked after a complete row, so a block always ends at a line's end. A write that takes
        // fewer bytes than offered counts as failed.
        if (buffer.size() >= Block) {
            if (output.write(buffer) != buffer.size()) {
                *outputFailed = true;
                return false;
            }
            // Keeps the reserved memory for the next block, which clear() would give back.
            buffer.resize(0);
        }
    }
    // SQLITE_DONE at the end; anything else is a row that could not be read.
    if (code != SQLITE_DONE)
        return readFailed(db.get());
    if (!buffer.isEmpty() && output.write(buffer) != buffer.size()) {
        *outputFailed = true;
        return false;
    }
    return true;
}

// Appends to *rows and holds the whole answer in memory; forEachRow() suits large records better.
// After a failed read the rows before the failure are still in the vector.
bool RecordDatabase::rows(const RecordFilter &filter, std::vector<RecordRow> *rows, QString *error)
{
    return forEachRow(filter, [rows](const RecordRow &row) {
        rows->push_back(row);
        return true;
    }, error);
}

// The day is the UTC day in the first ten characters of started_at, and anything that is not PASS
// counts as failed: three PASS and one FAIL give 3 and 1. Grouping is by station name, so two PCs
// with one name are added together.
bool RecordDatabase::dayCounts(const RecordFilter &filter, std::vector<DayCount> *counts, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    QVariantList values;
    query.prepare(QStringLiteral("SELECT station, substr(started_at, 1, 10) AS day, "
                                 "SUM(CASE WHEN result = 'PASS' THEN 1 ELSE 0 END), SUM(CASE WHEN result = 'PASS' THEN 0 ELSE 1 END) "
                                 "FROM devices%1 GROUP BY station, substr(started_at, 1, 10) ORDER BY day, station")
                      .arg(whereClause(filter, &values)));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next())
        counts->push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(), query.value(3).toInt()});
    if (query.lastError().isValid()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    return true;
}

// One transaction for the whole batch: either all rows are in or none, which lets sendWaiting()
// mark or repeat the batch as a unit.
bool RecordDatabase::insert(const std::vector<RecordRow> &rows, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The server's statement timeout ends a statement that waits for a lock; this ends one the
    // server no longer answers at all, a little later.
    const StallGuard guard(m_target.isServer() ? postgresSocket(db.driver()->handle()) : -1, StatementLimit + std::chrono::seconds(2));
    // The guard above lives until this function returns and so covers the transaction from here to
    // the commit. It gets 12 seconds against the server's 10, so a server that still works reports
    // its own error first.
    if (!db.transaction()) {
        *error = describe(Text::tr("不能写入（连接已断开或服务器拒绝）"), db.lastError());
        return false;
    }
    QSqlQuery query(db);
    QStringList marks;
    for (int i = 0; i < ColumnCount; ++i)
        marks << QStringLiteral("?");
    // The station's identity and its number are the row's key: a row sent twice (the answer to the
    // first send lost) goes in once, and two PCs that go by one name keep every row.
    query.prepare(QStringLiteral("INSERT INTO devices (%1) VALUES (%2) ON CONFLICT (station_id, local_no) DO NOTHING")
                      .arg(Columns, marks.join(QStringLiteral(", "))));
    // The statement is prepared once and bound anew for each row. A row that the conflict clause
    // skips is not an error, so the batch goes on.
    for (const RecordRow &row : rows) {
        bindRow(query, row);
        if (!query.exec()) {
            *error = describe(Text::tr("不能写入"), query.lastError());
            db.rollback();
            return false;
        }
    }
    // A failure here can also mean that only the answer was lost. The batch is reported as unsent
    // all the same; sending it again does no harm, while taking it for delivered could lose rows.
    if (!db.commit()) {
        *error = describe(Text::tr("不能提交"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// The largest number this station has used, 0 if none. It takes the maximum over the rows of its
// identity, the rows its name had before identities existed, and, in a local file, the numbers
// given out: with 41, 120 and 122 the answer is 122 and the next device gets 123.
bool RecordDatabase::highestLocalNumber(const QString &stationId, const QString &name, qint64 *highest, QString *error)
{
    *highest = 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT COALESCE(MAX(local_no), 0) FROM devices WHERE station_id = ?"));
    for (const QString &id : {stationId, legacyIdentity(name)}) {
        query.addBindValue(id);
        if (!query.exec() || !query.next()) {
            *error = describe(Text::tr("不能读取"), query.lastError());
            return false;
        }
        *highest = std::max(*highest, query.value(0).toLongLong());
    }
    // The numbers table is made in local files only, so a server is done at this point.
    if (m_target.isServer())
        return true;
    query.prepare(QStringLiteral("SELECT COALESCE(MAX(issued), 0) FROM numbers WHERE station_id = ?"));
    query.addBindValue(stationId);
    if (!query.exec() || !query.next()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    *highest = std::max(*highest, query.value(0).toLongLong());
    return true;
}

// Records a number as given out even if its device never gets a row. The stored value does not go
// down: with 50 stored, reserving 48 leaves 50. MAX with two arguments is SQLite's own, which
// suits a table that exists only in local files.
bool RecordDatabase::reserveNumber(const QString &stationId, qint64 number, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO numbers (station_id, issued) VALUES (?, ?) "
                                 "ON CONFLICT (station_id) DO UPDATE SET issued = MAX(issued, excluded.issued)"));
    query.addBindValue(stationId);
    query.addBindValue(number);
    if (!query.exec()) {
        *error = Text::tr("本机的记录文件 %1 不能写入（%2）。").arg(m_target.path, withoutPassword(query.lastError().text()));
        return false;
    }
    return true;
}

// One row per identity: a station started again under a new name or on a renamed host updates its
// entry and does not add another. No transaction is begun, so the write is committed on its own,
// which is what makes it useful as openLocal()'s test.
bool RecordDatabase::registerStation(const QString &stationId, const QString &name, const QString &host, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO stations (station_id, name, host, last_seen) VALUES (?, ?, ?, ?) "
                                 "ON CONFLICT (station_id) DO UPDATE SET name = excluded.name, host = excluded.host, last_seen = excluded.last_seen"));
    query.addBindValue(stationId);
    query.addBindValue(name);
    query.addBindValue(host);
    query.addBindValue(utcText(QDateTime::currentDateTimeUtc()));
    if (!query.exec()) {
        *error = describe(Text::tr("不能写入"), query.lastError());
        return false;
    }
    return true;
}

// Looks for the same name under a different identity, the most recently seen first. A clash is not
// an error: rows are kept apart by identity, and the result feeds only the notice in
// startNotice().
bool RecordDatabase::otherHostsNamed(const QString &stationId, const QString &name, QStringList *hosts, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT host FROM stations WHERE name = ? AND station_id <> ? ORDER BY last_seen DESC"));
    query.addBindValue(name);
    query.addBindValue(stationId);
    if (!query.exec()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next())
        *hosts << query.value(0).toString();
    if (query.lastError().isValid()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    return true;
}

// A server's tables are not checked from here, so it passes at once. For a file SQLite answers a
// sound check with the single row "ok"; comparing the whole list means that no answer, or "ok"
// followed by a read error, counts as damage too.
bool RecordDatabase::checkIntegrity(QString *problem)
{
    if (m_target.isServer())
        return true;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        *problem = withoutPassword(query.lastError().text());
        return false;
    }
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    if (query.lastError().isValid())
        found << query.lastError().text();
    if (found == QStringList{QStringLiteral("ok")})
        return true;
    *problem = withoutPassword(found.mid(0, 3).join(QStringLiteral("; ")));
    return false;
}

// Unlike insert() it has no conflict clause: a number that already has a row makes this fail, so a
// device cannot be dropped without notice. sent is true when the local file is itself the record,
// and such a row is never picked up by unsent().
bool RecordDatabase::insertQueued(const RecordRow &row, const QString &destination, bool sent, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QStringList marks;
    for (int i = 0; i < ColumnCount + 2; ++i)
        marks << QStringLiteral("?");
    query.prepare(QStringLiteral("INSERT INTO devices (%1, destination, sent) VALUES (%2)").arg(Columns, marks.join(QStringLiteral(", "))));
    bindRow(query, row);
    query.addBindValue(destination);
    query.addBindValue(sent ? 1 : 0);
    // One statement, committed by SQLite before it returns: on the disk when this returns true.
    if (!query.exec()) {
        // SQLite's result code says what to do: a lock, a full disk, no permission.
        const int code = query.lastError().nativeErrorCode().toInt() & 0xff;
        // The mask keeps SQLite's primary code, since an extended one carries detail in the higher
        // bits: 261 becomes 5. 5 and 6 are the locks, 13 a full disk, 8 a read-only file and 3
        // missing permission.
        const QString advice = code == 5 || code == 6 ? Text::tr("另一个程序正锁着这个文件，请关闭它")
                             : code == 13           ? Text::tr("磁盘已满，请腾出空间")
                             : code == 8 || code == 3 ? Text::tr("没有写权限，请检查文件和文件夹的权限")
                                                      : Text::tr("请检查磁盘空间和文件夹的权限");
        *error = Text::tr("本机的记录文件 %1 不能写入（%2）：%3。").arg(m_target.path, withoutPassword(query.lastError().text()), advice);
        return false;
    }
    return true;
}

// Oldest first by row number, at most limit rows, appended to *rows. A row queued for another
// destination is left alone even if it is older.
bool RecordDatabase::unsent(const QString &destination, int limit, std::vector<RecordRow> *rows, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM devices WHERE sent = 0 AND destination = ? ORDER BY number LIMIT %2").arg(Columns).arg(limit));
    query.addBindValue(destination);
    if (!query.exec()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next())
        rows->push_back(readRow(query, 0));
    if (query.lastError().isValid()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    return true;
}

// Marks the batch, adds it to the destination's tally and removes delivered rows, in one
// transaction, so the tally cannot disagree with the flags. Call it only after the server has
// committed the rows: from here on they may exist nowhere else.
bool RecordDatabase::markSent(const std::vector<RecordRow> &rows, const QString &destination, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        *error = describe(Text::tr("无法开始事务"), db.lastError());
        return false;
    }
    QSqlQuery query(db);
    const auto failed = [&](const QSqlError &sqlError) {
        *error = describe(Text::tr("不能写入"), sqlError);
        db.rollback();
        return false;
    };
    // The destination is part of the condition, so a row waiting for another server is not marked
    // by mistake.
    query.prepare(QStringLiteral("UPDATE devices SET sent = 1 WHERE station_id = ? AND local_no = ? AND destination = ?"));
    for (const RecordRow &row : rows) {
        query.addBindValue(row.stationId);
        query.addBindValue(row.localNumber);
        query.addBindValue(destination);
        if (!query.exec())
            return failed(query.lastError());
    }
    query.prepare(QStringLiteral("INSERT INTO deliveries (destination, last_at, total) VALUES (?, ?, ?) "
                                 "ON CONFLICT (destination) DO UPDATE SET last_at = excluded.last_at, total = deliveries.total + excluded.total"));
    query.addBindValue(destination);
    query.addBindValue(utcText(QDateTime::currentDateTimeUtc()));
    query.addBindValue(qint64(rows.size()));
    if (!query.exec())
        return failed(query.lastError());
    // Delivered rows are on the server: the queue keeps only each identity's newest row, which
    // carries its numbering on.
    query.prepare(QStringLiteral("DELETE FROM devices WHERE sent = 1 AND destination = ? AND local_no < "
                                 "(SELECT MAX(newest.local_no) FROM devices AS newest WHERE newest.station_id = devices.station_id)"));
    // An example: rows 1 to 5 are sent and 6 still waits, so 6 is the newest and 1 to 5 go. Once 6
    // is sent as well it equals the maximum and stays, and highestLocalNumber() still finds it.
    query.addBindValue(destination);
    if (!query.exec())
        return failed(query.lastError());
    if (!db.commit())
        return failed(db.lastError());
    return true;
}

// -1 means that the queue could not be read, which callers must keep apart from 0, nothing
// waiting.
int RecordDatabase::unsentCount(const QString &destination)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM devices WHERE sent = 0 AND destination = ?"));
    query.addBindValue(destination);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

// For a damaged file: it walks through the rows and counts here, because a COUNT(*) that meets a
// bad page gives no number at all. The loop ends at the first row that cannot be read and returns
// what it had by then, for all destinations together.
int RecordDatabase::readableUnsentCount()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    int count = 0;
    if (!query.exec(QStringLiteral("SELECT sent FROM devices")))
        return 0;
    while (query.next()) {
        if (query.value(0).toInt() == 0)
            ++count;
    }
    return count;
}

// Merges two answers: what waits for each destination with the oldest start time, then the time of
// the last delivery. A destination with deliveries but nothing waiting is added with 0 rows, so an
// entry in the list does not by itself mean that rows wait.
bool RecordDatabase::waitingByDestination(std::vector<Waiting> *waiting, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const auto readFailed = [&] {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    };
    if (!query.exec(QStringLiteral("SELECT destination, COUNT(*), MIN(started_at) FROM devices WHERE sent = 0 GROUP BY destination ORDER BY destination")))
        return readFailed();
    while (query.next())
        waiting->push_back({query.value(0).toString(), query.value(1).toInt(), query.value(2).toString(), {}});
    if (query.lastError().isValid())
        return readFailed();
    if (!query.exec(QStringLiteral("SELECT destination, last_at FROM deliveries ORDER BY destination")))
        return readFailed();
    while (query.next()) {
        const QString destination = query.value(0).toString();
        auto it = std::find_if(waiting->begin(), waiting->end(), [&](const Waiting &w) { return w.destination == destination; });
        // The iterator is taken from insert(), because adding an element may move the vector and
        // leave the old one invalid.
        if (it == waiting->end())
            it = waiting->insert(waiting->end(), Waiting{destination, 0, {}, {}});
        it->lastDelivery = query.value(1).toString();
    }
    if (query.lastError().isValid())
        return readFailed();
    return true;
}

bool RecordDatabase::stations(std::vector<std::pair<QString, QString>> *idAndName, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT station_id, name FROM stations"))) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next())
        idAndName->emplace_back(query.value(0).toString(), query.value(1).toString());
    if (query.lastError().isValid()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    return true;
}

// Sends in batches of up to 100 until nothing waits, something fails or the time is up. 250 rows
// go as 100, 100 and 50, and a fourth read finds none. The deadline is looked at only between
// batches, so one that has begun runs to its end and the call may take longer than asked.
DeliveryOutcome sendWaiting(RecordDatabase &queue, RecordDatabase &server, const QString &destination, const QDeadlineTimer &deadline)
{
    DeliveryOutcome outcome;
    while (!deadline.hasExpired()) {
        std::vector<RecordRow> rows;
        QString problem;
        if (!queue.unsent(destination, 100, &rows, &problem)) {
            outcome.problem = problem;
            break;
        }
        if (rows.empty())
            break;
        if (!server.insert(rows, &problem)) {
            outcome.problem = problem;
            // Set only here, so the caller can tell a server that failed from a queue that could
            // not be read or marked.
            outcome.serverFailed = true;
            break;
        }
        // Sent, then marked: a station that dies in between sends them again, and the server keeps one.
        if (!queue.markSent(rows, destination, &problem)) {
            outcome.problem = problem;
            break;
        }
        // Counted after marking: rows that reached the server but could not be marked are not in
        // this number, and they are sent again next time.
        outcome.sent += int(rows.size());
    }
    outcome.waiting = queue.unsentCount(destination);
    // Fills in a reason only when none is known yet. A negative count is an unreadable queue; a
    // positive one means that the loop ended with rows left.
    if (outcome.waiting != 0 && outcome.problem.isEmpty())
        outcome.problem = outcome.waiting < 0 ? Text::tr("本机的排队文件 %1 不能读取").arg(queue.target().path) : Text::tr("时间到了");
    return outcome;
}

ProductionRecord::ProductionRecord(RecordTarget target, QString storeFolder, QString station)
    : m_target(std::move(target))
    , m_storeFolder(std::move(storeFolder))
    , m_station(std::move(station))
{
}

ProductionRecord::~ProductionRecord()
{
    // The sending thread first: it uses the queue that the store folder's lock guards.
    m_delivery.reset();
}

// The order matters: folder, lock, identity, local file, integrity check, test write, next number.
// The identity may be created in here, and that is only sound while the lock is held.
bool ProductionRecord::openLocal(QString *error)
{
    // One station per store folder: its identity numbers the devices, and two processes giving
    // out numbers from it would give the same one twice.
    if (!QDir().mkpath(m_storeFolder)) {
        *error = Text::tr("无法建立设置文件夹 %1：请检查上级文件夹的权限。").arg(m_storeFolder);
        return false;
    }
    const QString lockPath = QDir(m_storeFolder).filePath(StationLockFile);
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Never stale by age (a shift is long); a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    // Does not wait: a folder in use is reported at once. LockFailedError means that another
    // process holds the lock, and then its details can be named; any other error means that the
    // lock file itself could not be made.
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
            *error = Text::tr("设置文件夹 %1 的生产记录正被另一条生产线使用（%2，进程 %3，电脑 %4）：一个设置文件夹同时只能开一条生产线，"
                              "请先关闭它，或给这条生产线另用一个设置文件夹（--store）。")
                         .arg(m_storeFolder, application)
                         .arg(pid)
                         .arg(host);
        } else {
            *error = Text::tr("无法在设置文件夹 %1 中建立锁文件 %2：请检查文件夹是否存在、可写，磁盘是否已满。").arg(m_storeFolder, lockPath);
        }
        m_lock.reset();
        return false;
    }
    m_stationId = stationIdentity(m_storeFolder, error);
    if (m_stationId.isEmpty())
        return false;

    // Always a local file, whatever the target. With a server it is the queue; without one it is
    // the record itself, and keep() then stores its rows as already sent.
    RecordTarget local;
    local.kind = RecordTarget::Kind::Sqlite;
    local.path = m_target.isServer() ? storeQueuePath(m_storeFolder) : m_target.path;
    m_local = std::make_unique<RecordDatabase>(local, true);
    if (!m_local->open(error))
        return false;
    QString problem;
    if (!m_local->checkIntegrity(&problem)) {
        *error = Text::tr("本机的记录文件 %1 已损坏（%2）：还能读出 %3 条等待送出的记录。请把这个文件改名保存（交给管理员，"
                          "可用 gsmalarmctl record sync 送出还能读出的记录），生产线会建立新的文件。")
                     .arg(local.path, problem)
                     .arg(m_local->readableUnsentCount());
        return false;
    }
    // A real write before the first device: a file that cannot take a row says so now, not after
    // the first PASS.
    if (!m_local->registerStation(m_stationId, m_station, QSysInfo::machineHostName(), error))
        return false;
    qint64 highest = 0;
    if (!m_local->highestLocalNumber(m_stationId, m_station, &highest, error))
        return false;
    // A station without any rows or reserved numbers starts at 1.
    m_next = highest + 1;
    std::vector<RecordDatabase::Waiting> waiting;
    if (!m_local->waitingByDestination(&waiting, error))
        return false;
    // Compares the stored text with the present display(). Only a count for the start notice comes
    // out of it; these rows stay in the queue. The sum is added to the member, so open() is meant
    // to be called once per object.
    for (const RecordDatabase::Waiting &place : waiting) {
        if (place.destination != m_target.display())
            m_waitingElsewhere += place.rows;
    }
    return true;
}

// Local first, then the server, then the sending thread. The thread is started last, when nothing
// can fail any more and the folder's lock is held.
bool ProductionRecord::open(QString *error)
{
    if (!openLocal(error))
        return false;
    if (m_target.isServer()) {
        // Asked once here, on the station's thread: a refusal that waiting does not mend stops the
        // start. The rows go later on the sending thread's own connection.
        RecordDatabase server(m_target);
        QString problem;
        if (!server.open(&problem)) {
            // Unreachable is the one failure that lets the station start, as an offline one. A
            // wrong password, a missing database or a newer format would not mend by waiting, so
            // the start ends with its message.
            if (server.failure() != RecordDatabase::Failure::Unreachable) {
                *error = problem;
                return false;
            }
            m_offline = true;
            m_offlineReason = problem;
        } else {
            // The server's rows of this identity count too: a queue lost with its file must not
            // give a number the server has already.
            qint64 highest = 0;
            if (!server.registerStation(m_stationId, m_station, QSysInfo::machineHostName(), &problem)
                || !server.otherHostsNamed(m_stationId, m_station, &m_nameClash, &problem)
                || !server.highestLocalNumber(m_stationId, m_station, &highest, &problem)) {
                *error = problem;
                return false;
            }
            // With a new queue file the local number would be 1; if the server has this identity
            // up to 40, the next device gets 41. Offline this comparison is not made.
            m_next = std::max(m_next, highest + 1);
        }
    }
    // Both reserve() and keep() compute number + 1, which would overflow at the largest value, so
    // the start is refused before that.
    if (m_next <= 0 || m_next == std::numeric_limits<qint64>::max()) {
        *error = Text::tr("工位 %1 的设备编号已到最大值，无法继续编号：请给这条生产线另用一个设置文件夹（--store）。").arg(m_station);
        return false;
    }
    if (m_target.isServer())
        m_delivery = std::make_unique<RecordDelivery>(m_target, storeQueuePath(m_storeFolder), retryInterval, m_offline, m_offlineReason);
    return true;
}

// 0 when the record is a local file, and -1 when the queue cannot be read.
int ProductionRecord::waiting()
{
    return m_local && m_target.isServer() ? m_local->unsentCount(m_target.display()) : 0;
}

QString ProductionRecord::offlineNotice(int waiting) const
{
    // The count comes from unsentCount(), so a negative one is an unreadable queue and must not be
    // shown as a number of rows.
    if (waiting < 0)
        return Text::tr("%1：离线工作；本机的排队文件 %2 读不出等待的记录，请运行 gsmalarmctl record status 查看。")
            .arg(m_offlineReason, storeQueuePath(m_storeFolder));
    return Text::tr("%1：离线工作，%2 条记录在本机（%3）排队，服务器恢复后自动送出。")
        .arg(m_offlineReason)
        .arg(waiting)
        .arg(storeQueuePath(m_storeFolder));
}

// Meant for after open(), which fills in the offline state, the rows waiting for other servers and
// the name clash. The last two are warnings on lines of their own and appear whether or not the
// server was reached.
QString ProductionRecord::startNotice() const
{
    QString text;
    if (!m_target.isServer()) {
        text = Text::tr("生产记录：%1（工位 %2）。").arg(m_target.path, m_station);
    } else {
        const int count = m_local ? m_local->unsentCount(m_target.display()) : 0;
        if (m_offline)
            text = Text::tr("生产记录：%1（工位 %2）。").arg(m_target.display(), m_station) + offlineNotice(count);
        else
            text = Text::tr("生产记录：%1（工位 %2）%3。")
                       .arg(m_target.display(), m_station, count > 0 ? Text::tr("，%1 条排队的记录将在设备之间送出").arg(count) : QString());
    }
    if (m_waitingElsewhere > 0) {
        text += Text::tr("\n注意：本机还有 %1 条记录在排队等待送往别的记录服务器（不是这次的 --record）：请运行 gsmalarmctl record status "
                         "--store %2 查看，gsmalarmctl record sync --store %2 送出。")
                    .arg(m_waitingElsewhere)
                    .arg(m_storeFolder);
    }
    if (!m_nameClash.isEmpty()) {
        text += Text::tr("\n注意：工位名称 %1 在记录服务器上已被另一台电脑（%2）使用。两台电脑的记录都会完整保存（按各自的工位标识区分），"
                         "但按工位名称汇总时会合在一起：请给每台电脑起不同的工位名称（--station）。")
                    .arg(m_station, m_nameClash.join(Text::tr("、")));
    }
    return text;
}

qint64 ProductionRecord::nextSequence()
{
    return m_next;
}

// Puts the number on disk before it counts as used. If the station dies before keep(), the next
// start reads it through highestLocalNumber() and goes on above it. When the write fails, m_next
// stays unchanged.
bool ProductionRecord::reserve(qint64 number, QString *error)
{
    if (!m_local) {
        *error = Text::tr("生产记录没有打开。");
        return false;
    }
    if (!m_local->reserveNumber(m_stationId, number, error))
        return false;
    m_next = std::max(m_next, number + 1);
    return true;
}

// Succeeds as soon as the row is in the local file; whether the server can be reached plays no
// part in the answer. The thread is woken only after the row is stored, since it reads the queue
// through a connection of its own.
bool ProductionRecord::keep(const StationRecord &record, QString *error)
{
    if (!m_local) {
        *error = Text::tr("生产记录没有打开。");
        return false;
    }
    if (!m_local->insertQueued(RecordRow::fromStation(record, m_stationId, m_station), m_target.display(), !m_target.isServer(), error))
        return false;
    // The maximum keeps the counter from going back when a record carries a lower number than the
    // last one reserved.
    m_next = std::max(m_next, record.sequence + 1);
    if (m_delivery)
        m_delivery->wake(false);
    return true;
}

// Sends nothing itself: it reads the sending thread's state and returns a notice only when there
// is news, otherwise an empty text. m_noticedWaiting remembers what was said last: -2 for an
// unreadable queue, a row count while offline, -1 after the connection came back.
QString ProductionRecord::deliver(bool force)
{
    if (!m_delivery || !m_local)
        return {};
    // Only asks for an attempt and does not wait, so what comes of it may show up only in a later
    // call.
    if (force)
        m_delivery->wake(true);
    const RecordDelivery::State state = m_delivery->state();
    const QString destination = m_target.display();
    if (!state.queueProblem.isEmpty()) {
        if (m_noticedWaiting == -2)
            return {};
        m_noticedWaiting = -2;
        return Text::tr("本机的排队文件 %1 不能读取（%2）：排队的记录没有送出。请运行 gsmalarmctl record status --store %3 查看。")
            .arg(storeQueuePath(m_storeFolder), state.queueProblem, m_storeFolder);
    }
    // A send the server has not answered for seconds is offline already for the operator; the
    // sending thread gives it up a little later.
    const bool stalled = !state.offline && state.busyMs >= StallNotice.count();
    // At 2900 ms under way nothing is said; at 3500 ms the station counts as offline and the text
    // says 3 seconds, as the division drops the rest.
    if (state.offline || stalled) {
        m_offline = true;
        m_offlineReason = state.offline ? state.reason : Text::tr("记录服务器 %1 已有 %2 秒没有应答").arg(destination).arg(state.busyMs / 1000);
        // Offline: say how many rows wait whenever that changes.
        const int count = m_local->unsentCount(destination);
        // While offline the same count is told once: after "4 rows wait" the next notice comes
        // with the fifth.
        if (count == m_noticedWaiting)
            return {};
        m_noticedWaiting = count;
        return offlineNotice(count);
    }
    // Reached only when the thread is neither offline nor stalled, so a set m_offline means that
    // the connection has just come back. Resetting the count lets the next interruption announce
    // itself again.
    if (m_offline) {
        m_offline = false;
        m_noticedWaiting = -1;
        return Text::tr("记录服务器 %1 又连上了：%2 条排队的记录已送出。").arg(destination).arg(state.sentSinceOffline);
    }
    return {};
}

// Waits for the queue to empty within the budget and returns the text for the operator, or an
// empty one when nothing was waiting. Rows that remain are not lost: they stay in the queue for
// the next start or a sync.
QString ProductionRecord::deliverAtEnd(std::chrono::milliseconds budget)
{
    if (!m_delivery || !m_local)
        return {};
    const QString destination = m_target.display();
    const int before = m_local->unsentCount(destination);
    if (before == 0)
        return {};
    const QDeadlineTimer deadline(budget);
    QString problem;
    for (;;) {
        const RecordDelivery::State state = m_delivery->attempt(deadline);
        // The deadline passed before the attempt ended. busyMs tells whether the server was being
        // waited for at that moment, and the lower limit of 1 avoids a text saying 0 seconds.
        if (!state.finished) {
            problem = state.busyMs >= 0 ? Text::tr("记录服务器 %1 在 %2 秒内没有应答").arg(destination).arg(std::max<qint64>(1, state.busyMs / 1000))
                                        : Text::tr("时间到了");
            break;
        }
        if (!state.queueProblem.isEmpty()) {
            problem = state.queueProblem;
            break;
        }
        if (state.waiting == 0)
            break;
        // Overwritten on each pass, so the final text gives the reason of the last attempt.
        problem = state.offline ? state.reason : Text::tr("时间到了");
        // A refusal such as a wrong password would be the same on the next try, so the rest of the
        // budget is not spent on it.
        if (state.offline && !state.retryable)
            break;
        // A server being restarted answers again in a moment: asked again until the time is up.
        if (deadline.remainingTime() >= 0 && deadline.remainingTime() <= 250)
            break;
        // Reached only with more than 250 ms left, or with a deadline that never expires, for
        // which remainingTime() is negative; the pause therefore does not use up the last of the
        // time.
        QThread::msleep(250);
    }
    // Counted anew from the queue, which decides what is reported: if it is empty now, all is
    // sent, even if an earlier attempt left a problem text.
    const int waiting = m_local->unsentCount(destination);
    QString text = Text::tr("生产线结束：%1 条排队的记录，送往记录服务器 %2（最多 %3 秒）。")
                       .arg(before < 0 ? QStringLiteral("?") : QString::number(before), destination)
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(budget).count());
    if (waiting == 0)
        return text + QLatin1Char('\n') + Text::tr("已全部送出（%1 条）。").arg(before);
    return text + QLatin1Char('\n')
        + Text::tr("注意：%1 条记录仍在本机（%2）排队，没有送到记录服务器：%3。服务器恢复后请运行 gsmalarmctl record sync --store %4 "
                   "送出（下次启动生产线时也会自动送出）。")
              .arg(waiting < 0 ? QStringLiteral("?") : QString::number(waiting), storeQueuePath(m_storeFolder), problem, m_storeFolder);
}

} // namespace gsmalarm
