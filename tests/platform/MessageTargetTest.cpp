/*
 * Tests delivery of messages to a MessageTarget through a TargetRef. Posts from any thread only
 * queue, and they run in order on the target's thread once it serves events. A send returns the
 * handler's result, running it directly on the target's own thread and waiting for it from
 * another. A TargetRef to a destroyed target drops posts, and any send through it yields 0.
 */
#include "platform/MessageTarget.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Records what it handled and on which thread; answers a message with its wParam + 1.
class RecordingTarget final : public MessageTarget {
public:
    MessageResult handleMessage(MessageId msg, WParam wParam, LParam lParam) override {
        handled.push_back({msg, wParam, lParam});
        threads.push_back(QThread::currentThread());
        if (onMessage)
            onMessage(msg);
        // The wParam + 1 result lets a test tell which send got which answer.
        return static_cast<MessageResult>(wParam) + 1;
    }

    struct Message {
        MessageId msg;
        WParam wParam;
        LParam lParam;
    };
    std::vector<Message> handled;
    std::vector<QThread*> threads;
    std::function<void(MessageId)> onMessage;
};

} // namespace

TEST(MessageTarget, PostedMessagesArriveInOrderOnTheTargetsThread) {
    RecordingTarget target;
    const TargetRef ref = target.targetRef();
    constexpr int kCount = 200;
    std::thread poster([ref] {
        for (int i = 0; i < kCount; ++i)
            PostToTarget(ref, 0x401, static_cast<WParam>(i), -i);
    });
    poster.join();
    // The poster thread has finished, yet nothing ran, because this thread has not served events.
    EXPECT_TRUE(target.handled.empty()) << "a post only queues";
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return target.handled.size() == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(target.handled[i].wParam, static_cast<WParam>(i));
        EXPECT_EQ(target.handled[i].lParam, -i);
        // Every message ran on the test thread that owns the target, not on the poster.
        EXPECT_EQ(target.threads[i], QThread::currentThread());
    }
}

TEST(MessageTarget, SendReturnsTheHandlersResultFromEitherThread) {
    RecordingTarget target;
    const TargetRef ref = target.targetRef();
    // On its own thread the handler runs inside the call.
    EXPECT_EQ(SendToTarget(ref, 0x409, 41), 42);
    ASSERT_EQ(target.handled.size(), 1u);

    MessageResult fromWorker = 0;
    // The worker blocks in the send while this thread serves events, where the handler runs and
    // answers 6 + 1.
    testsupport::RunWhileServingEvents([&] { fromWorker = SendToTarget(ref, 0x408, 6); }, 10s);
    EXPECT_EQ(fromWorker, 7);
    ASSERT_EQ(target.handled.size(), 2u);
    EXPECT_EQ(target.threads[1], QThread::currentThread());
}

TEST(MessageTarget, MessagesToAGoneTargetAreDropped) {
    TargetRef ref;
    bool queuedHandled = false;
    {
        RecordingTarget target;
        target.onMessage = [&](MessageId) { queuedHandled = true; };
        ref = target.targetRef();
        EXPECT_FALSE(ref.expired());
        EXPECT_TRUE(PostToTarget(ref, 0x401));
    }
    // The post queued before the target was destroyed must not reach it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(queuedHandled);
    EXPECT_TRUE(ref.expired());
    EXPECT_FALSE(PostToTarget(ref, 0x401));
    // Through an expired ref a post reports false and a send gives 0, exactly as through an empty
    // ref.
    EXPECT_EQ(SendToTarget(ref, 0x401, 5), 0);
    EXPECT_FALSE(PostToTarget(TargetRef(), 0x401));
    EXPECT_EQ(SendToTarget(TargetRef(), 0x401, 5), 0);
}

TEST(MessageTarget, SenderWaitingOnATargetThatGoesAwayGetsZero) {
    auto target = std::make_unique<RecordingTarget>();
    const TargetRef ref = target->targetRef();
    std::atomic<bool> sending = false;
    // Shared with the sender thread; the starting value -1 shows whether the send ever returned.
    std::atomic<MessageResult> result = -1;
    std::thread sender([&] {
        sending = true;
        result = SendToTarget(ref, 0x409, 1);
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms); // the send is queued by now
    {
        // HangGuard is given 10 s over destroying the target and joining the blocked sender.
        testsupport::HangGuard guard(10s, "a send to a deleted target");
        // Destroying the target with the send still queued must release the sender with 0.
        target.reset(); // never handled the queued send
        sender.join();
    }
    EXPECT_EQ(result.load(), 0);
}
