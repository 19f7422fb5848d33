#pragma once

// The one way the programs run work off the thread that started it (the window's, above all):
// a QThread of its own (the serial port needs a QThread), one piece of work at a time, and its end
// told on the starting thread, in order with that thread's other events, never inside a call.

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QThread;

namespace gsmalarm {

class Worker : public QObject
{
    Q_OBJECT
public:
    // name: the thread's, as a debugger shows it.
    explicit Worker(QString name, QObject *parent = nullptr);
    // Waits for the work under way; finished() is not emitted then.
    ~Worker() override;

    // Runs work on a thread of its own. False, and nothing runs, while earlier work is busy.
    bool start(std::function<void()> work);
    // From start() until finished() has been emitted.
    bool isBusy() const { return m_thread != nullptr; }

    // While busy: the thread's events go on only with HandleEvents (for work that waits for this
    // thread, a blocking queued call: it would never end otherwise).
    enum class Events { Wait, Handle };
    // Waits until the work has ended, then emits finished() at once (not again later); true
    // then, false when the deadline came first. Without work, true at once.
    bool waitForFinished(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), Events events = Events::Wait);

Q_SIGNALS:
    // On the Worker's thread, once for each start, when the work has ended.
    void finished();

protected:
    // Waits for the work under way without a word: for destructors.
    void join();

private:
    void reap();

    QString m_name;
    QThread *m_thread = nullptr;
    quint64 m_generation = 0;
};

// A Worker whose work gives a value, taken on the Worker's thread once the work has ended.
template<typename Result>
class ResultWorker : public Worker
{
public:
    using Worker::Worker;
    // The work writes the result: it must have ended before the result goes.
    ~ResultWorker() override { join(); }

    bool start(std::function<Result()> work)
    {
        if (isBusy())
            return false;
        m_result.reset();
        // Written by the work's thread alone until it has ended; read after that only.
        return Worker::start([this, work = std::move(work)] { m_result = work(); });
    }
    // The value of the work started last, once: waits for the work when it is busy. Nothing
    // when no work was started since the last take.
    std::optional<Result> take()
    {
        waitForFinished();
        return std::exchange(m_result, std::nullopt);
    }

private:
    std::optional<Result> m_result;
};

} // namespace gsmalarm
