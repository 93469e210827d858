/*
 * Checks that app::SharedDevice reaches whichever device object the shared device manager holds at
 * each call, so handlers, learn mode and sends follow the object through a recreate. An emulated
 * HID bus with one learner device stands behind it. The manager is released before the test and
 * again when it ends, so no object from another test leaks in.
 */
#include "app/shared/SharedDevice.h"

#include "device/DeviceManager.h"
#include "platform/EmulatedHidBus.h"
#include "platform/EmulatedLearner.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

using platform::EmulatedLearner;

TEST(SharedDevice, ReachesTheObjectInPlaceAcrossRecreation) {
    platform::ScopedHidBus bus;
    auto learner = std::make_shared<EmulatedLearner>();
    platform::EmulatedHidDevice& emulated = bus->addDevice("USB Kal3", 0x04D9, 0xE002, learner);
    // Drops any manager left over so that the first lookup builds one over this bus.
    ReleaseSharedDeviceManager();
    // Gone by the end of the test even when an assertion leaves it early.
    const struct Release {
        ~Release() { ReleaseSharedDeviceManager(); }
    } release;
    app::SharedDevice device;
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.matchedIndex(), -1);
    EXPECT_FALSE(device.isLearnerDevice());

    std::vector<bool> changes;
    EXPECT_FALSE(device.setChangeHandler([&](bool connected) { changes.push_back(connected); }));
    // After filter 1, the change handler reports a connection, index 3 is matched and no packet is
    // waiting yet.
    device.setProductFilter(1);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(device.matchedIndex(), 3);
    EXPECT_TRUE(device.isLearnerDevice());
    EXPECT_TRUE(device.readPacket().empty());

    std::vector<DurationList> learned;
    EXPECT_FALSE(device.setLearnedHandler([&](const DurationList& d, int) { learned.push_back(d); }));
    device.setLearnMode(true);
    EXPECT_TRUE(device.learnMode());
    // Each learned duration comes back ten times its microsecond value, so 500 becomes 5000 and
    // -1000 becomes -10000.
    const auto frame = platform::LearnedFrameFromMicroseconds(
        std::vector<std::int32_t>{500, -1000, 500, -1000, 500, -1000, 500}, 19);
    ASSERT_TRUE(frame);
    EmulatedLearner::SendFrame(emulated, platform::EncodeLearnedFrame(*frame));
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return learned.size() == 1; }));
    EXPECT_EQ(learned[0], (DurationList{5000, -10000, 5000, -10000, 5000, -10000, 5000}));
    // Putting in an empty handler hands back the one set earlier; calling it proves it is that
    // handler, and it is then put back.
    const auto previous = device.setChangeHandler({});
    ASSERT_TRUE(previous);
    changes.clear();
    previous(false);
    EXPECT_EQ(changes, std::vector<bool>{false}) << "the handler put in before comes back";
    device.setChangeHandler(previous);

    // The recreated object starts with learn mode off and no handlers, yet the same emulated
    // learner still receives the exit report.
    device.recreate(1);
    EXPECT_TRUE(device.isOpen());
    EXPECT_FALSE(device.learnMode());
    EXPECT_FALSE(device.setChangeHandler({})) << "the new object has no handlers";
    EXPECT_FALSE(device.setLearnedHandler({}));
    EXPECT_TRUE(device.sendExit());
    EXPECT_EQ(learner->exitReports(), 1);
    ReleaseSharedDeviceManager();
}

} // namespace
