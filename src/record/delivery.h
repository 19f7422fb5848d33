#pragma once

// Sending a station's queued rows to its record server beside the line: a thread of its own with
// its own connections to the queue and the server, so that a server that is slow, stalled or
// away never holds up a device, a verdict or the stop.

#include "record/productionrecord.h"

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

namespace gsmalarm {

class RecordDelivery
{
public:
    // What the sending thread last found out.
    struct State
    {
        bool offline = false;
        QString reason;          // why offline: the server's or the connection's words
        bool retryable = true;   // offline for a reason that waiting mends (not the password, ...)
        int sentSinceOffline = 0; // rows sent since it was last offline
        int waiting = 0;         // rows still waiting after the last attempt; -1: the queue cannot be read
        QString queueProblem;    // the queue cannot be opened or read on the sending thread
        qint64 busyMs = -1;      // how long the attempt under way has gone on; -1: none under way
        bool finished = false;   // attempt(): the attempt asked for has ended
    };

    // server: where the rows go; queuePath: the SQLite queue. offline: the station found the
    // server away at the start (reason), and the first attempt waits for retryInterval.
    RecordDelivery(RecordTarget server, QString queuePath, std::chrono::milliseconds retryInterval, bool offline, QString reason);
    // Stops the thread. A call the server does not answer is cut off (its socket shut down), not
    // waited for; a connection being made takes at most its connect timeout.
    ~RecordDelivery();
    RecordDelivery(const RecordDelivery &) = delete;
    RecordDelivery &operator=(const RecordDelivery &) = delete;

    // A row was queued: sends it now, unless offline and the retry interval has not passed yet
    // (force: now in any case).
    void wake(bool force);
    State state() const;
    // Asks for an attempt now and waits until it has ended or the deadline passes (finished
    // false: the server has not answered in time).
    State attempt(const QDeadlineTimer &deadline);

private:
    void run();
    bool stopping() const;
    bool sendOnce(RecordDatabase &queue, RecordDatabase &server, bool *serverFailed, QString *problem, int *sent);

    const RecordTarget m_server;
    const QString m_queuePath;
    const std::chrono::milliseconds m_retryInterval;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // to the sending thread
    std::condition_variable m_attempted; // from it
    State m_state;
    bool m_stop = false;
    bool m_woken = false;
    bool m_force = false;
    quint64 m_asked = 0;    // attempts asked for with attempt()
    quint64 m_finished = 0; // the last of them that ended
    std::chrono::steady_clock::time_point m_busySince{};
    bool m_busy = false;
    int m_socket = -1;      // the server connection's socket while it is open
    std::unique_ptr<QThread> m_thread;
};

} // namespace gsmalarm
