/*
 * Runs a real PostgreSQL server for tests out of a temporary folder. start sets up the data folder
 * once, picks a port and launches the server through pg_ctl; stop and start can then alternate on
 * the same data and port. Every external program goes through run, which blocks until it ends and
 * leaves the reason for a failure in m_error. Locale and access rules must be set before the first
 * start, and createDatabase needs a running server.
 */
#include "postgresserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace gsmalarm {

namespace {

// Serves as both user id and group id, in setpriv and in chown.
constexpr uid_t Nobody = 65534;

QString randomPassword()
{
    // 18 bytes make exactly 24 Base64 characters, and the URL alphabet has only letters, digits, -
    // and _, so the password fits on one line of the password file.
    QByteArray bytes(18, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Binds to port 0, which lets the kernel choose, and reads the choice back with getsockname. The
// socket is closed before returning, so the port is not reserved; 0 means that a call failed.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

namespace {

// Something listens on the port (or holds it) now.
bool loopbackPortTaken(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    // Only EADDRINUSE counts as taken; another bind failure gives false. errno is read here
    // because close may overwrite it.
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

} // namespace

PostgresServer::PostgresServer() : m_password(randomPassword()) {}

PostgresServer::~PostgresServer()
{
    if (m_running && !stop())
        killByPidFile();
    // Also reached when m_running is false: a start that timed out may have left a server behind.
    // After an orderly stop the pid file is gone and this does nothing.
    killByPidFile();
}

QString PostgresServer::binaries()
{
    const QString folder = QStringLiteral("/usr/lib/postgresql/15/bin");
    return QFileInfo::exists(folder + QStringLiteral("/initdb")) ? folder : QString();
}

// Carries no password; a client has to get it from password().
QString PostgresServer::url(const QString &database) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user()).arg(m_port).arg(database);
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    // The server is launched by pg_ctl and inherits its environment, so LOCPATH set here reaches
    // it too.
    if (!m_localeFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCPATH"), m_localeFolder);
        process.setProcessEnvironment(environment);
    }
    // initdb and the server refuse to run as root: as nobody then, in a folder nobody owns.
    if (::geteuid() == 0) {
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                                         QStringLiteral("--clear-groups"), program}
                             + arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.start();
    // Also false when the program could not be started at all, so a missing setpriv is reported
    // with this same text.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        m_error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1: %2 %3").arg(program, QString::fromLocal8Bit(process.readAllStandardOutput()),
                                                   QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

void PostgresServer::setMessagesLocale(const QString &localeFolder, const QString &locale)
{
    m_localeFolder = localeFolder;
    m_locale = locale;
}

bool PostgresServer::start()
{
    const QString bin = binaries();
    if (bin.isEmpty() || !m_folder.isValid()) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed");
        return false;
    }
    const QString root = m_folder.path();
    // Data, password and access rules outlive a stop, so a second start skips this whole block.
    if (!m_initialised) {
        const QString passwordFile = root + QStringLiteral("/password");
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8() + '\n') < 0)
            return false;
        file.close();
        // initdb will run as Nobody and must create data inside root and read the password file,
        // so both change owner first.
        if (::geteuid() == 0) {
            for (const QString &path : {root, passwordFile}) {
                if (::chown(QFile::encodeName(path).constData(), Nobody, Nobody) != 0) {
                    m_error = QStringLiteral("chown %1 failed").arg(path);
                    return false;
                }
            }
            ::chmod(QFile::encodeName(root).constData(), 0755);
        }
        if (!run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), root + QStringLiteral("/data"), QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("--username=") + user(), QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--encoding=UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 120000))
            return false;
        // Needed by initdb only, so the plain text password does not stay on disk.
        QFile::remove(passwordFile);
        if (!m_accessRules.isEmpty()) {
            QFile rules(root + QStringLiteral("/data/pg_hba.conf"));
            if (!rules.open(QIODevice::ReadWrite))
                return false;
            // The server uses the first rule that matches a connection, so added lines must
            // precede the default ones. The old content is written back behind them, which makes
            // the file longer and leaves no stale tail.
            const QByteArray before = rules.readAll();
            rules.seek(0);
            rules.write(m_accessRules.join(QLatin1Char('\n')).toUtf8() + '\n' + before);
        }
        m_initialised = true;
    }
    // A port found free can be taken by another process (another test's server) before this server
    // binds it: then a new port, a few times. A restart keeps its port, as the stations know it.
    const bool choosePort = m_port == 0;
    // With m_port 0, up to three ports are tried, and another only if the failed one is now taken.
    // With a port from an earlier start, the first failure is final.
    for (int attempt = 1;; ++attempt) {
        if (choosePort)
            m_port = freeLoopbackPort();
        // The Unix socket goes into the temporary folder instead of a shared system one.
        // Durability is switched off for speed, as the data is thrown away with the folder.
        const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2 -c fsync=off -c full_page_writes=off "
                                               "-c synchronous_commit=off")
                                    .arg(m_port)
                                    .arg(root)
            + (m_locale.isEmpty() ? QString() : QStringLiteral(" -c lc_messages=") + m_locale);
        // With -w, pg_ctl returns only once the server accepts connections or its 60 seconds pass;
        // the 90 seconds of run are longer, so pg_ctl gets to report its own failure first.
        if (run(bin + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), root + QStringLiteral("/data"), QStringLiteral("-l"), logPath(), QStringLiteral("-o"), options,
                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                90000))
            break;
        if (!choosePort || !loopbackPortTaken(m_port) || attempt == 3)
            return false;
    }
    m_running = true;
    return true;
}

bool PostgresServer::stop()
{
    if (!m_running)
        return true;
    const bool stopped = run(binaries() + QStringLiteral("/pg_ctl"),
                             {QStringLiteral("-D"), m_folder.path() + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("fast"),
                              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("stop")},
                             90000);
    // Stays true after a failed stop, so that the destructor tries again and then kills.
    m_running = !stopped;
    return stopped;
}

// The first line of postmaster.pid holds the server's process id. Without the file nothing is
// killed and m_running keeps its value.
void PostgresServer::killByPidFile()
{
    QFile pidFile(m_folder.path() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const pid_t pid = pid_t(QString::fromLatin1(pidFile.readLine()).trimmed().toLong(&ok));
    // kill treats 0 and negative ids as process groups or all processes, and 1 is init, so none of
    // these may get through.
    if (ok && pid > 1)
        ::kill(pid, SIGKILL);
    m_running = false;
}

bool PostgresServer::createDatabase(const QString &name)
{
    // Qt keeps connections by name for the whole process, so each call takes a new one:
    // test-admin-1, test-admin-2 and so on.
    static std::atomic<int> counter{0};
    const QString connection = QStringLiteral("test-admin-%1").arg(++counter);
    bool ok = false;
    {
        // The inner block destroys query and db before removeDatabase, which requires that nothing
        // still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        // CREATE DATABASE has to be sent from an existing database, and initdb always makes this
        // one.
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(user());
        db.setPassword(m_password);
        if (db.open()) {
            QSqlQuery query(db);
            // The name goes in unquoted, so it must be a plain identifier, and PostgreSQL folds it
            // to lower case.
            ok = query.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            if (!ok)
                m_error = query.lastError().text();
            db.close();
        } else {
            m_error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace gsmalarm
