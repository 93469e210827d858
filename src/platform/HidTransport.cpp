/*
 * Keeps change handlers in a map keyed by rising ids. The map is shared through a shared_ptr
 * between the notifier and every subscription, so a subscription can outlive its notifier.
 * notify() holds the recursive `calling` lock for the whole run, takes the ids under `mutex`, and
 * looks each id up again before calling it, so a handler removed during the run is skipped. The
 * transport in use is an installed one, or else the hidapi one, built when first needed.
 */
#include "platform/HidTransport.h"

#include "platform/HidapiTransport.h"

#include <atomic>
#include <map>

namespace platform {

// The handlers, and a lock held while they run: a subscription that ends waits
// for a handler running on another thread, and may end from inside its own.
struct HidChangeNotifier::Subscription::Shared {
    std::recursive_mutex calling;
    std::mutex mutex;
    std::map<int, Handler> handlers;
    int nextId = 0;
};

HidChangeNotifier::Subscription::~Subscription() {
    // A notify() running on another thread is waited out; a thread inside notify() already holds
    // `calling` and passes at once.
    std::lock_guard calling(shared_->calling);
    std::lock_guard lock(shared_->mutex);
    shared_->handlers.erase(id_);
}

HidChangeNotifier::HidChangeNotifier() : shared_(std::make_shared<Subscription::Shared>()) {}

HidChangeNotifier::~HidChangeNotifier() = default;

std::unique_ptr<HidChangeNotifier::Subscription> HidChangeNotifier::subscribe(Handler handler) {
    std::lock_guard lock(shared_->mutex);
    const int id = shared_->nextId++;
    shared_->handlers.emplace(id, std::move(handler));
    return std::unique_ptr<Subscription>(new Subscription(shared_, id));
}

void HidChangeNotifier::notify() {
    std::lock_guard calling(shared_->calling);
    std::vector<int> ids;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& entry : shared_->handlers)
            ids.push_back(entry.first);
    }
    for (int id : ids) {
        Handler handler;
        {
            std::lock_guard lock(shared_->mutex);
            const auto it = shared_->handlers.find(id);
            if (it == shared_->handlers.end())
                continue;
            // The handler is copied so it runs without `mutex`, which leaves it free to subscribe.
            handler = it->second;
        }
        handler();
    }
}

namespace {
std::atomic<HidTransport*> g_installed{nullptr};
}

HidTransport& HidTransportInUse() {
    if (HidTransport* installed = g_installed.load())
        return *installed;
    // Built once, on the first call that finds nothing installed, and kept for the rest of the
    // process.
    static const std::unique_ptr<HidTransport> system = MakeHidapiTransport();
    return *system;
}

HidTransport* SetHidTransport(HidTransport* transport) {
    // The installed transport is not owned here; its caller must keep it alive while it is in use.
    return g_installed.exchange(transport);
}

} // namespace platform
