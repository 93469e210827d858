#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

using namespace std::chrono_literals;

// Handles this thread's events until `done` holds; false when `limit` passed first.
bool ServeEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

// Runs `work` on another thread while this thread handles its events, for a
// blocking client talking to a server that lives on this thread. A `work` that
// has not finished within `limit` ends the test program with a message: a
// thread that hangs cannot be abandoned, and a hang would stall the whole run.
void RunWhileServingEvents(const std::function<void()>& work, std::chrono::milliseconds limit = 60s);

// Ends the test program with a message unless the scope is left within `limit`:
// for a test whose failure would be a hang of this thread.
class HangGuard {
public:
    HangGuard(std::chrono::milliseconds limit, std::string what);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testsupport
