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
    receiver_ = std::make_unique<HandOverReceiver>();
    // The lock is ours, so a socket file found there is a left-over and is replaced.
    if (!receiver_->listen(HandOverAddress(name_)))
        receiver_.reset();
    return role_ = Role::First;
}

void InstanceGuard::setHandler(HandOverReceiver::Handler handler) {
    if (receiver_)
        receiver_->setHandler(std::move(handler));
}

HandOverOutcome InstanceGuard::handOver(const std::string& text, int patienceMs) const {
    const QString address = HandOverAddress(name_);
    QElapsedTimer clock;
    clock.start();
    // The first instance may have taken the lock a moment ago and not listen yet.
    for (;;) {
        const int left = std::max(1, patienceMs - static_cast<int>(clock.elapsed()));
        const HandOverOutcome outcome = TrySendHandOver(address, text, left);
        // An unconfirmed text may have arrived: sending it again could open it twice.
        if (outcome != HandOverOutcome::NotReached || clock.elapsed() + kRetryPauseMs >= patienceMs)
            return outcome;
        QThread::msleep(kRetryPauseMs);
    }
}

} // namespace platform
