#include "platform/InstanceGuard.h"

#include "platform/AppPaths.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// XDG_RUNTIME_DIR pointed at a private folder of the test for its lifetime.
class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder() : variable_("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    testsupport::ScopedEnvironment variable_;
};

bool HandOverWhileServing(const InstanceGuard& guard, const std::string& text) {
    bool delivered = false;
    testsupport::RunWhileServingEvents([&] { delivered = guard.handOver(text, 2000); });
    return delivered;
}

} // namespace

TEST(InstanceGuard, LaterStartsHandTheirTextsToTheFirst) {
    const ScopedRuntimeFolder runtime;
    ASSERT_EQ(PrivateRuntimeFolder(), runtime.path());
    InstanceGuard first(QStringLiteral("t"));
    ASSERT_EQ(first.claim(), InstanceGuard::Role::First);
    InstanceGuard second(QStringLiteral("t"));
    ASSERT_EQ(second.claim(), InstanceGuard::Role::Second);

    // What arrives before the first one has a handler waits for it.
    EXPECT_TRUE(HandOverWhileServing(second, "/home/u/Mixed Case.QuZ"));
    std::vector<std::string> received;
    first.setHandler([&](const std::string& text) { received.push_back(text); });
    EXPECT_TRUE(HandOverWhileServing(second, ""));
    EXPECT_EQ(received, (std::vector<std::string>{"/home/u/Mixed Case.QuZ", ""}));
}

TEST(InstanceGuard, LockGoesWithItsHolder) {
    const ScopedRuntimeFolder runtime;
    {
        InstanceGuard first(QStringLiteral("t"));
        ASSERT_EQ(first.claim(), InstanceGuard::Role::First);
    }
    // The lock file and the socket file are left behind; neither keeps a new start out.
    InstanceGuard next(QStringLiteral("t"));
    EXPECT_EQ(next.claim(), InstanceGuard::Role::First);
    InstanceGuard second(QStringLiteral("t"));
    ASSERT_EQ(second.claim(), InstanceGuard::Role::Second);
    std::vector<std::string> received;
    next.setHandler([&](const std::string& text) { received.push_back(text); });
    EXPECT_TRUE(HandOverWhileServing(second, "x"));
    EXPECT_EQ(received.size(), 1u);
}

TEST(InstanceGuard, HandOverGivesUpWhenNobodyListens) {
    const ScopedRuntimeFolder runtime;
    InstanceGuard lone(QStringLiteral("t"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lone.handOver("x", 300));
    EXPECT_GE(clock.elapsed(), 250);  // it kept trying ...
    EXPECT_LT(clock.elapsed(), 2000); // ... but not much longer than asked
}
