/*
 * Serves the share operations of the test service from loaded fixtures. The constructor registers
 * one handler per operation path. checkUser and shareFile find a user by the name and password in
 * the query. upload checks a 440-byte binary header against its key-map text. An accepted upload
 * is kept in uploads_ and raises the user's score in fixtures_, so later replies report the new
 * score.
 */
#include "ShareOperations.h"

#include "platform/BinaryIO.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace testservice {
namespace {

// 440 is where the kind field ends: 431 + 1 + 8.
constexpr qsizetype kUploadHeaderSize = 440;

// The text fields of the upload header: where each starts and its capacity.
struct TextField {
    // `at` is the length byte; the text follows it.
    qsizetype at;
    int capacity;
};
// Each field is a length byte followed by its capacity in bytes. The fields tile the header around
// the key count byte at 170 and the 4-byte length at 427: for example, user at 1 ends at 32 and
// password starts at 33.
constexpr TextField kUserField{1, 31};
constexpr TextField kPasswordField{33, 31};
constexpr TextField kDeviceField{65, 6};
constexpr TextField kBrandField{72, 32};
constexpr TextField kModelField{105, 64};
constexpr TextField kNoteField{171, 255};
constexpr TextField kKindField{431, 8};
constexpr qsizetype kLoggedInAt = 0;
constexpr qsizetype kKeyCountAt = 170;
constexpr qsizetype kLengthAt = 427;

const TextField kTextFields[] = {kUserField,  kPasswordField, kDeviceField, kBrandField,
                                 kModelField, kNoteField,     kKindField};

QString FieldText(const QByteArray& header, TextField field) {
    // The length byte is read unsigned. upload checks it against the field's capacity before
    // reading any text; mid stops at the end of the header.
    const auto length = static_cast<unsigned char>(header[field.at]);
    return platform::FromCp936(header.mid(field.at + 1, length).toStdString());
}

ServiceAnswer Refuse(const QString& why) {
    return ServiceAnswer::Text(QStringLiteral("error:") + why);
}

// The coded key lines of key-map text: the lines after its "Button's counts="
// line (all lines without one) whose value holds no comma, as a learned key's does.
int CodedKeyLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    const auto countLine = std::find_if(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.startsWith("Button's counts=");
    });
    if (countLine != lines.end())
        lines.erase(lines.begin(), countLine + 1);
    return int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
        const qsizetype equals = line.indexOf('=');
        return equals > 0 && !line.mid(equals + 1).contains(',');
    }));
}

} // namespace

ShareOperations::ShareOperations(TestService& service, ShareFixtures fixtures)
    : service_(service), fixtures_(std::move(fixtures)) {
    // The handlers capture `this`, so they use this object's fixtures and uploads for as long as
    // the service calls them.
    serve();
}

void ShareOperations::serve() {
    TestService& service = service_;
    service.handle(Path("ChkUser"), [this](const ServiceRequest& request) { return checkUser(request); });
    service.handle(Path("UploadIRData"), [this](const ServiceRequest& request) { return upload(request); });
    service.handle(Path("GetShareList"), [this](const ServiceRequest&) {
        return ServiceAnswer::Data(Packed(ListReplyBytes(fixtures_.remotes)));
    });
    service.handle(Path("GetShareFile"),
                   [this](const ServiceRequest& request) { return shareFile(request); });
    service.handle(Path("GetShareFileCounts"), [this](const ServiceRequest&) {
        // The count of all shared remotes, as plain text.
        return ServiceAnswer::Text(QString::number(fixtures_.remotes.size()));
    });
}

QString ShareOperations::Path(const char* operation) {
    return QStringLiteral("/sharesvr/newQUZServer.dll/") + QLatin1String(operation);
}

int ShareOperations::score(const QString& user) const {
    for (const FixtureUser& known : fixtures_.users)
        if (known.name == user)
            return known.score;
    // -1 marks a name with no fixture user.
    return -1;
}

// Returns a pointer into fixtures_.users so callers can raise the score in place.
FixtureUser* ShareOperations::userOf(const QString& name, const QString& password) {
    for (FixtureUser& user : fixtures_.users)
        if (user.name == name && user.password == password)
            return &user;
    return nullptr;
}

ServiceAnswer ShareOperations::checkUser(const ServiceRequest& request) {
    const FixtureUser* user =
        userOf(request.queryValue(QStringLiteral("user")), request.queryValue(QStringLiteral("pswd")));
    if (!user)
        return ServiceAnswer::Text(QStringLiteral("Wrong user name or password."));
    return ServiceAnswer::Text(QStringLiteral("ok:%1").arg(user->score));
}

ServiceAnswer ShareOperations::upload(const ServiceRequest& request) {
    // Only POST uploads are handled; other methods get status 405.
    if (request.method != "POST")
        return ServiceAnswer::Status(405);
    const QByteArray& body = request.body;
    if (body.size() < kUploadHeaderSize)
        return Refuse(QStringLiteral("the upload is shorter than its header"));
    const QByteArray header = body.left(kUploadHeaderSize);
    // Each length byte is checked before FieldText reads any text, so no field's text runs into
    // the next.
    for (const TextField field : kTextFields)
        if (static_cast<unsigned char>(header[field.at]) > field.capacity)
            return Refuse(QStringLiteral("a text of the header runs past its field at %1").arg(field.at));
    // The declared length is little-endian and must equal the whole body, header included.
    const qint32 declared =
        platform::GetLE<qint32>(reinterpret_cast<const std::uint8_t*>(header.constData()) + kLengthAt);
    if (declared != body.size())
        return Refuse(
            QStringLiteral("the header gives %1 bytes, the upload holds %2").arg(declared).arg(body.size()));
    // A first byte of 1 marks the upload as made by a logged-in user; any other value is refused
    // whatever name is given.
    FixtureUser* user = header[kLoggedInAt] == 1
                            ? userOf(FieldText(header, kUserField), FieldText(header, kPasswordField))
                            : nullptr;
    if (!user)
        return Refuse(QStringLiteral("Please log in first."));
    const QByteArray text = body.mid(kUploadHeaderSize);
    const int keyCount = static_cast<unsigned char>(header[kKeyCountAt]);
    // The key count byte must equal the number of coded key lines in the text.
    if (const int codedKeys = CodedKeyLines(text); keyCount != codedKeys)
        return Refuse(QStringLiteral("the header counts %1 keys, the text %2").arg(keyCount).arg(codedKeys));
    if (FieldText(header, kKindField).isEmpty())
        return Refuse(QStringLiteral("the upload has no kind"));
    uploads_.push_back({body, user->name, FieldText(header, kDeviceField), FieldText(header, kBrandField),
                        FieldText(header, kModelField), keyCount});
    // Each accepted upload raises the score by one, and the reply carries the new score.
    ++user->score;
    return ServiceAnswer::Text(QStringLiteral("ok:%1").arg(user->score));
}

ServiceAnswer ShareOperations::shareFile(const ServiceRequest& request) {
    const FixtureUser* user =
        userOf(request.queryValue(QStringLiteral("user")), request.queryValue(QStringLiteral("pswd")));
    if (!user)
        return ServiceAnswer::Data(Packed(RefusalBytes(QStringLiteral("Please log in first."))));
    bool numeric = false;
    // The `numeric` check stops a non-numeric aid, which toInt reads as 0, from matching a remote
    // with id 0.
    const int id = request.queryValue(QStringLiteral("aid")).toInt(&numeric);
    for (const FixtureRemote& remote : fixtures_.remotes)
        if (numeric && remote.id == id)
            return ServiceAnswer::Data(Packed(FileReplyBytes(remote, user->score)));
    // The refusal repeats the aid exactly as it was sent.
    return ServiceAnswer::Data(Packed(RefusalBytes(
        QStringLiteral("No shared remote has the id %1.").arg(request.queryValue(QStringLiteral("aid"))))));
}

} // namespace testservice
