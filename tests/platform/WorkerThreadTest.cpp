/*
 * Tests the worker thread base class through three small subclasses: one that repeats a step until
 * told to stop, one that sleeps and records whether the sleep was cut short, and one that sets a
 * caller-owned flag from its destructor. Workers are started from the main thread, which serves
 * its events while waiting for progress. The tests then check stopAndWait, waitFor, the
 * termination handler and self-freeing. They also show that a stop-and-wait serves a worker's
 * calls that are blocked on the main thread without running unrelated queued messages.
 */
#include "platform/WorkerThread.h"

#include "platform/MessageTarget.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace platform;
using namespace std::chrono_literals;

namespace {

class CountingTarget final : public MessageTarget {
public:
    MessageResult handleMessage(MessageId, WParam, LParam) override {
        ++count;
        // The && latches the flag at false once any message arrives off the application thread, so
        // later calls on the main thread cannot hide an earlier stray one.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        return 1;
    }
    int count = 0;
    bool onMainThread = true;
};

// Runs the given step until asked to stop.
class LoopingWorker final : public WorkerThread {
public:
    explicit LoopingWorker(std::function<void()> step) : step_(std::move(step)) {}
    // Stops and joins in the destructor, so the thread never outlives step_ or the captures it
    // holds, even when an ASSERT returns early.
    ~LoopingWorker() override { stopAndWait(); }
    // Atomic because run() increments it on the worker thread while the test reads it on the main
    // thread.
    std::atomic<int> rounds = 0;

private:
    void run() override {
        // terminated() is checked only between steps, so a stop waits for the step in progress,
        // including a send or call that is blocked on the main thread.
        while (!terminated()) {
            step_();
            ++rounds;
        }
    }
    std::function<void()> step_;
};

class SleepingWorker final : public WorkerThread {
public:
    ~SleepingWorker() override { stopAndWait(); }
    std::atomic<bool> wokeEarly = false;

private:
    // The test expects sleepFor to return false when a stop request cuts the 30 s sleep short, so
    // stopAndWait must interrupt the sleep.
    void run() override { wokeEarly = !sleepFor(30s); }
};

class FlagOnDestroy final : public WorkerThread {
public:
    explicit FlagOnDestroy(std::atomic<bool>& destroyed) : destroyed_(destroyed) {}
    // Only sets the flag, which the test reads on the main thread once the self-freeing worker has
    // deleted itself.
    ~FlagOnDestroy() override { destroyed_ = true; }

private:
    void run() override {}
    std::atomic<bool>& destroyed_;
};

} // namespace

// The worker is blocked on the main thread (a send or a synchronised call) at the
// moment the main thread stops it and waits: the wait serves the blocked call,
// and runs nothing else of the main thread's queue.
TEST(WorkerThread, StopAndWaitServesTheWorkersCallsToTheWaitingThread) {
    CountingTarget sendTarget;
    CountingTarget bystander;
    int synchronised = 0;
    bool synchronisedOnMain = true;
    const TargetRef ref = sendTarget.targetRef();
    LoopingWorker worker([&] {
        SendToTarget(ref, 0x409);
        RunOnMainThread([&] {
            ++synchronised;
            synchronisedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    });
    worker.start();
    // Waits for at least four rounds, so both the send and the synchronised call have reached the
    // main thread while events were being served.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return worker.rounds > 3; }));

    // Queued before the stop, so a wait that pumped the whole queue would deliver it; the two
    // counts below tell the cases apart.
    PostToTarget(bystander.targetRef(), 0x401);
    {
        testsupport::HangGuard guard(10s, "stopping a worker that waits for the main thread");
        worker.stopAndWait();
    }
    EXPECT_TRUE(worker.finished());
    EXPECT_GE(sendTarget.count, 3);
    EXPECT_GE(synchronised, 3);
    EXPECT_TRUE(sendTarget.onMainThread);
    EXPECT_TRUE(synchronisedOnMain);
    EXPECT_EQ(bystander.count, 0) << "the wait ran an unrelated message";
    // Only an ordinary event pass delivers the bystander's message, which shows it stayed queued
    // through the wait.
    QCoreApplication::processEvents();
    EXPECT_EQ(bystander.count, 1);
}

TEST(WorkerThread, SleepEndsAsSoonAsTheWorkerIsAskedToStop) {
    SleepingWorker worker;
    worker.start();
    // Gives the worker time to enter its 30 s sleep; the 5 s bound below then shows the sleep was
    // cut short.
    std::this_thread::sleep_for(20ms);
    QElapsedTimer clock;
    clock.start();
    worker.stopAndWait();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(worker.wokeEarly);
}

TEST(WorkerThread, TerminationHandlerRunsOnTheMainThreadBeforeTheWaitEnds) {
    LoopingWorker worker([] { std::this_thread::sleep_for(1ms); });
    bool handlerOnMain = false;
    worker.setOnTerminate(
        [&] { handlerOnMain = QThread::currentThread() == QCoreApplication::instance()->thread(); });
    worker.start();
    worker.stopAndWait();
    EXPECT_TRUE(handlerOnMain);
    worker.waitFor(); // a second wait returns at once
}

TEST(WorkerThread, SelfFreeingWorkerDeletesItselfOnceDone) {
    std::atomic<bool> destroyed = false;
    auto* worker = new FlagOnDestroy(destroyed);
    worker->setFreeOnTerminate(true);
    worker->start();
    // The test never deletes the worker: the flag can only be set by the worker freeing itself
    // once run returns.
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return destroyed.load(); }));
}

TEST(WorkerThread, WaitingForAWorkerThatNeverStartedReturnsAtOnce) {
    LoopingWorker worker([] {});
    worker.waitFor();
    // A worker that was never started does not count as finished, and waitFor does not block on
    // it.
    EXPECT_FALSE(worker.finished());
    EXPECT_EQ(worker.rounds, 0);
}
