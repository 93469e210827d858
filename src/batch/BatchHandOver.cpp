/*
 * Brings an image into this process from a batch controller over local sockets. request() connects
 * to the controller's per-user address and, after checking that the peer is the same user, sends
 * this process's listening endpoint with a fresh random token. Answers arrive as connections to
 * that endpoint; readAnswer takes one answer per connection and calls the image handler only for a
 * token issued and not yet used. listen() must succeed first, or request() does nothing.
 */
#include "batch/BatchHandOver.h"

#include "platform/AppPaths.h"
#include "platform/HandOver.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>

namespace batch {
namespace {

// How long a request socket or an answering connection may stay open before it is aborted.
constexpr int kAnswerTimeoutMs = 5000;
constexpr std::size_t kKeptTokens = 16;
// Answer header: a 4-byte tag, the token, then 32-bit family and image length.
constexpr qsizetype kAnswerHead = 4 + static_cast<qsizetype>(kHandOverTokenSize) + 4 + 4;

// Reads a little-endian value; the bytes 10 00 00 00 at `at` give 16. The caller ensures that four
// bytes are present.
std::uint32_t U32At(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

void AppendU32(QByteArray& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

QString ControllerAddress() {
    return platform::HandOverAddress(QStringLiteral("batch-controller-") + platform::UserName());
}

QByteArray EncodeRequest(const HandOverRequest& request) {
    // Cut to 255 UTF-8 bytes so the length fits in the single length byte.
    const QByteArray name = request.endpoint.toUtf8().left(255);
    return kRequestTag + request.token + static_cast<char>(name.size()) + name;
}

bool DecodeRequest(const QByteArray& bytes, HandOverRequest& request) {
    // Tag, token and length byte; a name of n bytes needs exactly head + n bytes, so both extra
    // and missing bytes reject the request.
    const qsizetype head = 4 + static_cast<qsizetype>(kHandOverTokenSize) + 1;
    if (bytes.size() < head || !bytes.startsWith(kRequestTag))
        return false;
    const auto length = static_cast<std::uint8_t>(bytes[head - 1]);
    if (bytes.size() != head + length)
        return false;
    request.token = bytes.mid(4, kHandOverTokenSize);
    request.endpoint = QString::fromUtf8(bytes.mid(head, length));
    return true;
}

QByteArray EncodeImageAnswer(const QByteArray& token, std::uint32_t family, const QByteArray& image) {
    QByteArray bytes = kImageTag + token;
    AppendU32(bytes, family);
    AppendU32(bytes, static_cast<std::uint32_t>(image.size()));
    return bytes + image;
}

BatchHandOver::BatchHandOver(ImageHandler onImage, QString controller, QObject* parent)
    : QObject(parent), onImage_(std::move(onImage)), controller_(std::move(controller)) {}

BatchHandOver::~BatchHandOver() = default;

bool BatchHandOver::listen() {
    // The per-process counter, the process id and a random 32-bit value as 8 hex digits together
    // keep endpoints of several instances apart.
    static int made = 0;
    endpoint_ =
        platform::HandOverAddress(QStringLiteral("multiloader-%1-%2-%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(++made)
                                      .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &BatchHandOver::accept);
    if (server_->listen(endpoint_))
        return true;
    // Without a server, request() returns at once.
    server_.reset();
    return false;
}

void BatchHandOver::request() {
    if (!server_)
        return;
    QByteArray token(kHandOverTokenSize, '\0');
    QRandomGenerator::system()->generate(token.begin(), token.end());
    auto* socket = new QLocalSocket(this);
    const QByteArray message = EncodeRequest({token, endpoint_});
    connect(socket, &QLocalSocket::connected, socket, [this, socket, message, token] {
        // Only a controller of this user is told the endpoint and the token.
        if (!platform::PeerIsSameUser(*socket)) {
            socket->abort();
            return;
        }
        tokens_.push_back(token);
        // At most 16 tokens are outstanding; a 17th drops the oldest, whose late answer is then
        // ignored.
        if (tokens_.size() > kKeptTokens)
            tokens_.pop_front();
        socket->write(message);
        socket->disconnectFromServer();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    // With the socket as context, the timer is discarded if the socket is deleted first.
    QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
    socket->connectToServer(controller_);
}

void BatchHandOver::accept() {
    // Drains every pending connection in one call.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!platform::PeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never sends a whole answer is dropped.
        QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readAnswer(socket); });
    }
}

void BatchHandOver::readAnswer(QLocalSocket* socket) {
    const auto drop = [socket] {
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    // peek leaves the bytes buffered, so a partial answer is examined again on the next readyRead.
    if (socket->bytesAvailable() < kAnswerHead)
        return;
    const QByteArray head = socket->peek(kAnswerHead);
    const std::uint32_t length = U32At(head, kAnswerHead - 4);
    // The tag and length limit are checked before waiting for the body, so an oversized length is
    // dropped instead of waited for.
    if (!head.startsWith(kImageTag) || length > kMaxHandOverImage) {
        drop();
        return;
    }
    if (socket->bytesAvailable() < kAnswerHead + static_cast<qint64>(length))
        return;
    socket->skip(kAnswerHead);
    const QByteArray image = socket->read(length);
    const QByteArray token = head.mid(4, kHandOverTokenSize);
    // Any nonzero family value counts as family 1.
    const bool family1 = U32At(head, 4 + kHandOverTokenSize) != 0;
    // One answer per connection: the socket is released before the handler runs.
    drop();
    // Unsolicited data, or an answer to a token used already, is ignored.
    if (!takeToken(token))
        return;
    onImage_(family1, std::vector<std::uint8_t>(image.begin(), image.end()));
}

// Erasing a matched token means each token is accepted only once.
bool BatchHandOver::takeToken(const QByteArray& token) {
    for (auto it = tokens_.begin(); it != tokens_.end(); ++it) {
        if (*it == token) {
            tokens_.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace batch
