#pragma once

#include "online/ConnectionSettings.h"
#include "online/ServiceUrl.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkReply;

// The one HTTP client of the online services. Requests run asynchronously on
// the thread of the client (the main thread): each is a NetworkCall that
// reports progress and ends with exactly one `finished`, unless it is aborted
// first. The settings are read anew for every request, so a change of the
// service address or the proxy takes effect with the next one.
namespace online {

inline constexpr qint64 kDefaultMaxReplyBytes = 16 * 1024 * 1024;

struct CallOptions {
    // The longest time without any progress (connecting, sending or receiving)
    // before the request fails.
    std::chrono::milliseconds readTimeout{8000};
    // A reply body larger than this fails before it is read whole.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // The query values that no message may show (passwords).
    QStringList secrets{};
};

// How a request ended.
struct NetworkReply {
    int status = 0;           // the HTTP status; 0 when no answer came
    QByteArray contentType{}; // the Content-Type header of the answer
    QByteArray body{};        // the whole body when the request succeeded
    QString error{};          // why it failed, for the user; empty on success
    bool ok() const { return error.isEmpty(); }
};

class NetworkCall : public QObject {
    Q_OBJECT

public:
    ~NetworkCall() override;

    // Stops the request. No signal follows, and the call is deleted later.
    void abort();

signals:
    // Bytes of the body received so far and in all (-1 when not known).
    void progress(qint64 received, qint64 total);
    // The end of the request; the call is deleted once its receivers returned.
    void finished(const online::NetworkReply& reply);

private:
    friend class NetworkClient;
    NetworkCall(QString server, const CallOptions& options, QObject* parent);

    void attach(QNetworkReply* reply);
    void failSoon(const QString& error); // for requests that never started
    void readAvailable();
    void checkDeclaredLength();
    void timedOut();
    void replyFinished();
    void fail(const QString& error);
    void finish(NetworkReply reply);
    QString errorText(const QNetworkReply& reply, int status) const;

    QString server_; // "host:port", naming the service in messages
    CallOptions options_;
    QPointer<QNetworkReply> reply_;
    QTimer idle_;
    QByteArray body_;
    QString failure_;
    bool done_ = false;
};

class NetworkClient : public QObject {
    Q_OBJECT

public:
    using SettingsSource = std::function<ConnectionSettings()>;

    explicit NetworkClient(SettingsSource settings, QObject* parent = nullptr);
    ~NetworkClient() override;

    // A GET of the service address + `path` with the query; the call belongs
    // to the client.
    NetworkCall* get(const QString& path, const QueryItems& query, const CallOptions& options);
    // A POST of `body` to the service address + `path`.
    NetworkCall* post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                      const CallOptions& options);

private:
    NetworkCall* start(const QString& path, const QueryItems& query, const CallOptions& options,
                       const std::function<QNetworkReply*(const QNetworkRequest&)>& send);

    SettingsSource settings_;
    QNetworkAccessManager manager_;
};

} // namespace online
