#include "record/productionrecord.h"
#include "text/text.h"

#include "exchange/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <atomic>

namespace gsmalarm {

namespace {

const QString Columns = QStringLiteral(
    "station, local_no, started_at, finished_at, imei, result, pages, page_results, failure, values_sha256, profile, tool_version");
constexpr int ColumnCount = 12;

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A password must not reach a message even if a server's text were to carry it.
QString withoutPassword(QString text)
{
    const QString password = qEnvironmentVariable("PGPASSWORD");
    if (password.size() >= 1)
        text.replace(password, QStringLiteral("***"));
    text = text.simplified();
    // The driver adds the error code in brackets, empty when the server sent none.
    if (text.endsWith(QLatin1String(" ()")))
        text.chop(3);
    return text;
}

void bindRow(QSqlQuery &query, const RecordRow &row)
{
    const QVariantList values = {row.station, row.localNumber, row.started, row.finished, row.imei, row.result,
                                 row.pages, row.pageResults, row.failure, row.valuesHash, row.profile, row.toolVersion};
    // An empty text is stored as one, not as NULL.
    for (const QVariant &value : values)
        query.addBindValue(value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value);
}

RecordRow readRow(const QSqlQuery &query, int first)
{
    RecordRow row;
    row.station = query.value(first).toString();
    row.localNumber = query.value(first + 1).toLongLong();
    row.started = query.value(first + 2).toString();
    row.finished = query.value(first + 3).toString();
    row.imei = query.value(first + 4).toString();
    row.result = query.value(first + 5).toString();
    row.pages = query.value(first + 6).toString();
    row.pageResults = query.value(first + 7).toString();
    row.failure = query.value(first + 8).toString();
    row.valuesHash = query.value(first + 9).toString();
    row.profile = query.value(first + 10).toString();
    row.toolVersion = query.value(first + 11).toString();
    return row;
}

// WHERE for a filter, its values bound in order.
QString whereClause(const RecordFilter &filter, QVariantList *values)
{
    QStringList conditions;
    if (filter.since.isValid()) {
        conditions << QStringLiteral("started_at >= ?");
        *values << filter.since.toString(Qt::ISODate);
    }
    if (filter.until.isValid()) {
        conditions << QStringLiteral("started_at < ?");
        *values << filter.until.addDays(1).toString(Qt::ISODate);
    }
    if (!filter.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        *values << filter.station;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

QString RecordTarget::display() const
{
    if (kind == Kind::Postgres)
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    return path;
}

QString storeRecordPath(const QString &storeFolder)
{
    return QFileInfo(QDir(storeFolder).filePath(QStringLiteral("production-record.sqlite"))).absoluteFilePath();
}

QString storeQueuePath(const QString &storeFolder)
{
    return QFileInfo(QDir(storeFolder).filePath(QStringLiteral("production-queue.sqlite"))).absoluteFilePath();
}

QString defaultStationName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("station") : name;
}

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
        if (target->path == storeRecordPath(storeFolder))
            target->kind = RecordTarget::Kind::StoreFolder;
        return true;
    }
    QString rest;
    for (const QString &scheme : {QStringLiteral("postgresql://"), QStringLiteral("postgres://")}) {
        if (text.startsWith(scheme))
            rest = text.mid(scheme.size());
    }
    if (rest.isNull()) {
        *error = Text::tr("--record 的地址类型不认识（%1）。").arg(format);
        return false;
    }
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    const QString userPart = at < 0 ? QString() : rest.left(at);
    if (userPart.contains(QLatin1Char(':'))) {
        *error = Text::tr("--record 的地址里不能写密码：请用环境变量 PGPASSWORD 或 ~/.pgpass 文件提供密码。");
        return false;
    }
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

RecordRow RecordRow::fromStation(const StationRecord &record, const QString &station)
{
    RecordRow row;
    row.station = station;
    row.localNumber = record.sequence;
    row.started = utcText(record.time);
    row.finished = utcText(record.finished.isValid() ? record.finished : record.time);
    row.imei = record.imei;
    row.result = record.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    row.pages = pageListText(record.pages);
    QStringList results;
    for (std::size_t i = 0; i < record.pages.size() && i < record.outcomes.size(); ++i)
        results << record.pages.at(i)->id + QLatin1Char(':') + outcomeToken(record.outcomes.at(i));
    row.pageResults = results.join(QLatin1Char(' '));
    row.failure = record.failure;
    row.valuesHash = record.valuesHash;
    // The store does not keep the name of an imported profile: the column waits for it.
    row.toolVersion = QStringLiteral(GSMALARM_VERSION);
    return row;
}

QString RecordRow::csvHeader()
{
    return QStringLiteral("number,station,station_number,started_utc,finished_utc,imei,result,pages,page_results,failure,values_sha256,profile,tool_version");
}

QString RecordRow::csvRow() const
{
    return QStringList{QString::number(number), csvField(station), QString::number(localNumber), started, finished, csvField(imei), result,
                       csvField(pages), csvField(pageResults), csvField(failure), valuesHash, csvField(profile), csvField(toolVersion)}
        .join(QLatin1Char(','));
}

RecordDatabase::RecordDatabase(RecordTarget target, bool queue)
    : m_target(std::move(target))
    , m_queue(queue)
{
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("gsmalarm-record-%1").arg(++counter);
}

RecordDatabase::~RecordDatabase()
{
    close();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

bool RecordDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void RecordDatabase::close()
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

bool RecordDatabase::fail(Failure failure, const QString &message, QString *error)
{
    m_failure = failure;
    if (error)
        *error = message;
    return false;
}

QString RecordDatabase::describe(const QString &what, const QSqlError &error)
{
    const QString detail = withoutPassword(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    if (m_target.isServer())
        return Text::tr("记录服务器 %1 %2：%3").arg(m_target.display(), what, detail);
    return Text::tr("记录文件 %1 %2：%3").arg(m_target.path, what, detail);
}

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
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!db.open()) {
            const QSqlError sqlError = db.lastError();
            const QString text = sqlError.databaseText() + QLatin1Char(' ') + sqlError.driverText();
            const QString detail = withoutPassword(sqlError.databaseText().isEmpty() ? sqlError.text() : sqlError.databaseText());
            if (!server)
                return fail(Failure::File, Text::tr("无法打开记录文件 %1：%2。请检查文件夹是否存在、可写。").arg(m_target.path, detail), error);
            const QString where = m_target.display();
            if (text.contains(QLatin1String("password")) || text.contains(QLatin1String("authentication"))
                || (text.contains(QLatin1String("role")) && text.contains(QLatin1String("does not exist")))) {
                return fail(Failure::Credentials,
                            Text::tr("记录服务器 %1 拒绝了用户 %2 的登录（密码不对、没有提供密码或没有这个用户）。请检查环境变量 PGPASSWORD 或 ~/.pgpass 中的密码。")
                                .arg(where, m_target.user),
                            error);
            }
            if (text.contains(QLatin1String("database")) && text.contains(QLatin1String("does not exist"))) {
                return fail(Failure::NoDatabase,
                            Text::tr("记录服务器 %1 上没有数据库 %2。请检查 --record 中的数据库名，或请管理员建立这个数据库。")
                                .arg(where, m_target.database),
                            error);
            }
            if (text.contains(QLatin1String("invalid response")) || text.contains(QLatin1String("expected authentication"))
                || text.contains(QLatin1String("protocol")) || text.contains(QLatin1String("closed the connection"))
                || text.contains(QLatin1String("invalid"))) {
                return fail(Failure::NotPostgres,
                            Text::tr("%1:%2 上应答的不是 PostgreSQL 数据库服务器（%3）。请检查 --record 中的主机和端口。")
                                .arg(m_target.host).arg(m_target.port).arg(detail),
                            error);
            }
            return fail(Failure::Unreachable, Text::tr("无法连接记录服务器 %1（%2）").arg(where, detail), error);
        }
    }
    if (!createSchema(error)) {
        close();
        return false;
    }
    return true;
}

bool RecordDatabase::createSchema(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool server = m_target.isServer();
    QSqlQuery query(db);
    // Several stations starting together: the first makes the tables, the others find them.
    if (!db.transaction())
        return fail(Failure::File, describe(Text::tr("无法开始事务"), db.lastError()), error);
    const auto rollback = [&](Failure failure, const QString &message) {
        db.rollback();
        return fail(failure, message, error);
    };
    if (server && !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(20261216)")))
        return rollback(Failure::NoRights, describe(Text::tr("不能使用"), query.lastError()));
    // As the connection sees it: on a server, in the user's search path.
    if (!query.exec(server ? QStringLiteral("SELECT to_regclass('record_schema') IS NOT NULL")
                           : QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master WHERE name = 'record_schema'"))
        || !query.next())
        return rollback(Failure::NoRights, describe(Text::tr("不能使用"), query.lastError()));
    const bool exists = query.value(0).toBool();
    int version = 0;
    if (exists) {
        if (!query.exec(QStringLiteral("SELECT MAX(version) FROM record_schema")) || !query.next())
            return rollback(Failure::NoRights, describe(Text::tr("的版本表不能读取"), query.lastError()));
        version = query.value(0).toInt();
    }
    if (version > SchemaVersion) {
        return rollback(Failure::Newer, Text::tr("%1 的记录格式（第 %2 版）比本程序（第 %3 版）新：请使用新版本的程序。")
                                            .arg(m_target.display()).arg(version).arg(SchemaVersion));
    }
    if (version < SchemaVersion) {
        const QString key = server ? QStringLiteral("number BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                                   : QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT");
        const QString queueColumns = !server ? QStringLiteral(", destination TEXT NOT NULL DEFAULT '', sent INTEGER NOT NULL DEFAULT 0") : QString();
        const QStringList statements = {
            QStringLiteral("CREATE TABLE IF NOT EXISTS record_schema (version INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS devices (%1, station TEXT NOT NULL, local_no BIGINT NOT NULL, "
                           "started_at TEXT NOT NULL, finished_at TEXT NOT NULL, imei TEXT NOT NULL, result TEXT NOT NULL, "
                           "pages TEXT NOT NULL, page_results TEXT NOT NULL, failure TEXT NOT NULL, values_sha256 TEXT NOT NULL, "
                           "profile TEXT NOT NULL, tool_version TEXT NOT NULL%2, UNIQUE (station, local_no))").arg(key, queueColumns),
            QStringLiteral("CREATE INDEX IF NOT EXISTS devices_started ON devices (started_at)"),
            QStringLiteral("INSERT INTO record_schema (version) VALUES (%1)").arg(SchemaVersion),
        };
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                return rollback(Failure::NoRights,
                                describe(Text::tr("不能建立记录表（数据库用户需要在模式上有 CREATE 权限，或由管理员预先建好表）"), query.lastError()));
            }
        }
    }
    if (!db.commit())
        return rollback(Failure::File, describe(Text::tr("不能提交"), db.lastError()));
    return true;
}

bool RecordDatabase::rows(const RecordFilter &filter, std::vector<RecordRow> *rows, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QVariantList values;
    query.prepare(QStringLiteral("SELECT number, %1 FROM devices%2 ORDER BY started_at, number").arg(Columns, whereClause(filter, &values)));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = describe(Text::tr("不能读取"), query.lastError());
        return false;
    }
    while (query.next()) {
        RecordRow row = readRow(query, 1);
        row.number = query.value(0).toLongLong();
        rows->push_back(row);
    }
    return true;
}

bool RecordDatabase::dayCounts(const RecordFilter &filter, std::vector<DayCount> *counts, QString *error)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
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
    return true;
}

bool RecordDatabase::insert(const std::vector<RecordRow> &rows, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        *error = describe(Text::tr("不能写入（连接已断开或服务器拒绝）"), db.lastError());
        return false;
    }
    QSqlQuery query(db);
    QStringList marks;
    for (int i = 0; i < ColumnCount; ++i)
        marks << QStringLiteral("?");
    // The station and its number are the row's key: a row sent twice (the answer to the first
    // send lost) goes in once.
    query.prepare(QStringLiteral("INSERT INTO devices (%1) VALUES (%2) ON CONFLICT (station, local_no) DO NOTHING")
                      .arg(Columns, marks.join(QStringLiteral(", "))));
    for (const RecordRow &row : rows) {
        bindRow(query, row);
        if (!query.exec()) {
            *error = describe(Text::tr("不能写入"), query.lastError());
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = describe(Text::tr("不能提交"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

qint64 RecordDatabase::highestLocalNumber(const QString &station)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT MAX(local_no) FROM devices WHERE station = ?"));
    query.addBindValue(station);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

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
        *error = Text::tr("本机的记录文件 %1 不能写入（%2）：请检查磁盘空间和文件夹的权限。")
                     .arg(m_target.path, withoutPassword(query.lastError().text()));
        return false;
    }
    return true;
}

bool RecordDatabase::unsent(const QString &destination, int limit, std::vector<RecordRow> *rows)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT %1 FROM devices WHERE sent = 0 AND destination = ? ORDER BY number LIMIT %2").arg(Columns).arg(limit));
    query.addBindValue(destination);
    if (!query.exec())
        return false;
    while (query.next())
        rows->push_back(readRow(query, 0));
    return true;
}

bool RecordDatabase::markSent(const std::vector<RecordRow> &rows)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE devices SET sent = 1 WHERE station = ? AND local_no = ?"));
    for (const RecordRow &row : rows) {
        query.addBindValue(row.station);
        query.addBindValue(row.localNumber);
        if (!query.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

int RecordDatabase::unsentCount(const QString &destination)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM devices WHERE sent = 0 AND destination = ?"));
    query.addBindValue(destination);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

ProductionRecord::ProductionRecord(RecordTarget target, QString storeFolder, QString station)
    : m_target(std::move(target))
    , m_storeFolder(std::move(storeFolder))
    , m_station(std::move(station))
{
}

ProductionRecord::~ProductionRecord() = default;

bool ProductionRecord::open(QString *error)
{
    RecordTarget local;
    local.kind = RecordTarget::Kind::Sqlite;
    local.path = m_target.isServer() ? storeQueuePath(m_storeFolder) : m_target.path;
    m_local = std::make_unique<RecordDatabase>(local, true);
    if (!m_local->open(error))
        return false;
    if (!m_target.isServer())
        return true;
    m_server = std::make_unique<RecordDatabase>(m_target);
    QString problem;
    m_sinceAttempt.start();
    if (m_server->open(&problem)) {
        m_offline = false;
        return true;
    }
    if (m_server->failure() == RecordDatabase::Failure::Unreachable) {
        m_offline = true;
        m_offlineReason = problem;
        return true;
    }
    *error = problem;
    return false;
}

int ProductionRecord::waiting()
{
    return m_local && m_target.isServer() ? m_local->unsentCount(m_target.display()) : 0;
}

QString ProductionRecord::offlineNotice(int waiting) const
{
    return Text::tr("%1：离线工作，%2 条记录在本机（%3）排队，服务器恢复后自动送出。")
        .arg(m_offlineReason)
        .arg(waiting)
        .arg(storeQueuePath(m_storeFolder));
}

QString ProductionRecord::startNotice() const
{
    if (!m_target.isServer())
        return Text::tr("生产记录：%1（工位 %2）。").arg(m_target.path, m_station);
    const int count = m_local ? m_local->unsentCount(m_target.display()) : 0;
    if (m_offline)
        return Text::tr("生产记录：%1（工位 %2）。").arg(m_target.display(), m_station) + offlineNotice(count);
    return Text::tr("生产记录：%1（工位 %2）%3。")
        .arg(m_target.display(), m_station, count > 0 ? Text::tr("，%1 条排队的记录将在设备之间送出").arg(count) : QString());
}

qint64 ProductionRecord::nextSequence()
{
    qint64 highest = m_local ? std::max<qint64>(m_local->highestLocalNumber(m_station), 0) : 0;
    // A queue lost with its machine must not give numbers the server has: they would be dropped
    // there as sent already.
    if (m_server && m_server->isOpen())
        highest = std::max(highest, m_server->highestLocalNumber(m_station));
    return highest + 1;
}

bool ProductionRecord::keep(const StationRecord &record, QString *error)
{
    if (!m_local) {
        *error = Text::tr("生产记录没有打开。");
        return false;
    }
    return m_local->insertQueued(RecordRow::fromStation(record, m_station), m_target.display(), !m_target.isServer(), error);
}

QString ProductionRecord::deliver(bool force)
{
    if (!m_server || !m_local)
        return {};
    const QString destination = m_target.display();
    if (!m_server->isOpen()) {
        if (!force && m_sinceAttempt.isValid() && m_sinceAttempt.elapsed() < retryInterval.count()) {
            // Offline: say how many rows wait whenever that changes.
            const int count = m_local->unsentCount(destination);
            if (count == m_noticedWaiting)
                return {};
            m_noticedWaiting = count;
            return offlineNotice(count);
        }
        m_sinceAttempt.start();
        QString problem;
        if (!m_server->open(&problem)) {
            m_offline = true;
            m_offlineReason = problem;
            m_noticedWaiting = m_local->unsentCount(destination);
            return offlineNotice(m_noticedWaiting);
        }
    }
    int sent = 0;
    for (;;) {
        std::vector<RecordRow> rows;
        if (!m_local->unsent(destination, 100, &rows) || rows.empty())
            break;
        QString problem;
        if (!m_server->insert(rows, &problem)) {
            // The server went away under the connection: ask again after the interval.
            m_server->close();
            m_sinceAttempt.start();
            m_offline = true;
            m_offlineReason = problem;
            m_noticedWaiting = m_local->unsentCount(destination);
            return offlineNotice(m_noticedWaiting);
        }
        // Sent, then marked: a station that dies in between sends them again, and the server keeps one.
        if (!m_local->markSent(rows))
            break;
        sent += int(rows.size());
    }
    if (m_offline) {
        m_offline = false;
        m_noticedWaiting = -1;
        return Text::tr("记录服务器 %1 又连上了：%2 条排队的记录已送出。").arg(destination).arg(sent);
    }
    return {};
}

} // namespace gsmalarm
