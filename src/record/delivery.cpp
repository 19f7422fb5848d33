/*
 * Moves the rows waiting in the local SQLite queue to the server database on a thread of its own,
 * so that callers never wait for the network unless they ask to. The constructor starts the
 * thread, wake and attempt set flags under the mutex and signal it, and run answers with one pass
 * that opens what is closed, sends and publishes a new state. While offline, plain wakes are held
 * back until the retry interval is over and only a forced one goes at once. Both databases belong
 * to the sending thread; the other threads share only the flags, the state and the socket number.
 */
#include "record/delivery.h"

#include <QThread>

#include <sys/socket.h>

namespace gsmalarm {

namespace {

// Rows go in blocks for at most this long before the thread looks whether it is to stop; each pass
// that sent rows counts as an answer (a long queue after an outage is no stalled server).
constexpr std::chrono::seconds Pass{1};

} // namespace

RecordDelivery::RecordDelivery(RecordTarget server, QString queuePath, std::chrono::milliseconds retryInterval, bool offline, QString reason)
    : m_server(std::move(server))
    , m_queuePath(std::move(queuePath))
    , m_retryInterval(retryInterval)
{
    // No lock yet: the thread that shares these members starts only at the end of the constructor.
    m_state.offline = offline;
    m_state.reason = std::move(reason);
    // Online: what waits from an earlier run goes at once.
    m_woken = !offline;
    // A Qt thread: the connections are made, used and closed on it.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

// Shutting the socket down makes a network call blocked on it return, so the wait for the thread
// does not last as long as a silent server. The thread must have ended before the members it uses
// go away.
RecordDelivery::~RecordDelivery()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        // Only shut down: the descriptor stays libpq's, which closes it on the sending thread.
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    m_wake.notify_all();
    m_thread->wait();
}

void RecordDelivery::wake(bool force)
{
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
        // A plain wake must not cancel a forced one that has not been picked up yet.
        m_force = m_force || force;
    }
    m_wake.notify_one();
}

RecordDelivery::State RecordDelivery::state() const
{
    const std::lock_guard lock(m_mutex);
    State state = m_state;
    // -1 while idle. The start time is renewed after each block of rows, so a high value means no
    // progress, not a long queue.
    state.busyMs = m_busy ? std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_busySince).count() : -1;
    return state;
}

// Forces a pass and waits for its end, using numbered requests. If a pass that took number 4 is
// running, this call gets 5; that pass ends with m_finished at 4, so the wait goes on until the
// next one, which takes 5. Past the deadline the current state is returned with finished false.
RecordDelivery::State RecordDelivery::attempt(const QDeadlineTimer &deadline)
{
    std::unique_lock lock(m_mutex);
    const quint64 asked = ++m_asked;
    m_woken = true;
    m_force = true;
    m_wake.notify_one();
    while (m_finished < asked && !m_stop && !deadline.hasExpired()) {
        const qint64 remaining = deadline.remainingTime();
        // A deadline that never expires gives -1 as its remaining time, hence the fixed second.
        m_attempted.wait_for(lock, std::chrono::milliseconds(remaining < 0 ? 1000 : std::min<qint64>(remaining, 1000)));
    }
    State state = m_state;
    state.finished = m_finished >= asked;
    state.busyMs = m_busy ? std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_busySince).count() : -1;
    return state;
}

// True when the queue is empty or the thread is to stop. False with serverFailed set means the
// connection is at fault; false without it, the queue or a block that made no progress.
bool RecordDelivery::sendOnce(RecordDatabase &queue, RecordDatabase &server, bool *serverFailed, QString *problem, int *sent)
{
    const QString destination = m_server.display();
    for (;;) {
        if (stopping())
            return true;
        const DeliveryOutcome outcome = sendWaiting(queue, server, destination, QDeadlineTimer(Pass));
        *sent += outcome.sent;
        if (outcome.serverFailed) {
            *serverFailed = true;
            *problem = outcome.problem;
            return false;
        }
        if (outcome.waiting == 0)
            return true;
        // Rows still wait but none went: another round could repeat this forever.
        if (outcome.waiting < 0 || outcome.sent == 0) {
            *problem = outcome.problem;
            return false;
        }
        const std::lock_guard lock(m_mutex);
        m_busySince = std::chrono::steady_clock::now();
    }
}

bool RecordDelivery::stopping() const
{
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void RecordDelivery::run()
{
    RecordTarget queueTarget;
    queueTarget.kind = RecordTarget::Kind::Sqlite;
    queueTarget.path = m_queuePath;
    RecordDatabase queue(queueTarget, true);
    RecordDatabase server(m_server);
    const auto useSocket = [this](int socket) {
        const std::lock_guard lock(m_mutex);
        m_socket = socket;
        // The destructor may have run before the socket was known and found nothing to shut down.
        if (m_stop && socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
    };
    const auto closeServer = [&] {
        // Forgotten before the close, as the system may give the number to another descriptor that
        // the destructor would then shut down.
        useSocket(-1);
        server.close();
    };
    // Offline at the start: the next try after the interval.
    auto lastTry = std::chrono::steady_clock::now();
    for (;;) {
        quint64 asked = 0;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_stop)
                    break;
                const auto due = lastTry + m_retryInterval;
                if (m_force || (m_woken && (!m_state.offline || std::chrono::steady_clock::now() >= due)))
                    break;
                // Offline, a row queued waits for the interval; online, nothing to do until one is.
                m_woken = false;
                if (m_state.offline)
                    m_wake.wait_until(lock, due, [this] { return m_stop || m_force; });
                else
                    m_wake.wait(lock, [this] { return m_stop || m_woken || m_force; });
                // The interval is over: a try is made even if no row was queued meanwhile.
                if (m_state.offline && std::chrono::steady_clock::now() >= due)
                    m_woken = true;
            }
            if (m_stop)
                break;
            m_force = false;
            m_woken = false;
            // Taken under the same lock that clears the flags, so a request made during the pass
            // stays set and gets a pass of its own.
            asked = m_asked;
            m_busy = true;
            m_busySince = std::chrono::steady_clock::now();
        }
        lastTry = std::chrono::steady_clock::now();

        QString problem;
        QString queueProblem;
        bool offline = false;
        bool retryable = true;
        bool serverFailed = false;
        int sent = 0;
        int waiting = -1;
        const bool queueOpen = queue.isOpen() || queue.open(&queueProblem);
        if (queueOpen) {
            const bool wasOpen = server.isOpen();
            bool ok = wasOpen;
            if (!wasOpen) {
                ok = server.open(&problem);
                if (ok)
                    useSocket(server.socket());
                else
                    retryable = server.failure() == RecordDatabase::Failure::Unreachable;
            }
            if (ok) {
                ok = sendOnce(queue, server, &serverFailed, &problem, &sent);
                if (!ok && serverFailed) {
                    closeServer();
                    // The connection from before may be one a restarted server has dropped: a new
                    // one is tried at once.
                    if (wasOpen && !stopping() && server.open(&problem)) {
                        useSocket(server.socket());
                        serverFailed = false;
                        // Adds to the same count: 40 rows before the drop and 10 after it give 50.
                        ok = sendOnce(queue, server, &serverFailed, &problem, &sent);
                        if (!ok && serverFailed)
                            closeServer();
                    } else if (wasOpen) {
                        retryable = server.failure() == RecordDatabase::Failure::Unreachable;
                    }
                }
                if (!ok && !serverFailed)
                    queueProblem = problem;
            }
            // A queue error leaves the server open, so it does not count as offline.
            offline = !server.isOpen();
            waiting = queue.unsentCount(m_server.display());
        }
        {
            const std::lock_guard lock(m_mutex);
            m_busy = false;
            if (!queueOpen) {
                // Said by the line; the rows stay where they are.
            } else if (offline) {
                m_state.offline = true;
                m_state.reason = problem;
                m_state.retryable = retryable;
                m_state.sentSinceOffline = 0;
            } else {
                if (m_state.offline) {
                    m_state.offline = false;
                    m_state.sentSinceOffline = 0;
                }
                m_state.sentSinceOffline += sent;
            }
            m_state.waiting = waiting;
            m_state.queueProblem = queueProblem;
            // Set after a failed pass too: finished means tried, not delivered.
            m_finished = asked;
        }
        m_attempted.notify_all();
    }
    closeServer();
    m_attempted.notify_all();
}

} // namespace gsmalarm
