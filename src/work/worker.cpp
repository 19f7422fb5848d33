/*
 * Runs one function at a time on a fresh QThread. The end reaches reap() through the queued signal
 * or waitForFinished(), whichever comes first; join() skips finished().
 */
#include "work/worker.h"

#include <QCoreApplication>
#include <QThread>

namespace gsmalarm {

Worker::Worker(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

Worker::~Worker()
{
    join();
}

void Worker::join()
{
    // Cleared first, so the second join(), from ~Worker after ~ResultWorker, does nothing.
    if (QThread *thread = std::exchange(m_thread, nullptr)) {
        thread->wait();
        delete thread;
    }
}

bool Worker::start(std::function<void()> work)
{
    if (m_thread)
        return false;
    m_thread = QThread::create(std::move(work));
    m_thread->setObjectName(m_name);
    const quint64 generation = ++m_generation;
    // Queued to this object's thread: the end is told between its events, never inside one.
    connect(m_thread, &QThread::finished, this, [this, generation] {
        // If waitForFinished() reaped run 1 and start() began run 2, run 1's late event carries 1
        // against 2 and is ignored.
        if (m_thread && generation == m_generation)
            reap();
    }, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

bool Worker::waitForFinished(QDeadlineTimer deadline, Events events)
{
    if (!m_thread)
        return true;
    if (events == Events::Handle) {
        while (!m_thread->wait(QDeadlineTimer(5))) {
            // Checked after each 5 ms slice, so even an expired deadline waits one slice.
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // An event handled meanwhile may have waited for the work already.
            if (!m_thread)
                return true;
        }
    } else if (!m_thread->wait(deadline)) {
        return false;
    }
    reap();
    return true;
}

void Worker::reap()
{
    // Cleared before finished() is emitted, so a slot may call start() again.
    QThread *thread = std::exchange(m_thread, nullptr);
    thread->wait();
    delete thread;
    Q_EMIT finished();
}

} // namespace gsmalarm
