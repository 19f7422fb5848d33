// The one way the window runs work off its thread: its end told on the owner's thread, between
// its events; one piece of work at a time; a result kept until taken; no deadlock with work that
// waits for the owner's thread.
#include "work/worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <memory>

using namespace gsmalarm;

namespace {

template<typename Condition>
bool processEventsUntil(Condition done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

TEST(Worker, TellsItsEndOnceOnTheOwnersThreadBetweenItsEvents)
{
    ResultWorker<int> worker(QStringLiteral("test"));
    int finished = 0;
    QThread *finishedOn = nullptr;
    QObject::connect(&worker, &Worker::finished, [&] {
        ++finished;
        finishedOn = QThread::currentThread();
    });
    QSemaphore release;
    ASSERT_TRUE(worker.start([&release] {
        release.acquire();
        return 42;
    }));
    EXPECT_TRUE(worker.isBusy());
    EXPECT_FALSE(worker.start([] { return 0; })) << "a second piece of work beside the first";
    release.release();
    // Ended, but told only when the owner's thread handles its events.
    QThread::msleep(20);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(processEventsUntil([&] { return finished > 0; }));
    EXPECT_EQ(finishedOn, QThread::currentThread());
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(worker.take(), 42);
    EXPECT_EQ(worker.take(), std::nullopt) << "taken once";
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);

    // take() waits for work still busy, and the end is told then, not again later.
    ASSERT_TRUE(worker.start([] {
        QThread::msleep(20);
        return 7;
    }));
    EXPECT_EQ(worker.take(), 7);
    EXPECT_EQ(finished, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 2);
}

TEST(Worker, WaitsWithADeadlineAndHandlesEventsForWorkThatWaitsForTheOwner)
{
    Worker worker(QStringLiteral("test"));
    QSemaphore release;
    ASSERT_TRUE(worker.start([&release] { release.acquire(); }));
    EXPECT_FALSE(worker.waitForFinished(QDeadlineTimer(20)));
    EXPECT_TRUE(worker.isBusy());
    release.release();
    EXPECT_TRUE(worker.waitForFinished());

    // Work that hands something to the owner's thread and waits for it (an exchange rendering an
    // event) ends only while the owner handles its events.
    QObject owner;
    bool rendered = false;
    ASSERT_TRUE(worker.start([&] { QMetaObject::invokeMethod(&owner, [&rendered] { rendered = true; }, Qt::BlockingQueuedConnection); }));
    EXPECT_TRUE(worker.waitForFinished(QDeadlineTimer(10000), Worker::Events::Handle));
    EXPECT_TRUE(rendered);
}

TEST(Worker, ItsEndWaitsForTheWork)
{
    auto result = std::make_shared<std::atomic<bool>>(false);
    {
        ResultWorker<std::vector<int>> worker(QStringLiteral("test"));
        ASSERT_TRUE(worker.start([result] {
            QThread::msleep(50);
            *result = true;
            return std::vector<int>(1000, 1);
        }));
    }
    EXPECT_TRUE(*result);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
