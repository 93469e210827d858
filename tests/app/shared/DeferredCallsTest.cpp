// The calls a window posts to itself: run from the event loop in the order of
// posting, never while one of the window's handlers is on the stack.
#include "app/shared/DeferredCalls.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

using app::DeferredCalls;

TEST(DeferredCallsTest, CallsRunAfterTheCallerInTheOrderOfPosting) {
    DeferredCalls calls;
    std::string ran;
    calls.post([&] { ran += 'a'; });
    calls.post([&] { ran += 'b'; });
    EXPECT_EQ(ran, "");
    EXPECT_EQ(calls.pending(), 2);
    QCoreApplication::processEvents(); // one pass runs all that waited
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(calls.pending(), 0);
}

TEST(DeferredCallsTest, ACallWaitsWhileAHandlerLetsEventsThroughAndRunsAfterItReturned) {
    DeferredCalls calls;
    std::string ran;
    calls.post([&] { ran += 'a'; });
    {
        const DeferredCalls::Handling handler(calls);
        calls.post([&] { ran += 'b'; });
        // What a wait box does while the handler works.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, "");
        EXPECT_TRUE(calls.handling());
    }
    EXPECT_EQ(ran, "") << "not on the handler's way out";
    EXPECT_FALSE(calls.handling());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "ab");
}

TEST(DeferredCallsTest, ACallIsAHandlerItselfWhatItLetsThroughWaitsForIt) {
    DeferredCalls calls;
    std::string ran;
    calls.post([&] {
        ran += '(';
        calls.post([&] { ran += 'x'; });
        // A modal dialog of the call runs the event loop.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ran += ')';
    });
    calls.post([&] { ran += 'y'; });
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ran, "()yx");
}

} // namespace
