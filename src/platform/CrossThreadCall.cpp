/*
 * Hands a call to another thread and blocks until it has run there or was abandoned. A call goes
 * from Waiting to Running to Done, or straight from Waiting to Done when abandoned, under its
 * mutex; whichever of runHere or abandon leaves Waiting first wins, so the work runs at most once.
 * Await wraps the call in a CallEvent whose destructor abandons it, so a dropped event still wakes
 * the waiter. Meanwhile a worker publishes its blocked call in its thread's BlockedCallSlot, so
 * the thread waiting for the worker can run that call through serveUntilFinished. RunOnMainThread
 * builds on Await with one receiver object that lives for the whole process.
 */
#include "platform/CrossThreadCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace platform {
namespace {

QEvent::Type CallEventType() {
    // Function-local static: the type is registered once, on first use, even across threads.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries a call through an event queue. An event that is thrown away unrun (its
// receiver was deleted, or the queue was cleared) releases the waiting caller.
class CallEvent final : public QEvent {
public:
    explicit CallEvent(std::shared_ptr<CrossThreadCall> call)
        : QEvent(CallEventType()), call_(std::move(call)) {}
    // This also runs after a handled event, when abandon finds the state past Waiting and does
    // nothing.
    ~CallEvent() override { call_->abandon(); }
    CrossThreadCall& call() { return *call_; }

private:
    std::shared_ptr<CrossThreadCall> call_;
};

// Receives the calls for the main thread.
class MainThreadReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        return CrossThreadCall::RunIfCallEvent(event) || QObject::event(event);
    }
};

// Per thread; set through BlockedCallSlot::setCurrent and null on threads that never set it.
thread_local BlockedCallSlot* t_currentSlot = nullptr;

} // namespace

CrossThreadCall::CrossThreadCall(std::function<std::intptr_t()> work, QThread* runOn)
    : work_(std::move(work)), runOn_(runOn) {}

bool CrossThreadCall::runHere() {
    {
        std::lock_guard lock(mutex_);
        // The lock covers only the state change and not work_, so taken() and abandon never wait
        // for a running call; an abandon that arrives while the call is Running has no effect.
        if (state_ != State::Waiting)
            return false;
        state_ = State::Running;
    }
    std::intptr_t result = 0;
    try {
        result = work_();
    } catch (...) {
        // The caller on the other thread cannot take an exception; it gets 0.
    }
    {
        std::lock_guard lock(mutex_);
        state_ = State::Done;
        result_ = result;
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once.
    done_.notify_all();
    return true;
}

void CrossThreadCall::abandon() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Waiting)
            return;
        state_ = State::Done;
    }
    done_.notify_all();
}

bool CrossThreadCall::taken() const {
    std::lock_guard lock(mutex_);
    return state_ != State::Waiting;
}

std::intptr_t CrossThreadCall::waitResult() {
    std::unique_lock lock(mutex_);
    // The predicate also covers spurious wakeups and a call that was Done before the wait began.
    done_.wait(lock, [this] { return state_ == State::Done; });
    return result_;
}

std::intptr_t CrossThreadCall::Await(std::function<std::intptr_t()> work, QThread* runOn,
                                     const std::function<bool(QEvent*)>& deliver) {
    auto call = std::make_shared<CrossThreadCall>(std::move(work), runOn);
    BlockedCallSlot* slot = BlockedCallSlot::current();
    // Shown before delivery, so a thread blocked in serveUntilFinished can run the call even if
    // its event loop never gets to the event.
    if (slot)
        slot->show(call);
    auto* event = new CallEvent(call);
    if (!deliver(event))
        delete event;
    const std::intptr_t result = call->waitResult();
    if (slot)
        slot->clear();
    return result;
}

bool CrossThreadCall::RunIfCallEvent(QEvent* event) {
    if (event->type() != CallEventType())
        return false;
    // If the slot already ran the call, runHere returns false, but the event is still consumed.
    static_cast<CallEvent*>(event)->call().runHere();
    return true;
}

void BlockedCallSlot::show(std::shared_ptr<CrossThreadCall> call) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(call);
    }
    changed_.notify_all();
}

void BlockedCallSlot::clear() {
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
    }
    changed_.notify_all();
}

void BlockedCallSlot::markFinished() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

bool BlockedCallSlot::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void BlockedCallSlot::serveUntilFinished() {
    QThread* const here = QThread::currentThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (finished_)
            return;
        // taken() prevents running again a call that stays pending until the worker clears it; the
        // lock is released around runHere so show, clear and markFinished can proceed.
        if (pending_ && pending_->thread() == here && !pending_->taken()) {
            const std::shared_ptr<CrossThreadCall> call = pending_;
            lock.unlock();
            call->runHere();
            lock.lock();
            continue;
        }
        changed_.wait(lock);
    }
}

BlockedCallSlot* BlockedCallSlot::current() {
    return t_currentSlot;
}

void BlockedCallSlot::setCurrent(BlockedCallSlot* slot) {
    t_currentSlot = slot;
}

void RunOnMainThread(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    // Running inline on the main thread also keeps the main thread from waiting for itself.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // One receiver for the life of the process: it is never deleted, so a call
    // posted to it can never outlive it.
    static std::mutex mutex;
    static MainThreadReceiver* receiver = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!receiver) {
            receiver = new MainThreadReceiver;
            receiver->moveToThread(app->thread());
        }
    }
    CrossThreadCall::Await(
        [&work] {
            work();
            return std::intptr_t{0};
        },
        app->thread(),
        [](QEvent* event) {
            QCoreApplication::postEvent(receiver, event);
            return true;
        });
}

} // namespace platform
