#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 service on the loopback interface for tests and for trying
// the program by hand: paths answered by handlers or from fixture folders,
// faults put in on purpose (a late answer, a broken connection, a cut body, an
// error status), and a record of every request. It is its own proxy as well:
// a request in absolute form ("GET http://host/path", as a client sends it to
// a proxy) is recorded as proxied and answered as if it had come directly, so
// a test can point the proxy setting at the service and tell which way a
// request went. Each connection carries one request and is closed after it.
namespace testservice {

using namespace std::chrono_literals;

struct ServiceRequest {
    QByteArray method;
    QByteArray target;                    // as it stood in the request line
    bool proxied = false;                 // the target was in absolute form
    QString path;                         // decoded
    QList<QPair<QString, QString>> query; // decoded, in order
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first value of a query name; empty when there is none.
    QString queryValue(const QString& name) const;
    // The first header of that name, letter case ignored.
    QByteArray header(const QByteArray& name) const;
};

struct ServiceAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;

    static ServiceAnswer Text(const QString& text);
    static ServiceAnswer Data(QByteArray bytes); // application/octet-stream
    static ServiceAnswer Status(int status);     // a short text body
};

// What goes wrong with the answers of a path, on purpose.
struct ServiceFault {
    std::chrono::milliseconds delay{0};   // the answer comes this late
    bool breakConnection = false;         // the connection is closed without an answer
    std::optional<int> status{};          // this status and its short text instead of the answer
    std::optional<qsizetype> cutBodyAt{}; // only this many bytes of the body are sent (and declared)
    bool undeclaredLength = false;        // no Content-Length: the body ends where the connection does
};

using Handler = std::function<ServiceAnswer(const ServiceRequest&)>;

class TestService : public QObject {
    Q_OBJECT

public:
    explicit TestService(QObject* parent = nullptr);
    ~TestService() override;

    // Listens on 127.0.0.1, on a free port when `port` is 0; false when that
    // port cannot be had.
    bool listen(quint16 port = 0);
    // The same over TLS with this certificate and key.
    bool listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" ("https" over TLS).
    QUrl url() const;

    // Answers requests for `path` (exactly) with `handler`, in place of an
    // earlier handler of that path.
    void handle(const QString& path, Handler handler);
    // Answers requests for paths under `prefix` with the files of `folder`
    // (sub folders included; ".." never leaves it); 404 for a missing file.
    void serveFolder(const QString& prefix, const QString& folder);
    // Puts a fault into the answers of `path` until it is cleared; an empty
    // path stands for every path.
    void setFault(const QString& path, const ServiceFault& fault);
    void clearFaults();

    // Every request taken, in order, and the proxied ones among them.
    const std::vector<ServiceRequest>& requests() const { return requests_; }
    std::vector<ServiceRequest> proxiedRequests() const;
    // The requests of one path.
    std::vector<ServiceRequest> requestsFor(const QString& path) const;
    void clearRequests() { requests_.clear(); }

signals:
    void requestTaken(const testservice::ServiceRequest& request);

private:
    bool startServer(std::unique_ptr<QTcpServer> server, quint16 port);
    void accept();
    void respond(QTcpSocket* socket, const ServiceRequest& request);
    ServiceAnswer answerFor(const ServiceRequest& request) const;
    const ServiceFault* faultFor(const QString& path) const;

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    std::map<QString, Handler> handlers_;
    std::vector<std::pair<QString, QString>> folders_; // prefix, folder
    std::map<QString, ServiceFault> faults_;
    std::vector<ServiceRequest> requests_;
};

// The request line, headers and body of one request at the start of `bytes`;
// nothing while more bytes are needed. A request that cannot be read gives
// an empty method.
std::optional<ServiceRequest> ParseRequest(const QByteArray& bytes);

} // namespace testservice
