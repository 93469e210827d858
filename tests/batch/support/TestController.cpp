/*
 * Listens on a local socket for the window's requests. The constructor opens the server. accept()
 * wires up each new connection, so that every complete request read from it is decoded,
 * timestamped with the controller's clock and appended to requests. Once answerWith() has stored
 * an image, each request is also answered by connecting to the request's own endpoint through
 * Send().
 */
#include "batch/support/TestController.h"

#include "platform/HandOver.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

namespace batchtest {

TestController::TestController(QString address) : address_(std::move(address)) {
    // The process id and a per-process counter make each default address distinct, e.g. the second
    // controller in process 4321 uses test-controller-4321-2.
    static int made = 0;
    if (address_.isEmpty())
        address_ = platform::HandOverAddress(
            QStringLiteral("test-controller-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made));
    // Removes a leftover server of that name so listen() can take the address.
    QLocalServer::removeServer(address_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &TestController::accept);
    server_->listen(address_);
    clock_.start();
}

TestController::~TestController() = default;

void TestController::answerWith(bool family1, QByteArray image) {
    answering_ = true;
    family1_ = family1;
    image_ = std::move(image);
}

bool TestController::Send(const QString& endpoint, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(bytes);
    const bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}

void TestController::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            batch::HandOverRequest request;
            // peek leaves the bytes unread, so a request split across several reads is decoded
            // only once all of it has arrived; then readAll() drops it.
            if (!batch::DecodeRequest(socket->peek(socket->bytesAvailable()), request))
                return;
            socket->readAll();
            requests.append({clock_.elapsed(), request});
            if (answering_)
                Send(request.endpoint, batch::EncodeImageAnswer(request.token, family1_ ? 1 : 0, image_));
        });
    }
}

} // namespace batchtest
