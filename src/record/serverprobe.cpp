/*
 * Tries one log-in to a PostgreSQL server and sorts the result into an outcome; separately, it
 * limits how long a call on an open connection can hang. The probe starts the connection, waits on
 * its socket until libpq reports success or failure or the deadline passes, then classifies a
 * failure by SQLSTATE first and by how far the connection got second. The guard's watcher thread
 * shuts the socket down unless the destructor comes first; postgresSocket takes that socket out of
 * a Qt driver handle.
 */
#include "record/serverprobe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <QVariant>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace gsmalarm {

namespace {

struct ConnectionCloser
{
    void operator()(PGconn *connection) const { PQfinish(connection); }
};

// With PQERRORS_VERBOSE libpq writes each server error as "SEVERITY:  SQLSTATE: text": the code is
// five characters from a fixed set, the same in every language.
QString sqlStateOf(const char *message)
{
    static const QRegularExpression code(QStringLiteral(R"(:  ([0-9A-Z]{5}): )"));
    const QRegularExpressionMatch match = code.match(QString::fromUtf8(message));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

ServerProbe probeServer(const QString &host, int port, const QString &database, const QString &user, std::chrono::milliseconds timeout)
{
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray portBytes = QByteArray::number(port);
    const QByteArray databaseBytes = database.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const char *const keys[] = {"host", "port", "dbname", "user", "application_name", nullptr};
    const char *const values[] = {hostBytes.constData(), portBytes.constData(), databaseBytes.constData(), userBytes.constData(), "gsmalarm",
                                  nullptr};
    std::unique_ptr<PGconn, ConnectionCloser> connection(PQconnectStartParams(keys, values, 0));
    ServerProbe probe;
    if (!connection || PQstatus(connection.get()) == CONNECTION_BAD)
        return probe;
    PQsetErrorVerbosity(connection.get(), PQERRORS_VERBOSE);

    const QDeadlineTimer deadline(timeout);
    bool answered = false; // a connection was made: something listens there
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0) {
            probe.message = QStringLiteral("timeout");
            return probe; // nothing answered in time
        }
        pollfd waiting{PQsocket(connection.get()), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // A deadline that never expires gives -1, which poll takes as no limit. Longer waits are
        // cut to 60000 ms: with 90000 left, poll returns 0 after 60000, and the loop waits the
        // other 30000 in the same state.
        const int ready = ::poll(&waiting, 1, remaining < 0 ? -1 : int(std::min<qint64>(remaining, 60000)));
        if (ready < 0 && errno != EINTR)
            return probe;
        if (ready == 0)
            continue;
        state = PQconnectPoll(connection.get());
        const ConnStatusType status = PQstatus(connection.get());
        // Remembered here because a later failure sets the status to CONNECTION_BAD, which no
        // longer shows that the connection had been accepted.
        if (status != CONNECTION_STARTED && status != CONNECTION_BAD && status != CONNECTION_NEEDED)
            answered = true;
    }
    if (state == PGRES_POLLING_OK) {
        probe.outcome = ServerProbe::Outcome::Connected;
        return probe;
    }
    probe.message = QString::fromUtf8(PQerrorMessage(connection.get())).simplified();
    // Taken from the raw text: simplified() leaves one space after the severity, and the pattern
    // needs two.
    probe.sqlState = sqlStateOf(PQerrorMessage(connection.get()));
    const QString &state5 = probe.sqlState;
    // Exact codes go before the prefixes, and those before the catch-all: 53300 ends as
    // Unreachable, 42501 as Refused. With no code, no password asked for and no connection made,
    // the default Unreachable stays.
    if (state5 == QLatin1String("28P01"))
        probe.outcome = ServerProbe::Outcome::Credentials;
    else if (state5 == QLatin1String("28000"))
        probe.outcome = ServerProbe::Outcome::Rejected;
    else if (state5 == QLatin1String("3D000"))
        probe.outcome = ServerProbe::Outcome::NoDatabase;
    // Starting up, shutting down, too many connections, out of resources: waiting mends these.
    else if (state5.startsWith(QLatin1String("57P")) || state5.startsWith(QLatin1String("53")) || state5.startsWith(QLatin1String("08")))
        probe.outcome = ServerProbe::Outcome::Unreachable;
    else if (!state5.isEmpty())
        probe.outcome = ServerProbe::Outcome::Refused;
    else if (PQconnectionNeedsPassword(connection.get()))
        probe.outcome = ServerProbe::Outcome::Credentials;
    else if (answered)
        probe.outcome = ServerProbe::Outcome::NotPostgres;
    return probe;
}

struct StallGuard::Private
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool fired = false;
    std::thread watcher;
};

StallGuard::StallGuard(int socket, std::chrono::milliseconds limit)
    : d(std::make_unique<Private>())
{
    // A negative socket starts no watcher, so fired() stays false and the destructor has nothing
    // to join.
    if (socket < 0)
        return;
    d->watcher = std::thread([this, socket, limit] {
        std::unique_lock<std::mutex> lock(d->mutex);
        // The predicate also covers a guard destroyed before the wait begins, and wake-ups without
        // a notify.
        if (!d->finished.wait_for(lock, limit, [this] { return d->done; })) {
            // Only shut down, never closed here: the descriptor stays libpq's until it closes it.
            ::shutdown(socket, SHUT_RDWR);
            d->fired = true;
        }
    });
}

StallGuard::~StallGuard()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->done = true;
    }
    d->finished.notify_all();
    // The join keeps the mutex and flags alive until the watcher is done with them. The socket
    // must stay open until then, or its number could belong to another descriptor.
    if (d->watcher.joinable())
        d->watcher.join();
}

bool StallGuard::fired() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->fired;
}

int postgresSocket(const QVariant &driverHandle)
{
    // Qt names the type by the struct behind libpq's typedef.
    if (!driverHandle.isValid() || (qstrcmp(driverHandle.typeName(), "PGconn*") != 0 && qstrcmp(driverHandle.typeName(), "pg_conn*") != 0))
        return -1;
    // The variant holds the pointer itself, so constData() is the address of a PGconn pointer.
    PGconn *connection = *static_cast<PGconn *const *>(driverHandle.constData());
    return connection ? PQsocket(connection) : -1;
}

} // namespace gsmalarm
