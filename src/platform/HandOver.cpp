#include "platform/HandOver.h"

#include "platform/AppPaths.h"
#include "platform/BinaryIO.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

using Message = std::array<std::uint8_t, kHandOverSize>;
constexpr char kHandled = 1;
constexpr std::size_t kTextCapacity = kHandOverSize - 1;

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
    Message message{};
    PutShortStr(message.data(), kTextCapacity, text);
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(timeoutMs))
        return HandOverOutcome::NotReached;
    socket.write(reinterpret_cast<const char*>(message.data()), kHandOverSize);
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOverOutcome::Unconfirmed;
    char answer = 0;
    const bool confirmed =
        socket.waitForReadyRead(timeoutMs) && socket.getChar(&answer) && answer == kHandled;
    return confirmed ? HandOverOutcome::Delivered : HandOverOutcome::Unconfirmed;
}

HandOverReceiver::HandOverReceiver(Handler handler) : handler_(std::move(handler)) {}

HandOverReceiver::~HandOverReceiver() = default;

bool HandOverReceiver::listen(const QString& address) {
    server_.reset();
    // Listening replaces any socket file at the address, so a live receiver is
    // looked for first; a file nobody answers on was left by one that ended.
    if (ReceiverIsAlive(address))
        return false;
    QLocalServer::removeServer(address);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    if (server_->listen(address))
        return true;
    server_.reset();
    return false;
}

void HandOverReceiver::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never sends a whole message is dropped.
        QTimer::singleShot(kHandOverTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() < static_cast<qint64>(kHandOverSize))
                return;
            Message message{};
            socket->read(reinterpret_cast<char*>(message.data()), kHandOverSize);
            const std::string text = GetShortStr(message.data(), kTextCapacity);
            QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr); // one message only
            // The answer goes out before the handler runs: a handler that opens a
            // dialog runs an event loop of its own, in which the timeout above may
            // delete the socket, and the sender would wait for it in vain.
            socket->putChar(kHandled);
            socket->disconnectFromServer();
            handler_(text);
        });
    }
}

} // namespace platform
