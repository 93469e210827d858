#pragma once

#include <functional>

class QWidget;

namespace apptest {

// Runs `act` while `handle` is called, every few milliseconds, on the modal
// window that is up, until `act` returns: for windows a command opens with
// their own event loop.
void WithModalHandler(const std::function<void(QWidget&)>& handle, const std::function<void()>& act);

} // namespace apptest
