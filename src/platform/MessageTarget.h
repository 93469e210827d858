#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// Numbered messages to windows, from any thread. A window (or any object that
// takes such messages) derives from MessageTarget and handles them in
// handleMessage on the thread that created it; others reach it through a
// TargetRef, which stays safe to use after the target is gone.
//
// - PostToTarget queues a message and returns at once. Messages posted to one
//   target are handled in the order they were posted; those still queued when
//   the target goes away are dropped.
// - SendToTarget returns the handler's result. On the target's own thread it
//   calls the handler directly; from another thread it blocks until the handler
//   has run on the target's thread. A worker blocked in a send is served by a
//   wait for its end (WorkerThread::waitFor), so stopping it cannot deadlock.
//
// Pointers passed in wParam or lParam of a sent message are valid only during
// the call; posted messages carry no pointers.
namespace platform {

using MessageId = unsigned;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

class MessageTarget;

namespace detail {
struct TargetAnchor;
}

// A weak reference to a target; empty or expired references take no messages.
class TargetRef {
public:
    TargetRef() = default;
    bool expired() const;

private:
    friend class MessageTarget;
    friend bool PostToTarget(const TargetRef&, MessageId, WParam, LParam);
    friend MessageResult SendToTarget(const TargetRef&, MessageId, WParam, LParam);
    explicit TargetRef(std::shared_ptr<detail::TargetAnchor> anchor) : anchor_(std::move(anchor)) {}
    std::shared_ptr<detail::TargetAnchor> anchor_;
};

class MessageTarget {
public:
    // The target belongs to the calling thread, whose event loop delivers its messages.
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    TargetRef targetRef() const { return TargetRef(anchor_); }

    // Handles one message; the result goes back to a sender.
    virtual MessageResult handleMessage(MessageId msg, WParam wParam, LParam lParam) = 0;

protected:
    // Takes no further messages and drops those queued. The destructor does it; a
    // derived class whose destructor may run an event loop calls it first.
    void stopReceiving();

private:
    std::shared_ptr<detail::TargetAnchor> anchor_;
};

// A target whose messages go to a function: a hidden window that only passes
// them on to its owner.
class FunctionTarget final : public MessageTarget {
public:
    using Handler = std::function<MessageResult(MessageId msg, WParam wParam, LParam lParam)>;
    explicit FunctionTarget(Handler handler) : handler_(std::move(handler)) {}
    MessageResult handleMessage(MessageId msg, WParam wParam, LParam lParam) override {
        return handler_(msg, wParam, lParam);
    }

private:
    Handler handler_;
};

// Queues a message for the target; false when the target is gone.
bool PostToTarget(const TargetRef& target, MessageId msg, WParam wParam = 0, LParam lParam = 0);
// Has the target handle a message and returns its result; 0 when the target is gone
// (also when it goes away before the handler ran).
MessageResult SendToTarget(const TargetRef& target, MessageId msg, WParam wParam = 0, LParam lParam = 0);

} // namespace platform
