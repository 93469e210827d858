#include "platform/InstanceGuard.h"

#include "platform/AppPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr int kRetryPauseMs = 50;

} // namespace

InstanceGuard::InstanceGuard(QString name) : name_(std::move(name)) {}

InstanceGuard::~InstanceGuard() {
    receiver_.reset();
    if (lockFd_ >= 0)
        close(lockFd_); // releases the lock; the file stays for the next start
}

InstanceGuard::Role InstanceGuard::claim() {
    if (PrivateRuntimeFolder().isEmpty())
        return role_ = Role::Unguarded;
    // The lock file lies beside the hand-over socket, in the same private folder.
    const QByteArray lockPath = QFile::encodeName(HandOverAddress(name_) + QStringLiteral(".lock"));
    lockFd_ = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return role_ = Role::Unguarded;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return role_ = Role::Second;
    }
    receiver_ = std::make_unique<HandOverReceiver>([this](const std::string& text) { received(text); });
    // The lock is ours, so a socket file found there is a left-over and is replaced.
    if (!receiver_->listen(HandOverAddress(name_)))
        receiver_.reset();
    return role_ = Role::First;
}

void InstanceGuard::setHandler(HandOverReceiver::Handler handler) {
    handler_ = std::move(handler);
    if (!handler_)
        return;
    const std::vector<std::string> earlier = std::exchange(waiting_, {});
    for (const std::string& text : earlier)
        handler_(text);
}

void InstanceGuard::received(const std::string& text) {
    if (handler_)
        handler_(text);
    else
        waiting_.push_back(text);
}

bool InstanceGuard::handOver(const std::string& text, int patienceMs) const {
    const QString address = HandOverAddress(name_);
    QElapsedTimer clock;
    clock.start();
    // The first instance may have taken the lock a moment ago and not listen yet.
    for (;;) {
        const int left = std::max(1, patienceMs - static_cast<int>(clock.elapsed()));
        switch (TrySendHandOver(address, text, left)) {
        case HandOverOutcome::Delivered:
            return true;
        case HandOverOutcome::Unconfirmed: // it may have arrived: sending again could open it twice
            return false;
        case HandOverOutcome::NotReached:
            break;
        }
        if (clock.elapsed() + kRetryPauseMs >= patienceMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

} // namespace platform
