/*
 * Makes the share service's requests through NetworkClient and turns each reply into the result
 * its caller expects. Each method takes a timeout and reply size from Options, sends, and gives
 * Deliver an interpret lambda that runs on finished, whose result goes to done if the receiver
 * still exists. Login state lives in the ShareLogin the client refers to: CheckShareUser stores
 * the user and password that UploadIRData and GetShareFile then send, and several replies update
 * the score. List and file replies are zlib data, unpacked and checked before use.
 */
#include "online/ShareClient.h"

#include "data/LanguageTexts.h"
#include "ircode/TextFields.h"
#include "online/ShareIndex.h"
#include "online/ShareRecords.h"
#include "platform/TextCodec.h"

#include <QDir>

#include <memory>

namespace online {
namespace {

// A text reply is accepted when its body contains these bytes.
const QByteArray kOk = QByteArrayLiteral("ok:");

// Hands the result `interpret` makes of the call's reply to `done`: the result
// is made whatever became of the receiver, and handed over only when it is
// still there.
template <typename Result>
NetworkCall* Deliver(NetworkCall* call, std::function<Result(const NetworkReply&)> interpret,
                     QObject* receiver, std::function<void(const Result&)> done) {
    // Shared by both connections below; on one thread, slots of one signal run in the order
    // connected, so interpret fills it before done reads it.
    auto result = std::make_shared<Result>();
    QObject::connect(call, &NetworkCall::finished, call,
                     [result, interpret = std::move(interpret)](const NetworkReply& reply) {
                         *result = interpret(reply);
                     });
    // With a receiver as context the connection goes when the receiver is destroyed, so done is
    // skipped while interpret, with its updates of ShareLogin, still runs. Without a receiver the
    // call itself is the context.
    QObject::connect(call, &NetworkCall::finished, receiver ? receiver : call,
                     [result, done = std::move(done)] { done(*result); });
    return call;
}

// The decimal number behind the first three characters of a reply.
std::optional<std::int32_t> ScoreBehindOk(const QString& text) {
    // For "ok:1234" this gives 1234; any text after the digits gives nothing, and the callers then
    // keep the old score.
    return ParseInt32(text.mid(3).toStdString());
}

QString UnpackProblem(platform::InflateResult result, std::size_t limit) {
    switch (result) {
    case platform::InflateResult::NotZlib:
        return QStringLiteral("The share service sent data that cannot be unpacked.");
    case platform::InflateResult::Truncated:
        return QStringLiteral("The share service's answer ends too early.");
    case platform::InflateResult::TooLarge:
        return QStringLiteral("The share service's answer unpacks to more than %1 bytes.").arg(limit);
    case platform::InflateResult::Ok:
        break;
    }
    return {};
}

// The unpacked body of a list or file reply; false with the reason in the
// download's message.
bool Unpack(const NetworkReply& reply, std::size_t limit, platform::Bytes& unpacked,
            ShareDownload& download) {
    if (!reply.ok()) {
        download.message = reply.error;
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.body.constData());
    download.message = UnpackProblem(
        platform::InflateZlib({bytes, static_cast<std::size_t>(reply.body.size())}, unpacked, limit), limit);
    return download.message.isEmpty();
}

QByteArray ToByteArray(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString RefusalText(ShareReplyStatus status, const std::string& message) {
    // Only a refusal carries the service's own message, decoded from code page 936; any other
    // status gives the generic transmission error.
    return status == ShareReplyStatus::Refused ? platform::FromCp936(message) : kTransmissionError;
}

} // namespace

QString ReplyText(const NetworkReply& reply) {
    // The test ignores case and blanks, so "text/plain; Charset = UTF-8" decodes as UTF-8; without
    // that charset the body is taken as code page 936.
    if (reply.contentType.toLower().replace(' ', "").contains("charset=utf-8"))
        return QString::fromUtf8(reply.body);
    return platform::FromCp936(
        std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())));
}

ShareClient::ShareClient(NetworkClient& network, ShareLogin& login, TickClock clock, Options options)
    : network_(network), login_(login), clock_(std::move(clock)), options_(options) {}

ShareClient::ShareClient(NetworkClient& network, ShareLogin& login, TickClock clock)
    : ShareClient(network, login, std::move(clock), Options{}) {}

NetworkCall* ShareClient::CheckShareUser(const QString& user, const QString& password, QObject* receiver,
                                         AnswerDone done) {
    // Only the first check sets FirstTick; 0 means it has not been set yet.
    if (login_.FirstTick == 0)
        login_.FirstTick = clock_();
    CallOptions call{.readTimeout = options_.timeouts.login,
                     .maxReplyBytes = options_.limits.textReply,
                     .secrets = {password}};
    ShareLogin* login = &login_;
    auto interpret = [login, user, password](const NetworkReply& reply) -> ShareAnswer {
        if (!reply.ok())
            return {false, reply.error};
        // Counted only when the service answered; a network failure is no attempt.
        ++login->Attempts;
        const QString text = ReplyText(reply);
        if (!reply.body.contains(kOk))
            return {false, text};
        login->UserName = user;
        login->Password = password;
        login->LoggedIn = true;
        if (const auto score = ScoreBehindOk(text))
            login->Score = *score;
        // The reply without its first three characters, so "ok:1234" gives "1234".
        return {true, text.mid(3)};
    };
    return Deliver<ShareAnswer>(
        network_.get(kShareServicePath + QStringLiteral("ChkUser"),
                     {{QStringLiteral("user"), user}, {QStringLiteral("pswd"), password}}, call),
        interpret, receiver, std::move(done));
}

NetworkCall* ShareClient::UploadIRData(const std::string& keyText, const UploadFields& fields,
                                       QObject* receiver, AnswerDone done) {
    // The credentials stored in login_, which CheckShareUser sets on success, converted to code
    // page 936.
    const UploadHeader header{.UserName = platform::ToCp936(login_.UserName),
                              .Password = platform::ToCp936(login_.Password),
                              .Device = fields.Device,
                              .Brand = fields.Brand,
                              .Model = fields.Model,
                              .KeyCount = fields.KeyCount,
                              .Note = fields.Note,
                              .Kind = fields.Kind};
    // The header, told the key text's byte count, comes first; the key text bytes follow it.
    QByteArray body = ToByteArray(EncodeUploadHeader(header, keyText.size()));
    body.append(keyText.data(), static_cast<qsizetype>(keyText.size()));
    CallOptions call{.readTimeout = options_.timeouts.upload,
                     .maxReplyBytes = options_.limits.textReply,
                     .secrets = {login_.Password}};
    ShareLogin* login = &login_;
    auto interpret = [login](const NetworkReply& reply) -> ShareAnswer {
        if (!reply.ok())
            return {false, reply.error};
        const QString text = ReplyText(reply);
        if (!reply.body.contains(kOk))
            return {false, text};
        if (const auto score = ScoreBehindOk(text))
            login->Score = *score;
        return {true, LangText(24)};
    };
    return Deliver<ShareAnswer>(network_.post(kShareServicePath + QStringLiteral("UploadIRData"), body,
                                              QByteArrayLiteral("application/octet-stream"), call),
                                interpret, receiver, std::move(done));
}

NetworkCall* ShareClient::GetShareList(QObject* receiver, DownloadDone done) {
    const CallOptions call{.readTimeout = options_.timeouts.download,
                           .maxReplyBytes = options_.limits.packedReply};
    auto interpret = [limit = options_.limits.unpackedReply](const NetworkReply& reply) -> ShareDownload {
        ShareDownload download;
        platform::Bytes unpacked;
        if (!Unpack(reply, limit, unpacked, download))
            return download;
        const ShareListReply list = ReadShareListReply(unpacked);
        if (list.Status != ShareReplyStatus::Ok) {
            download.message = RefusalText(list.Status, list.Message);
            return download;
        }
        // Saved only after the status is Ok, so a refusal or damaged reply never reaches the
        // stored index.
        if (!SaveShareIndex(unpacked)) {
            download.message =
                QStringLiteral("Cannot write the file %1.").arg(QDir::toNativeSeparators(ShareIndexPath()));
            return download;
        }
        download.ok = true;
        download.data = ToByteArray(unpacked);
        return download;
    };
    return Deliver<ShareDownload>(network_.get(kShareServicePath + QStringLiteral("GetShareList"), {}, call),
                                  interpret, receiver, std::move(done));
}

NetworkCall* ShareClient::GetShareFile(const QString& shareId, QObject* receiver, DownloadDone done) {
    const CallOptions call{.readTimeout = options_.timeouts.download,
                           .maxReplyBytes = options_.limits.packedReply,
                           .secrets = {login_.Password}};
    ShareLogin* login = &login_;
    auto interpret = [login,
                      limit = options_.limits.unpackedReply](const NetworkReply& reply) -> ShareDownload {
        ShareDownload download;
        platform::Bytes unpacked;
        if (!Unpack(reply, limit, unpacked, download))
            return download;
        const ShareFileReply file = ReadShareFileReply(unpacked);
        if (file.Status != ShareReplyStatus::Ok) {
            download.message = RefusalText(file.Status, file.Message);
            return download;
        }
        // The file reply carries the user's score, which replaces the stored one.
        login->Score = file.Score;
        download.ok = true;
        // The data handed on is the file's key text, not the whole unpacked reply.
        download.data = QByteArray::fromStdString(file.KeyText);
        return download;
    };
    const QueryItems query{{QStringLiteral("aid"), shareId},
                           {QStringLiteral("user"), login_.UserName},
                           {QStringLiteral("pswd"), login_.Password}};
    return Deliver<ShareDownload>(
        network_.get(kShareServicePath + QStringLiteral("GetShareFile"), query, call), interpret, receiver,
        std::move(done));
}

NetworkCall* ShareClient::GetShareFileCounts(QObject* receiver, CountDone done) {
    const CallOptions call{.readTimeout = options_.timeouts.count,
                           .maxReplyBytes = options_.limits.textReply};
    auto interpret = [](const NetworkReply& reply) -> int {
        if (!reply.ok())
            return -1;
        // The body must be a bare decimal number; leading blanks are allowed, but anything after
        // the digits, a newline included, gives -1, as does a failed request.
        return ParseInt32(
                   std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())))
            .value_or(-1);
    };
    return Deliver<int>(network_.get(kShareServicePath + QStringLiteral("GetShareFileCounts"), {}, call),
                        interpret, receiver, std::move(done));
}

} // namespace online
