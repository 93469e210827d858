/*
 * Serves HTTP/1.1 on the loopback interface for tests. accept() gathers each connection's bytes
 * until ParseRequest yields a whole request, then records it and emits requestTaken. respond()
 * then builds the answer with answerFor() and bends it by the fault that faultFor() finds.
 * answerFor() tries an exact-path handler first, then each served folder in the order added, and
 * falls back to 404. Each connection takes one request, and every response says Connection: close.
 */
#include "TestService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace testservice {
namespace {

// A request larger than this is refused: nothing a test sends comes near it.
constexpr qsizetype kLargestRequest = 32 * 1024 * 1024;

// Any status without its own phrase here is sent with the reason "Status"; for example, 302 gives
// "HTTP/1.1 302 Status".
QByteArray ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// With declareLength false no Content-Length is written, so the client learns where the body ends
// only when the connection closes; Connection: close is written either way.
QByteArray ResponseBytes(const ServiceAnswer& answer, bool declareLength = true) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonOf(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    if (declareLength)
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + answer.body;
}

// The query of a target decoded the way web services read query strings:
// "+" stands for a blank, "%XX" for a byte, and the bytes are UTF-8.
QList<QPair<QString, QString>> DecodedQuery(QByteArray query) {
    // Only a literal '+' becomes "%20" before decoding, so "q=a+b" reads "a b" while "q=a%2Bb"
    // keeps its plus.
    query.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(query)).queryItems(QUrl::FullyDecoded);
}

} // namespace

// Goes by the first pair of that name; an absent name and an empty value both give an empty
// string.
QString ServiceRequest::queryValue(const QString& name) const {
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return {};
}

QByteArray ServiceRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

ServiceAnswer ServiceAnswer::Text(const QString& text) {
    return {200, "text/plain; charset=utf-8", text.toUtf8()};
}

ServiceAnswer ServiceAnswer::Data(QByteArray bytes) {
    return {200, "application/octet-stream", std::move(bytes)};
}

ServiceAnswer ServiceAnswer::Status(int status) {
    return {status, "text/plain; charset=utf-8", ReasonOf(status)};
}

// Returns nullopt only while the blank line that ends the head, or the declared body, is still
// missing. Every other early return leaves method empty, because method is set last.
std::optional<ServiceRequest> ParseRequest(const QByteArray& bytes) {
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    ServiceRequest request;
    // Splits on '\n' alone; the trimmed() calls below remove the '\r' of each line.
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return request;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line without a colon, or one that starts with a colon, is dropped rather than refused.
        if (colon > 0)
            request.headers.push_back({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    if (!request.header("Transfer-Encoding").isEmpty())
        return request; // the clients under test send their bodies whole
    // A missing Content-Length counts as no body; a value that is not a number, or is negative,
    // leaves the method empty.
    bool lengthOk = true;
    const QByteArray declared = request.header("Content-Length");
    const qsizetype length = declared.isEmpty() ? 0 : declared.toLongLong(&lengthOk);
    if (!lengthOk || length < 0)
        return request;
    // Waits until the whole declared body is there, and ignores any bytes after it; for example, a
    // head ending at index 100 with Content-Length 10 needs at least 114 bytes.
    if (bytes.size() - (headEnd + 4) < length)
        return std::nullopt;

    request.target = requestLine[1];
    request.proxied = request.target.startsWith("http://") || request.target.startsWith("https://");
    // A target in origin form gets a dummy scheme and host so QUrl can split path and query. The
    // query stays percent-encoded here, so DecodedQuery decodes it exactly once.
    const QUrl url = QUrl::fromEncoded(request.proxied ? request.target : "http://service" + request.target);
    request.path = url.path(QUrl::FullyDecoded);
    request.query = DecodedQuery(url.query(QUrl::FullyEncoded).toLatin1());
    request.body = bytes.mid(headEnd + 4, length);
    request.method = requestLine[0];
    return request;
}

TestService::TestService(QObject* parent) : QObject(parent) {}

TestService::~TestService() = default;

bool TestService::listen(quint16 port) {
    tls_ = false;
    return startServer(std::make_unique<QTcpServer>(), port);
}

bool TestService::listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // Clients are not asked for certificates.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    tls_ = true;
    return startServer(std::move(server), port);
}

bool TestService::startServer(std::unique_ptr<QTcpServer> server, quint16 port) {
    // Replacing the pointer destroys, and so closes, any earlier server.
    server_ = std::move(server);
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &TestService::accept);
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 TestService::port() const {
    // 0 before any listen call.
    return server_ ? server_->serverPort() : 0;
}

QUrl TestService::url() const {
    QUrl url;
    url.setScheme(tls_ ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

void TestService::handle(const QString& path, Handler handler) {
    handlers_[path] = std::move(handler);
}

void TestService::serveFolder(const QString& prefix, const QString& folder) {
    // Folders are kept in the order added and answerFor() tries them in that order, so under a
    // shared prefix the earlier folder's file wins.
    folders_.emplace_back(prefix, QDir(folder).absolutePath());
}

void TestService::setFault(const QString& path, const ServiceFault& fault) {
    faults_[path] = fault;
}

void TestService::clearFaults() {
    faults_.clear();
}

std::vector<ServiceRequest> TestService::proxiedRequests() const {
    std::vector<ServiceRequest> proxied;
    for (const ServiceRequest& request : requests_)
        if (request.proxied)
            proxied.push_back(request);
    return proxied;
}

std::vector<ServiceRequest> TestService::requestsFor(const QString& path) const {
    std::vector<ServiceRequest> found;
    for (const ServiceRequest& request : requests_)
        if (request.path == path)
            found.push_back(request);
    return found;
}

void TestService::accept() {
    // Drains every pending connection, since one signal may stand for several.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared so the bytes gathered survive between the readyRead calls of this socket's
        // lambda.
        auto buffer = std::make_shared<QByteArray>();
        auto readMore = [this, socket, buffer] {
            *buffer += socket->readAll();
            // Checked before parsing so an endless stream is cut off; disconnect(this) stops any
            // further reads.
            if (buffer->size() > kLargestRequest) {
                socket->disconnect(this);
                socket->write(ResponseBytes(ServiceAnswer::Status(413)));
                socket->disconnectFromHost();
                return;
            }
            const std::optional<ServiceRequest> request = ParseRequest(*buffer);
            if (!request)
                return;
            socket->disconnect(this); // one request per connection
            // An empty method marks a request ParseRequest could not read; it gets 400 and is
            // neither recorded nor signalled.
            if (request->method.isEmpty()) {
                socket->write(ResponseBytes(ServiceAnswer::Status(400)));
                socket->disconnectFromHost();
                return;
            }
            // Recorded and signalled before the answer is made, so a handler already finds this
            // request in requests().
            requests_.push_back(*request);
            emit requestTaken(*request);
            respond(socket, *request);
        };
        connect(socket, &QTcpSocket::readyRead, this, readMore);
        // Bytes that came in before readyRead was connected raise no signal until more arrive, so
        // they are read at once.
        if (socket->bytesAvailable() > 0)
            readMore();
    }
}

void TestService::respond(QTcpSocket* socket, const ServiceRequest& request) {
    ServiceAnswer answer = answerFor(request);
    ServiceFault fault;
    if (const ServiceFault* found = faultFor(request.path))
        fault = *found;
    // A fault status replaces the whole answer, and cutBodyAt then cuts whichever body is left, so
    // any declared length matches the bytes sent; for example, a 500-byte body cut at 10 goes out
    // with Content-Length: 10.
    if (fault.status)
        answer = ServiceAnswer::Status(*fault.status);
    if (fault.cutBodyAt)
        answer.body.truncate(*fault.cutBodyAt);
    // The answer and the fault are copied into the lambda, so a delayed send does not rest on this
    // call's locals. breakConnection aborts with nothing written, whether or not there is a delay.
    auto send = [socket, answer, fault] {
        if (fault.breakConnection) {
            socket->abort();
            return;
        }
        socket->write(ResponseBytes(answer, !fault.undeclaredLength));
        socket->disconnectFromHost();
    };
    // The timer is tied to the socket, so it is dropped if the socket is gone before the delay
    // ends.
    if (fault.delay > 0ms)
        QTimer::singleShot(fault.delay, socket, send);
    else
        send();
}

ServiceAnswer TestService::answerFor(const ServiceRequest& request) const {
    if (request.method == "CONNECT")
        return ServiceAnswer::Status(405); // no tunnels: the proxy serves plain HTTP
    if (const auto handler = handlers_.find(request.path); handler != handlers_.end())
        return handler->second(request);
    for (const auto& [prefix, folder] : folders_) {
        if (!request.path.startsWith(prefix))
            continue;
        // cleanPath folds "..", and the startsWith check skips any result outside the folder. For
        // example, prefix "/f/" with path "/f/../x" gives the folder's parent plus "/x", which is
        // skipped. The bare prefix cleans to the folder without a slash and is skipped too.
        const QString file = QDir::cleanPath(folder + u'/' + request.path.mid(prefix.size()));
        if (!file.startsWith(folder + u'/'))
            continue;
        QFile content(file);
        // Directories are passed over, and a file that cannot be opened lets the next folder try.
        if (QFileInfo(file).isFile() && content.open(QIODevice::ReadOnly))
            return ServiceAnswer::Data(content.readAll());
    }
    return ServiceAnswer::Status(404);
}

const ServiceFault* TestService::faultFor(const QString& path) const {
    // A fault set for this exact path wins over a fault set for every path, which is stored under
    // the empty key.
    if (const auto fault = faults_.find(path); fault != faults_.end())
        return &fault->second;
    if (const auto all = faults_.find(QString()); all != faults_.end())
        return &all->second;
    return nullptr;
}

} // namespace testservice
