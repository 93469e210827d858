/*
 * Tests the hand-over of a string to a HandOverReceiver listening at an address made by
 * HandOverAddress, sent with SendHandOver. Each test makes a fresh UUID-based address, so tests
 * neither collide nor meet sockets left behind. Sends run inside
 * testsupport::RunWhileServingEvents, so that the receiver, which lives on this same thread, gets
 * its events served while the blocking send waits. The tests cover delivery and cutting of
 * strings, refusal of a second receiver, takeover of a stale socket, the sender's reply coming
 * before a slow handler ends, and partial messages.
 */
#include "platform/HandOver.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

using namespace platform;

namespace {

QString UniqueAddress() {
    return HandOverAddress(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Without events being served while the send blocks, the receiver on this thread could not take
// the connection.
bool SendWhileServing(const QString& address, const std::string& text) {
    bool delivered = false;
    testsupport::RunWhileServingEvents([&] { delivered = SendHandOver(address, text); });
    return delivered;
}

} // namespace

TEST(HandOver, DeliversShortStringsWhole) {
    const QString address = UniqueAddress();
    std::vector<std::string> received;
    HandOverReceiver receiver([&](const std::string& text) { received.push_back(text); });
    ASSERT_TRUE(receiver.listen(address));

    // Each string arrives byte for byte, the empty one included, while the 300-byte one arrives
    // cut to its first 255 bytes.
    const std::string chinese = "/home/u/\xD6\xD0.QUZ";
    const std::string tooLong(300, 'a');
    EXPECT_TRUE(SendWhileServing(address, chinese));
    EXPECT_TRUE(SendWhileServing(address, ""));
    EXPECT_TRUE(SendWhileServing(address, tooLong));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], chinese);
    EXPECT_EQ(received[1], "");
    EXPECT_EQ(received[2], std::string(255, 'a'));
}

TEST(HandOver, NothingArrivesWithoutAReceiver) {
    // With nothing listening at the address, the send reports failure.
    EXPECT_FALSE(SendHandOver(UniqueAddress(), "x", 200));
}

TEST(HandOver, SecondReceiverIsRefusedAndAStaleSocketReplaced) {
    const QString address = UniqueAddress();
    HandOverReceiver first([](const std::string&) {});
    ASSERT_TRUE(first.listen(address));
    HandOverReceiver second([](const std::string&) {});
    EXPECT_FALSE(second.listen(address));

    // A socket file whose owner is gone, as after a crash: bound, never unlinked.
    const QString stale = UniqueAddress();
    {
        // The socket is bound, which leaves a socket file, and then closed without unlink, so
        // nothing listens there.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(stale);
        // Strictly less, so the zeroed sun_path keeps a terminating null after the copied path.
        ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof name.sun_path);
        std::memcpy(name.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(stale));
    std::string got = "none";
    HandOverReceiver third([&](const std::string& text) { got = text; });
    // Listening at a stale socket succeeds: the leftover file is taken over, and the send below
    // shows it works.
    ASSERT_TRUE(third.listen(stale));
    EXPECT_TRUE(SendWhileServing(stale, "again"));
    EXPECT_EQ(got, "again");
}

// A handler that opens a dialog runs an event loop of its own for as long as
// the user takes; the sender must hear back before that ends.
TEST(HandOver, SenderHearsBackWhileTheHandlerIsStillBusy) {
    const QString address = UniqueAddress();
    std::atomic<bool> senderDone = false;
    bool senderDoneWithinHandler = false;
    HandOverReceiver receiver([&](const std::string&) {
        // Serving events for up to 3000 ms stands in for a dialog's event loop; the handler stops
        // early once the sender has returned.
        const QDeadlineTimer deadline(3000);
        while (!senderDone && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        senderDoneWithinHandler = senderDone;
    });
    ASSERT_TRUE(receiver.listen(address));
    bool delivered = false;
    testsupport::RunWhileServingEvents([&] {
        delivered = SendHandOver(address, "file.QUZ", 1000);
        senderDone = true;
    });
    EXPECT_TRUE(delivered);
    // True only if SendHandOver had returned while the handler was still running.
    EXPECT_TRUE(senderDoneWithinHandler);
}

TEST(HandOver, HalfAMessageIsNotHandled) {
    const QString address = UniqueAddress();
    int calls = 0;
    HandOverReceiver receiver([&](const std::string&) { ++calls; });
    ASSERT_TRUE(receiver.listen(address));
    testsupport::RunWhileServingEvents([&] {
        QLocalSocket socket;
        socket.connectToServer(address);
        if (socket.waitForConnected(1000)) {
            // 100 bytes that do not make a whole message, and then the connection closes.
            socket.write(QByteArray(100, '\x05'));
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
    });
    EXPECT_EQ(calls, 0);
}
