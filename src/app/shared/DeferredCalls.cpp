#include "app/shared/DeferredCalls.h"

#include <utility>

namespace app {

DeferredCalls::Handling::Handling(DeferredCalls& calls) : calls_(calls) {
    ++calls_.depth_;
}

DeferredCalls::Handling::~Handling() {
    // The handler is still on the stack: what waited runs from the event loop.
    if (--calls_.depth_ == 0 && !calls_.calls_.empty())
        calls_.schedule();
}

void DeferredCalls::post(std::function<void()> call) {
    calls_.push_back(std::move(call));
    schedule();
}

void DeferredCalls::schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &DeferredCalls::runWaiting, Qt::QueuedConnection);
}

void DeferredCalls::runWaiting() {
    scheduled_ = false;
    // Inside a handler (whose wait box or dialog let this through) the calls
    // wait; the handler's end schedules them again. Otherwise what was posted
    // before this pass runs now, one after the other; what those calls post
    // runs in the next pass.
    for (std::size_t waiting = calls_.size(); waiting > 0 && depth_ == 0 && !calls_.empty(); --waiting) {
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        const Handling handling(*this);
        call();
    }
}

} // namespace app
