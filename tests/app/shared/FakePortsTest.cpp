// The fakes that window tests rely on answer as scripted and keep what they
// were asked, and the device fake behaves as the device object does towards
// its handlers.
#include "app/support/FakePorts.h"

#include <gtest/gtest.h>

namespace {

using namespace apptest;

// A request type the fake is scripted to answer: the caller sets preselected, and the answer
// writes chosen, which stays -1 until a run answers it.
struct PickModel : app::DialogRequest {
    int preselected = 0;
    int chosen = -1;
};
// A request type with no scripted answer, so the fake cancels it.
struct About : app::DialogRequest {};

TEST(FakePorts, DialogsAnswerPerRequestTypeAndCancelTheRest) {
    FakeDialogs dialogs;
    // The answer uses the comma operator: it stores preselected + 1 in chosen and returns true.
    // With 0x0A0A preselected, chosen becomes 0x0A0B.
    dialogs.answer<PickModel>([](PickModel& r) { return r.chosen = r.preselected + 1, true; });
    PickModel pick;
    pick.preselected = 0x0A0A;
    About about;
    EXPECT_TRUE(dialogs.run(pick));
    EXPECT_EQ(pick.chosen, 0x0A0B);
    // About was never scripted, so run gives false. It is still counted, as the count of 1 below
    // shows.
    EXPECT_FALSE(dialogs.run(about));
    EXPECT_EQ(dialogs.count<PickModel>(), 1);
    EXPECT_EQ(dialogs.count<About>(), 1);
}

TEST(FakePorts, DeviceHandsBackThePreviousHandlerAndRecreateDropsThem) {
    FakeDevice device;
    std::vector<bool> first, second;
    // The first handler replaces nothing, so the returned previous handler is empty and tests
    // false.
    EXPECT_FALSE(device.setChangeHandler([&](bool c) { first.push_back(c); }));
    // previous holds the first handler. plug(true) reaches only the second handler; once the first
    // is put back, plug(false) reaches only the first. That is why each vector holds a single
    // value.
    auto previous = device.setChangeHandler([&](bool c) { second.push_back(c); });
    device.plug(true);
    device.setChangeHandler(std::move(previous));
    device.plug(false);
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});

    int learned = 0;
    device.setLearnedHandler([&](const DurationList& d, int hz) { learned += int(d.size()) + hz; });
    device.learn({9000, -4500}, 38000);
    // The learned handler gets the durations and the frequency: 2 durations + 38000 Hz = 38002.
    EXPECT_EQ(learned, 38002);
    device.setLearnMode(true);
    // recreate drops both handlers and learn mode, and records its argument in recreated.
    device.recreate(1);
    EXPECT_FALSE(device.hasChangeHandler());
    EXPECT_FALSE(device.hasLearnedHandler());
    EXPECT_FALSE(device.learnMode());
    EXPECT_EQ(device.recreated, std::vector<int>{1});

    // Reads answer the scripted packets while a device is open, then nothing.
    device.packets = {{1, 2}, {3}};
    // With the device closed, the queued packets are not handed out, but the read is still
    // counted: 1 closed read + 3 open reads = 4.
    EXPECT_TRUE(device.readPacket().empty());
    device.open = true;
    EXPECT_EQ(device.readPacket(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(device.readPacket(), (std::vector<std::uint8_t>{3}));
    EXPECT_TRUE(device.readPacket().empty());
    EXPECT_EQ(device.reads, 4);
}

TEST(FakePorts, BuildersAndBridgeAnswerAsScripted) {
    FakeImageBuilders builders;
    builders.imageSize = 4098;
    CodeSet codes;
    EXPECT_EQ(builders.buildFamily1Image(codes), app::Family1Build::Built);
    EXPECT_EQ(codes.ImageData.size(), 4098u);
    EXPECT_EQ(codes.ImageLength, 4098);
    std::vector<std::uint8_t> packet;
    EXPECT_FALSE(builders.buildKeyPacket({}, packet)); // no format
    app::KeyPacketRequest key;
    key.FormatIndex = 3;
    builders.packetSize = 561;
    EXPECT_TRUE(builders.buildKeyPacket(key, packet));
    EXPECT_EQ(packet.size(), 561u);
    builders.succeed = false;
    EXPECT_FALSE(builders.buildFamily0Image(codes));
    EXPECT_EQ(codes.ImageData.size(), 4098u) << "a failed build leaves the image";

    struct Host : app::PrintValueSource {
        QString text(const QString& name) override { return asked += u'T' + name, name.toLower(); }
        QByteArray picture(const QString& name) override { return asked += u'P' + name, QByteArray("BM"); }
        QString asked;
    } host;
    FakePrintBridge bridge;
    bridge.requests = {QStringLiteral("Deskey1"), QStringLiteral("QUZM")};
    bridge.pictures = {QStringLiteral("Deskey1")};
    bridge.print(QStringLiteral("quzPrintModel4.frf"), host);
    EXPECT_EQ(host.asked, QStringLiteral("PDeskey1TDeskey1TQUZM"));
    ASSERT_EQ(bridge.answers.size(), 2u);
    EXPECT_EQ(bridge.answers[0].picture, QByteArray("BM"));
    EXPECT_EQ(bridge.answers[1].text, QStringLiteral("quzm"));
    EXPECT_TRUE(bridge.answers[1].picture.isEmpty());
}

} // namespace
