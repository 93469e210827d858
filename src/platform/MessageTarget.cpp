/*
 * Gives each target a shared anchor holding its receiver, its thread and a pointer back to it, so
 * references can outlive the target. Posted messages become Qt events on the receiver, which calls
 * the handler on the target's thread only while the anchor still names a target. Sends from other
 * threads go through CrossThreadCall to the same receiver. stopReceiving clears the anchor under
 * its mutex before deleting the receiver, so no later post or cross-thread send finds it.
 */
#include "platform/MessageTarget.h"

#include "platform/CrossThreadCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <mutex>
#include <utility>

namespace platform {
namespace detail {

class TargetReceiver;

// Shared by a target and its references. The mutex guards the two pointers,
// which the target clears when it stops receiving.
struct TargetAnchor {
    std::mutex mutex;
    MessageTarget* target = nullptr;
    TargetReceiver* receiver = nullptr;
    // Set once in the constructor and never cleared, so a send can still compare against it after
    // the target is gone.
    QThread* thread = nullptr;

    MessageTarget* liveTarget() {
        std::lock_guard lock(mutex);
        return target;
    }
};

} // namespace detail

namespace {

QEvent::Type PostedMessageType() {
    // Registered once, on first use; PostedMessage and the receiver's check share this type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

struct PostedMessage final : QEvent {
    PostedMessage(MessageId m, WParam w, LParam l)
        : QEvent(PostedMessageType()), msg(m), wParam(w), lParam(l) {}
    MessageId msg;
    WParam wParam;
    LParam lParam;
};

} // namespace

namespace detail {

// Lives on the target's thread and takes its queued messages and calls.
class TargetReceiver final : public QObject {
public:
    explicit TargetReceiver(TargetAnchor& anchor) : anchor_(anchor) {}

    bool event(QEvent* event) override {
        if (event->type() == PostedMessageType()) {
            const auto& posted = *static_cast<PostedMessage*>(event);
            // The target may have stopped since the post; the message is then swallowed and still
            // counts as handled.
            if (MessageTarget* target = anchor_.liveTarget())
                target->handleMessage(posted.msg, posted.wParam, posted.lParam);
            return true;
        }
        return CrossThreadCall::RunIfCallEvent(event) || QObject::event(event);
    }

private:
    TargetAnchor& anchor_;
};

} // namespace detail

bool TargetRef::expired() const {
    return !anchor_ || !anchor_->liveTarget();
}

// The receiver is created on the constructing thread, so Qt delivers its events there.
MessageTarget::MessageTarget() : anchor_(std::make_shared<detail::TargetAnchor>()) {
    anchor_->target = this;
    anchor_->receiver = new detail::TargetReceiver(*anchor_);
    anchor_->thread = QThread::currentThread();
}

MessageTarget::~MessageTarget() {
    stopReceiving();
}

void MessageTarget::stopReceiving() {
    detail::TargetReceiver* receiver = nullptr;
    {
        std::lock_guard lock(anchor_->mutex);
        anchor_->target = nullptr;
        // Taken under the lock, so a concurrent post either queues before the deletion below or
        // sees null.
        receiver = std::exchange(anchor_->receiver, nullptr);
    }
    // Deleting the receiver drops its queued messages and releases senders still waiting.
    delete receiver;
}

bool PostToTarget(const TargetRef& target, MessageId msg, WParam wParam, LParam lParam) {
    if (!target.anchor_)
        return false;
    detail::TargetAnchor& anchor = *target.anchor_;
    // The lock is held across postEvent so the receiver cannot be deleted between the check and
    // the post.
    std::lock_guard lock(anchor.mutex);
    if (!anchor.receiver)
        return false;
    QCoreApplication::postEvent(anchor.receiver, new PostedMessage(msg, wParam, lParam));
    return true;
}

MessageResult SendToTarget(const TargetRef& target, MessageId msg, WParam wParam, LParam lParam) {
    if (!target.anchor_)
        return 0;
    const std::shared_ptr<detail::TargetAnchor> anchor = target.anchor_;
    // On the target's own thread, waiting would block the loop that must run the call, so the
    // handler is called directly.
    if (QThread::currentThread() == anchor->thread) {
        MessageTarget* live = anchor->liveTarget();
        return live ? live->handleMessage(msg, wParam, lParam) : 0;
    }
    return CrossThreadCall::Await(
        [anchor, msg, wParam, lParam]() -> MessageResult {
            MessageTarget* live = anchor->liveTarget();
            return live ? live->handleMessage(msg, wParam, lParam) : 0;
        },
        anchor->thread,
        [&anchor](QEvent* event) {
            std::lock_guard lock(anchor->mutex);
            if (!anchor->receiver)
                return false;
            QCoreApplication::postEvent(anchor->receiver, event);
            return true;
        });
}

} // namespace platform
