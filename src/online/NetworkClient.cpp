/*
 * Runs each HTTP request of the online services as a NetworkCall owned by the client. start reads
 * the settings, fails early on a settings problem, sets the proxy and sends, then attach wires the
 * reply's signals to the call. done_ marks the end and failure_ holds the first error. An idle
 * timer restarted on every sign of progress and a size limit checked against the declared length
 * and each read both end in fail. Every path ends in finish, which redacts secrets, emits finished
 * once and deletes the call later.
 */
#include "online/NetworkClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace online {
namespace {

// "host:port" of an address, the port of its scheme when it names none.
QString ServerName(const QUrl& url) {
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.host() + u':' + QString::number(url.port(defaultPort));
}

// A reason phrase is the server's own text: shown, but never at any length.
constexpr qsizetype kReasonShown = 100;

} // namespace

NetworkCall::NetworkCall(QString server, const CallOptions& options, QObject* parent)
    : QObject(parent), server_(std::move(server)), options_(options) {
    // Single shot and restarted by each progress signal, so it measures time since the last
    // progress: with 8000 ms, a reply that sends a chunk every 5 s never times out.
    idle_.setSingleShot(true);
    idle_.setInterval(options_.readTimeout);
    connect(&idle_, &QTimer::timeout, this, &NetworkCall::timedOut);
}

NetworkCall::~NetworkCall() {
    if (reply_ && reply_->isRunning()) {
        // Disconnected first so the abort's own signals do not reach a call being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void NetworkCall::abort() {
    if (done_)
        return;
    // Set before aborting, so a pending failSoon lambda or timeout finds the call done and emits
    // nothing.
    done_ = true;
    idle_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    deleteLater();
}

void NetworkCall::attach(QNetworkReply* reply) {
    reply_ = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkCall::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, this, &NetworkCall::readAvailable);
    connect(reply, &QNetworkReply::uploadProgress, this, [this] { idle_.start(); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        idle_.start();
        if (!done_ && failure_.isEmpty())
            emit progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, &NetworkCall::replyFinished);
    idle_.start();
}

void NetworkCall::failSoon(const QString& error) {
    // Deferred to the event loop so the caller of get or post can connect to finished before it is
    // emitted.
    QTimer::singleShot(0, this, [this, error] {
        if (!done_)
            finish({.error = error});
    });
}

void NetworkCall::checkDeclaredLength() {
    idle_.start();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the limit fails before any body is read; without the header,
    // readAvailable checks the limit.
    if (length.isValid() && length.toLongLong() > options_.maxReplyBytes)
        fail(QStringLiteral("The answer of %1 is larger than %2 bytes.")
                 .arg(server_)
                 .arg(options_.maxReplyBytes));
}

void NetworkCall::readAvailable() {
    if (done_ || !failure_.isEmpty() || !reply_)
        return;
    idle_.start();
    // Checked before reading, so body_ never exceeds the limit: with a limit of 100, 60 bytes held
    // and 50 available, the call fails and the 50 are not read.
    if (body_.size() + reply_->bytesAvailable() > options_.maxReplyBytes) {
        fail(QStringLiteral("The answer of %1 is larger than %2 bytes.")
                 .arg(server_)
                 .arg(options_.maxReplyBytes));
        return;
    }
    body_ += reply_->readAll();
}

void NetworkCall::timedOut() {
    const auto seconds = std::chrono::duration<double>(options_.readTimeout).count();
    fail(QStringLiteral("%1 did not answer within %2 s.").arg(server_).arg(seconds));
}

void NetworkCall::fail(const QString& error) {
    if (done_ || !failure_.isEmpty())
        return;
    failure_ = error;
    idle_.stop();
    if (reply_ && reply_->isRunning())
        reply_->abort(); // ends in replyFinished, which reports failure_
    // If the abort already ran replyFinished, that finish set done_ and this one is skipped;
    // otherwise the failure is reported here, so finished comes once.
    if (!done_)
        finish({.error = failure_});
}

void NetworkCall::replyFinished() {
    if (done_)
        return;
    idle_.stop();
    readAvailable(); // whatever came with the end
    if (done_)       // it was more than the call takes
        return;
    NetworkReply result;
    result.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply_->rawHeader("Content-Type");
    // An earlier failure wins over the reply's own error. The body is handed over only for a 2xx
    // status without a network error, so a redirect, which is not followed, ends as an error.
    if (!failure_.isEmpty())
        result.error = failure_;
    else if (reply_->error() != QNetworkReply::NoError || result.status < 200 || result.status > 299)
        result.error = errorText(*reply_, result.status);
    else
        result.body = std::move(body_);
    finish(std::move(result));
}

QString NetworkCall::errorText(const QNetworkReply& reply, int status) const {
    // A nonzero status means the server answered, so its phrase is quoted, cut to kReasonShown
    // characters; status 0 falls back to the network layer's error string.
    if (status != 0) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(kReasonShown);
        return QStringLiteral("%1 answered with HTTP status %2 %3.")
            .arg(server_)
            .arg(status)
            .arg(reason)
            .trimmed();
    }
    return server_ + QStringLiteral(": ") + reply.errorString();
}

void NetworkCall::finish(NetworkReply reply) {
    done_ = true;
    idle_.stop();
    // The request's URL holds the secrets, and some messages of the network
    // layer quote it.
    reply.error = RedactSecrets(reply.error, options_.secrets);
    emit finished(reply);
    deleteLater();
}

NetworkClient::NetworkClient(SettingsSource settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

NetworkClient::~NetworkClient() {
    // The calls' replies need the manager: they go first.
    qDeleteAll(findChildren<NetworkCall*>(Qt::FindDirectChildrenOnly));
}

NetworkCall* NetworkClient::get(const QString& path, const QueryItems& query, const CallOptions& options) {
    return start(path, query, options,
                 [this](const QNetworkRequest& request) { return manager_.get(request); });
}

NetworkCall* NetworkClient::post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                                 const CallOptions& options) {
    return start(path, {}, options, [&](QNetworkRequest request) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        return manager_.post(request, body);
    });
}

NetworkCall* NetworkClient::start(const QString& path, const QueryItems& query, const CallOptions& options,
                                  const std::function<QNetworkReply*(const QNetworkRequest&)>& send) {
    const ConnectionSettings settings = settings_();
    // Created even for unusable settings, so the caller always gets a call whose finished reports
    // the problem.
    auto* call = new NetworkCall(ServerName(settings.service), options, this);
    if (const QString problem = SettingsProblem(settings); !problem.isEmpty()) {
        call->failSoon(problem);
        return call;
    }
    // The manager serves every call, so the proxy is set anew before each send.
    manager_.setProxy(ProxyOf(settings));
    QNetworkRequest request(OperationUrl(settings.service, path, query));
    // A redirect is an answer like any other that is not a success: the
    // request, password and all, goes nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    call->attach(send(request));
    return call;
}

} // namespace online
