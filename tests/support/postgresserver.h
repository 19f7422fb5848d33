// A throwaway PostgreSQL server for the record's tests: made in a temporary folder with initdb,
// listening on a free port of 127.0.0.1 only, with password (scram) log-in for a test user whose
// password is made up for each run. Runs as an unprivileged user when the tests run as root.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace gsmalarm {

class PostgresServer
{
public:
    PostgresServer();
    // Stops the server, and kills it by its pid file when it does not stop.
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Where initdb and pg_ctl are; empty when PostgreSQL 15 is not installed.
    static QString binaries();

    // Before start: the server speaks in this locale (made with localedef into localeFolder, so the
    // machine need not have it), and these lines go first in its access rules (pg_hba.conf).
    void setMessagesLocale(const QString &localeFolder, const QString &locale);
    void addAccessRule(const QString &line) { m_accessRules << line; }

    // initdb (once) and start; false with the reason in error().
    bool start();
    // Fast shutdown: the sessions are ended, the port closes.
    bool stop();
    bool isRunning() const { return m_running; }

    // A new empty database owned by the test user; false when it could not be made.
    bool createDatabase(const QString &name);

    int port() const { return m_port; }
    QString user() const { return QStringLiteral("gsmtest"); }
    QString password() const { return m_password; }
    QString url(const QString &database) const;
    QString error() const { return m_error; }
    QString logPath() const { return m_folder.path() + QStringLiteral("/server.log"); }

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs);
    void killByPidFile();

    QTemporaryDir m_folder;
    QString m_localeFolder;
    QString m_locale;
    QStringList m_accessRules;
    QString m_password;
    QString m_error;
    int m_port = 0;
    bool m_initialised = false;
    bool m_running = false;
};

// A free TCP port on 127.0.0.1 (nothing listens there when this returns).
int freeLoopbackPort();

} // namespace gsmalarm
