#pragma once

#include "platform/HandOver.h"

#include <QString>

#include <memory>
#include <string>

// Only one instance of a program runs for a user: the first start takes a lock
// file in the user's private runtime folder (PrivateRuntimeFolder) and listens
// for hand-overs there; a later start finds the lock taken and hands its text
// (a file to open) to the first one instead of running. The folder belongs to
// the user and nobody else may enter it, so the lock and the socket are the
// user's alone.
namespace platform {

class InstanceGuard {
public:
    enum class Role {
        First,     // the lock is ours and the hand-over receiver listens
        Second,    // another instance holds the lock
        Unguarded, // no private runtime folder or the lock cannot be made: run alone
    };

    // `name` names the lock file and the receiver ("quztool-<name>").
    explicit InstanceGuard(QString name);
    // Stops listening and releases the lock.
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock; the first instance starts listening at once, on a thread
    // of the receiver's own, so a second start during the rest of its start-up
    // is answered at once (what arrives before a handler is set waits for it).
    Role claim();
    Role role() const { return role_; }

    // Receives the texts handed over, those that arrived earlier first.
    void setHandler(HandOverReceiver::Handler handler);

    // The second instance: hands `text` to the first, trying to reach it until
    // `patienceMs` have passed. Delivered once the first one has taken it in.
    HandOverOutcome handOver(const std::string& text, int patienceMs) const;

private:
    QString name_;
    Role role_ = Role::Unguarded;
    int lockFd_ = -1;
    std::unique_ptr<HandOverReceiver> receiver_;
};

} // namespace platform
