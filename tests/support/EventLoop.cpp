#include "support/EventLoop.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace testsupport {

void RunWhileServingEvents(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // Let the server finish what the client's last bytes started.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace testsupport
