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

HandOverOutcome HandOverWhileServing(const InstanceGuard& guard, const std::string& text) {
    HandOverOutcome outcome = HandOverOutcome::NotReached;
    testsupport::RunWhileServingEvents([&] { outcome = guard.handOver(text, 2000); });
    return outcome;
}

} // namespace

// The first instance's thread is busy loading its data: the later starts are
// answered all the same, and their texts wait, in order, until a handler takes
// them; one that comes once nobody takes them any more is not lost either.
TEST(InstanceGuard, LaterStartsAreAnsweredAtOnceAndTheirTextsWaitForTheHandler) {
    const ScopedRuntimeFolder runtime;
    ASSERT_EQ(PrivateRuntimeFolder(), runtime.path());
    InstanceGuard first(QStringLiteral("t"));
    ASSERT_EQ(first.claim(), InstanceGuard::Role::First);
    InstanceGuard second(QStringLiteral("t"));
    ASSERT_EQ(second.claim(), InstanceGuard::Role::Second);

    // Handed over on the first one's thread, which serves no events meanwhile.
    EXPECT_EQ(second.handOver("/home/u/Mixed Case.QuZ", 2000), HandOverOutcome::Delivered);
    EXPECT_EQ(second.handOver("", 2000), HandOverOutcome::Delivered);
    testsupport::ServeEventsUntil([] { return false; },
                                  std::chrono::milliseconds(200)); // no handler: they keep waiting
    std::vector<std::string> received;
    first.setHandler([&](const std::string& text) { received.push_back(text); });
    EXPECT_EQ(received, (std::vector<std::string>{"/home/u/Mixed Case.QuZ", ""}));

    EXPECT_EQ(second.handOver("later", 2000), HandOverOutcome::Delivered);
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received.back(), "later");

    first.setHandler(nullptr); // as at the end of the run
    EXPECT_EQ(HandOverWhileServing(second, "last"), HandOverOutcome::Delivered);
    EXPECT_EQ(received.size(), 3u);
    first.setHandler([&](const std::string& text) { received.push_back(text); });
    EXPECT_EQ(received.back(), "last");
}

TEST(InstanceGuard, LockGoesWithItsHolder) {
    const ScopedRuntimeFolder runtime;
    {
        InstanceGuard first(QStringLiteral("t"));
        ASSERT_EQ(first.claim(), InstanceGuard::Role::First);
        InstanceGuard second(QStringLiteral("t"));
        ASSERT_EQ(second.claim(), InstanceGuard::Role::Second);
        EXPECT_EQ(second.handOver("never handled", 2000), HandOverOutcome::Delivered);
    }
    // The lock file and the socket file are left behind; neither keeps a new start out.
    InstanceGuard next(QStringLiteral("t"));
    EXPECT_EQ(next.claim(), InstanceGuard::Role::First);
    InstanceGuard second(QStringLiteral("t"));
    ASSERT_EQ(second.claim(), InstanceGuard::Role::Second);
    std::vector<std::string> received;
    next.setHandler([&](const std::string& text) { received.push_back(text); });
    EXPECT_EQ(HandOverWhileServing(second, "x"), HandOverOutcome::Delivered);
    EXPECT_EQ(received, std::vector<std::string>{"x"});
}

TEST(InstanceGuard, HandOverGivesUpWhenNobodyListens) {
    const ScopedRuntimeFolder runtime;
    InstanceGuard lone(QStringLiteral("t"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(lone.handOver("x", 300), HandOverOutcome::NotReached);
    EXPECT_GE(clock.elapsed(), 250);  // it kept trying ...
    EXPECT_LT(clock.elapsed(), 2000); // ... but not much longer than asked
}
