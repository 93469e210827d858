#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

// How the batch programmer gets its image from the program that controls it.
// Both ends are local sockets in the user's private runtime folder. While it has
// no image, the batch programmer sends requests to the controller's endpoint,
// which is named for the user; each request names the batch programmer's own
// endpoint and carries a fresh token. The controller answers by connecting to
// that endpoint and sending the token back with the family flag and the image.
//
// Request, to the controller:  "QZRQ", 16 token bytes, u8 n, n bytes of the
//                                batch programmer's endpoint (UTF-8).
// Answer, to the batch:        "QZIM", 16 token bytes, u32 family (not 0: a
//                                family-1 image), u32 length, the image bytes.
// Integers are little-endian. An answer is taken only from a process of the same
// user, only with a token of a request sent before (each token once) and only
// up to kMaxHandOverImage bytes; anything else is dropped unread.
namespace batch {

inline constexpr std::size_t kHandOverTokenSize = 16;
inline constexpr std::uint32_t kMaxHandOverImage = 64 * 1024;
inline const QByteArray kRequestTag = QByteArrayLiteral("QZRQ");
inline const QByteArray kImageTag = QByteArrayLiteral("QZIM");

// The controller's endpoint for the current user.
QString ControllerAddress();

struct HandOverRequest {
    QByteArray token;
    QString endpoint;
};
QByteArray EncodeRequest(const HandOverRequest& request);
// False when `bytes` are not a whole request.
bool DecodeRequest(const QByteArray& bytes, HandOverRequest& request);
QByteArray EncodeImageAnswer(const QByteArray& token, std::uint32_t family, const QByteArray& image);

// The batch programmer's end: its own endpoint, the requests and the answers.
// Lives on the thread that creates it and works through its event loop.
class BatchHandOver final : public QObject {
    Q_OBJECT
public:
    using ImageHandler = std::function<void(bool family1, std::vector<std::uint8_t> image)>;

    // `controller` is the address requests go to.
    explicit BatchHandOver(ImageHandler onImage, QString controller = ControllerAddress(),
                           QObject* parent = nullptr);
    ~BatchHandOver() override;

    // Starts listening at a fresh endpoint of its own; false when that fails.
    bool listen();
    QString endpoint() const { return endpoint_; }

    // Sends one request to the controller when it listens; the result is not
    // waited for.
    void request();

private:
    void accept();
    void readAnswer(QLocalSocket* socket);
    bool takeToken(const QByteArray& token);

    ImageHandler onImage_;
    QString controller_;
    QString endpoint_;
    std::unique_ptr<QLocalServer> server_;
    // Tokens of the requests sent, oldest first; a few are kept.
    std::deque<QByteArray> tokens_;
};

} // namespace batch
