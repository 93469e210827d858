#pragma once

#include "online/NetworkClient.h"
#include "online/ShareLogin.h"
#include "platform/Zlib.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

// The share service's requests. Each runs as a NetworkCall of the client: the
// caller may watch its progress or abort it (its `done` is then not called);
// otherwise `done` is called once at its end, unless `receiver` (when not
// null) is gone by then. The login state is updated at the end of a request
// whether or not the receiver is still there; it must outlive the requests.
namespace online {

// The operations are this path followed by their names.
inline const QString kShareServicePath = QStringLiteral("/sharesvr/newQUZServer.dll/");
// The service's registration page, on the same server.
inline const QString kShareRegistrationPath = QStringLiteral("/reg.aspx");

// Read time-outs of the requests.
struct ShareTimeouts {
    std::chrono::milliseconds login{8000};
    std::chrono::milliseconds upload{8000};
    std::chrono::milliseconds download{6000};
    std::chrono::milliseconds count{8000};
};

// The largest replies taken.
struct ShareLimits {
    qint64 textReply = 64 * 1024;                           // login, upload, count
    qint64 packedReply = kDefaultMaxReplyBytes;             // list and file, as received
    std::size_t unpackedReply = platform::kMaxInflatedSize; // list and file, unpacked
};

// The end of a login or an upload: whether it succeeded, and the text for the
// user (the service's reply, or the error).
struct ShareAnswer {
    bool ok = false;
    QString reply;
};

// The end of a list or file download.
struct ShareDownload {
    bool ok = false;
    QString message; // why it failed: the error, the service's message or kTransmissionError
    QByteArray data; // list: the whole unpacked reply; file: the key-map text
};

// What an upload says about the remote its key-map text holds (code page 936).
struct UploadFields {
    std::string Device{};
    std::string Brand{};
    std::string Model{};
    std::string Note{};
    std::string Kind = "0";
    int KeyCount = 0; // the coded keys of the text
};

class ShareClient {
public:
    struct Options {
        ShareTimeouts timeouts{};
        ShareLimits limits{};
    };

    ShareClient(NetworkClient& network, ShareLogin& login, TickClock clock, Options options);
    ShareClient(NetworkClient& network, ShareLogin& login, TickClock clock);

    using AnswerDone = std::function<void(const ShareAnswer&)>;
    using DownloadDone = std::function<void(const ShareDownload&)>;
    using CountDone = std::function<void(int)>;

    // "ChkUser": a reply holding "ok:" logs the user in, and what follows its
    // first three characters, read as a decimal number, is the score (kept
    // when it is not one); the answer's reply is then that rest. Every reply
    // counts as a completed attempt of the throttle; the first attempt starts
    // its clock.
    NetworkCall* CheckShareUser(const QString& user, const QString& password, QObject* receiver,
                                AnswerDone done);

    // "UploadIRData": the upload header (with the login's user name and
    // password) followed by `keyText`. A reply holding "ok:" gives message text
    // 24 and the new score; any other reply is the answer as it is.
    NetworkCall* UploadIRData(const std::string& keyText, const UploadFields& fields, QObject* receiver,
                              AnswerDone done);

    // "GetShareList": the unpacked list reply, saved as the share index when
    // it reads as a whole list; nothing is saved otherwise.
    NetworkCall* GetShareList(QObject* receiver, DownloadDone done);

    // "GetShareFile" of a shared remote for the logged-in user: its key-map
    // text; the reply's score becomes the login's.
    NetworkCall* GetShareFile(const QString& shareId, QObject* receiver, DownloadDone done);

    // "GetShareFileCounts": the number of shared remotes, -1 when the request
    // fails or the reply is not a decimal number.
    NetworkCall* GetShareFileCounts(QObject* receiver, CountDone done);

private:
    NetworkClient& network_;
    ShareLogin& login_;
    TickClock clock_;
    Options options_;
};

// The text of a reply, in the charset its Content-Type names (UTF-8) or else
// in code page 936.
QString ReplyText(const NetworkReply& reply);

} // namespace online
