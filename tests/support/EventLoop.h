#pragma once

#include <functional>

namespace testsupport {

// Runs `work` on another thread while this thread handles its events, for a
// blocking client talking to a server that lives on this thread.
void RunWhileServingEvents(const std::function<void()>& work);

} // namespace testsupport
