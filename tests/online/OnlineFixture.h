#pragma once

#include "ShareOperations.h"
#include "TestService.h"
#include "online/NetworkClient.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace onlinetest {

using namespace std::chrono_literals;

// A test with the local test service listening on a free port and a network
// client pointed at it; `settings` may be changed before each request.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        settings.service = service.url();
    }

    testservice::TestService service;
    online::ConnectionSettings settings;
    online::NetworkClient client{[this] { return settings; }};
};

// What a call ended with, and how often it ended.
struct CallEnd {
    int finished = 0;
    online::NetworkReply reply;
};

// Watches a call from before it ends.
inline std::shared_ptr<CallEnd> Watch(online::NetworkCall* call) {
    auto end = std::make_shared<CallEnd>();
    QObject::connect(call, &online::NetworkCall::finished, [end](const online::NetworkReply& reply) {
        ++end->finished;
        end->reply = reply;
    });
    return end;
}

// The reply of a call, once it has ended (the test fails after `limit`).
inline online::NetworkReply Await(online::NetworkCall* call, std::chrono::milliseconds limit = 10s) {
    const auto end = Watch(call);
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return end->finished > 0; }, limit))
        << "the call never ended";
    return end->reply;
}

// Handles events for a while, for tests that show something does not happen,
// and then the deletions asked for meanwhile.
inline void ServeEventsFor(std::chrono::milliseconds time) {
    testsupport::ServeEventsUntil([] { return false; }, time);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixtures of the share service in the sources.
testservice::ShareFixtures DefaultFixtures();

} // namespace onlinetest
