#pragma once

// How a connection to a record server ended, told by what the server and libpq report as codes
// (the SQLSTATE of the server's refusal, whether a password was asked for, how far the connection
// got), never by message text, which the client and the server may give in any language.

#include <QString>

#include <chrono>
#include <memory>

class QVariant;

namespace gsmalarm {

struct ServerProbe
{
    enum class Outcome {
        Connected,     // the server took the log-in
        Unreachable,   // nothing answered in time, the connection was refused, or the server is starting or full
        Credentials,   // password wrong or missing, or no such user (28P01, or a password asked for and none given)
        Rejected,      // the server's access rules refuse this PC, user or database (28000)
        NoDatabase,    // 3D000
        NotPostgres,   // something answered on that port, but not as a database server does
        Refused,       // another refusal with a SQLSTATE (sqlState says which)
    };
    Outcome outcome = Outcome::Unreachable;
    QString sqlState;
    QString message; // libpq's text, for people to read only
};

// Connects once with libpq to host:port as user, within timeout, and tells how it went. The
// password comes from PGPASSWORD or ~/.pgpass, as for the record's own connection.
ServerProbe probeServer(const QString &host, int port, const QString &database, const QString &user, std::chrono::milliseconds timeout);

// While it lives, a server call on the connection whose socket is given may take at most limit:
// after that the socket is shut down, so that a server that stopped answering in the middle of a
// statement (a stopped backend, a dead line the kernel has not noticed yet) fails the call within
// seconds instead of holding the line. The connection is useless afterwards: close it.
class StallGuard
{
public:
    StallGuard(int socket, std::chrono::milliseconds limit);
    ~StallGuard();
    StallGuard(const StallGuard &) = delete;
    StallGuard &operator=(const StallGuard &) = delete;
    bool fired() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The socket of a Qt PostgreSQL connection's libpq handle (QSqlDriver::handle()); -1 for none.
int postgresSocket(const QVariant &driverHandle);

} // namespace gsmalarm
