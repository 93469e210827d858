/*
 * Carries one fixed-size text message from a sender to a receiver over a local socket, and answers
 * with one byte once the text is taken in. The sender packs the text, connects, writes and waits
 * for that byte. The receiver's Listener runs a QLocalServer on its own thread, checks the peer's
 * user, and reads at most one message per connection. It passes the text to keep(), which queues
 * it under the mutex and posts deliver() to `deliveries_`. The handler therefore runs on the
 * thread that made the receiver. listen() must succeed before anything can arrive.
 */
#include "platform/HandOver.h"

#include "platform/AppPaths.h"
#include "platform/BinaryIO.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <future>
#include <utility>

namespace platform {
namespace {

using Message = std::array<std::uint8_t, kHandOverSize>;
// The answer byte, written back only after the text has been queued.
constexpr char kHandled = 1;
// The first byte of a message holds the length, which leaves 255 bytes for text.
constexpr std::size_t kTextCapacity = kHandOverSize - 1;

// A connection made within a second means a live server listens there; a socket file left by a
// receiver that ended accepts no connection.
bool ReceiverIsAlive(const QString& address) {
    QLocalSocket probe;
    probe.connectToServer(address);
    return probe.waitForConnected(1000);
}

} // namespace

bool PeerIsSameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    // The size check makes sure the kernel filled the whole ucred before its uid is compared.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

QString HandOverAddress(const QString& name) {
    return RuntimeFolder() + QStringLiteral("/quztool-") + name;
}

bool SendHandOver(const QString& address, std::string_view text, int timeoutMs) {
    return TrySendHandOver(address, text, timeoutMs) == HandOverOutcome::Delivered;
}

HandOverOutcome TrySendHandOver(const QString& address, std::string_view text, int timeoutMs) {
    // Zero-initialised, so the bytes after the text are zero padding.
    Message message{};
    PutShortStr(message.data(), kTextCapacity, text);
    QLocalSocket socket;
    socket.connectToServer(address);
    // Each of the three waits gets the whole `timeoutMs`, so one exchange can take about three
    // times that.
    if (!socket.waitForConnected(timeoutMs))
        return HandOverOutcome::NotReached;
    socket.write(reinterpret_cast<const char*>(message.data()), kHandOverSize);
    // Once writing has begun, the receiver may already hold the text, so a missing answer is
    // Unconfirmed, not NotReached.
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOverOutcome::Unconfirmed;
    char answer = 0;
    const bool confirmed =
        socket.waitForReadyRead(timeoutMs) && socket.getChar(&answer) && answer == kHandled;
    return confirmed ? HandOverOutcome::Delivered : HandOverOutcome::Unconfirmed;
}

// The thread that listens: the server and its connections live and end on it.
class HandOverReceiver::Listener final : public QThread {
public:
    Listener(QString address, HandOverReceiver& receiver)
        : address_(std::move(address)), receiver_(receiver) {}
    // Ends the event loop and joins the thread, so the server and its sockets are destroyed on it
    // before the Listener goes.
    ~Listener() override {
        quit();
        wait();
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Starts the thread; true once it listens.
    bool begin() {
        // The future is taken before start(), and get() blocks until run() reports whether
        // listen() succeeded.
        std::future<bool> listening = listening_.get_future();
        start();
        return listening.get();
    }

private:
    void run() override {
        QLocalServer server;
        // Limits access to the socket file to the current user.
        server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] { accept(server); });
        const bool listening = server.listen(address_);
        // Reported before exec(), so begin() returns; when listening failed, the thread ends
        // without an event loop.
        listening_.set_value(listening);
        if (listening)
            exec();
    }

    void accept(QLocalServer& server) {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIsSameUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // No more than one message is read from a peer, and one that never
            // sends a whole message is dropped.
            socket->setReadBufferSize(static_cast<qint64>(kHandOverSize));
            // The timer belongs to the socket, so a socket that is deleted sooner takes the timer
            // along with it.
            QTimer::singleShot(kHandOverTimeoutMs, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(*socket); });
        }
    }

    void read(QLocalSocket& socket) {
        // readyRead may come with part of a message; the read buffer holds at most one whole
        // message.
        if (socket.bytesAvailable() < static_cast<qint64>(kHandOverSize))
            return;
        Message message{};
        socket.read(reinterpret_cast<char*>(message.data()), kHandOverSize);
        // Disconnected before keep(), so bytes that come later never start a second read.
        QObject::disconnect(&socket, &QLocalSocket::readyRead, nullptr, nullptr); // one message only
        receiver_.keep(GetShortStr(message.data(), kTextCapacity));
        socket.putChar(kHandled);
        socket.disconnectFromServer();
    }

    QString address_;
    HandOverReceiver& receiver_;
    std::promise<bool> listening_;
};

// `deliveries_` lives on the constructing thread, so the deliveries queued to it run in that
// thread's event loop.
HandOverReceiver::HandOverReceiver(Handler handler)
    : handler_(std::move(handler)), deliveries_(std::make_unique<QObject>()) {}

HandOverReceiver::~HandOverReceiver() {
    listener_.reset();   // nothing arrives any more
    deliveries_.reset(); // with the deliveries still queued to it
}

bool HandOverReceiver::listen(const QString& address) {
    // An earlier listener of this receiver is stopped first, so the probe below cannot find this
    // receiver's own server.
    listener_.reset();
    // Listening replaces any socket file at the address, so a live receiver is
    // looked for first; a file nobody answers on was left by one that ended.
    if (ReceiverIsAlive(address))
        return false;
    // Removes the stale socket file; without this, listen() would fail because the address is
    // taken.
    QLocalServer::removeServer(address);
    listener_ = std::make_unique<Listener>(address, *this);
    if (listener_->begin())
        return true;
    listener_.reset();
    return false;
}

void HandOverReceiver::setHandler(Handler handler) {
    handler_ = std::move(handler);
    // Texts that waited for a handler go out now, without waiting for a queued call.
    deliver();
}

void HandOverReceiver::keep(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(text));
    }
    // keep() runs on the listener thread; the call is queued to run deliver() on the receiver's
    // thread.
    QMetaObject::invokeMethod(
        deliveries_.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

void HandOverReceiver::deliver() {
    // One call may drain texts whose own queued calls then find the queue empty. Emptying the
    // handler stops the loop and leaves the rest waiting.
    while (handler_) {
        std::string text;
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.empty())
                return;
            text = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // A copy, because a handler that calls setHandler would otherwise destroy the function it
        // is running in.
        const Handler handler = handler_; // it may set another one
        handler(text);
    }
}

} // namespace platform
