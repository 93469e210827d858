/*
 * Reads the share service's test data from a fixture folder and writes the bytes of its replies.
 * LoadShareFixtures reads users.txt and remotes.txt through ReadTable, then each remote's key-map
 * text. ReplyHeaderBytes writes the fixed header that the list, file and refusal replies each
 * start with. Packed compresses a finished reply as a zlib stream.
 */
#include "ShareFixtures.h"

#include "platform/BinaryIO.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"

#include <QFile>
#include <QStringList>

namespace testservice {
namespace {

// Both sizes are sums of the writes below, if each short string takes a length byte plus its full
// capacity. The header is 24 + 3×4 + 1 + 256 = 293, and an item is 4 + 7 + 33 + 65 + 130 + 47 =
// 286.
constexpr std::size_t kHeaderSize = 293;
constexpr std::size_t kItemSize = 286;

QByteArray AsByteArray(const platform::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::string Cp936(const QString& text) {
    return platform::ToCp936(text);
}

// The fields of the lines of a fixture file that are not comments.
bool ReadTable(const QString& path, int fields, std::vector<QStringList>& rows, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    int number = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList row = line.split(u'\t');
        if (row.size() != fields) {
            error = QStringLiteral("%1, line %2: %3 fields separated by tabs expected")
                        .arg(path)
                        .arg(number)
                        .arg(fields);
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

} // namespace

QString DefaultShareFixtureFolder() {
    return QStringLiteral(QUZ_SHARE_FIXTURES);
}

bool LoadShareFixtures(const QString& folder, ShareFixtures& fixtures, QString& error) {
    // Clears earlier content so that a second load does not append to it.
    fixtures = {};
    std::vector<QStringList> users;
    std::vector<QStringList> remotes;
    if (!ReadTable(folder + QStringLiteral("/users.txt"), 3, users, error) ||
        !ReadTable(folder + QStringLiteral("/remotes.txt"), 6, remotes, error))
        return false;
    for (const QStringList& row : users)
        fixtures.users.push_back({row[0], row[1], row[2].toInt()});
    for (const QStringList& row : remotes) {
        QFile text(folder + QStringLiteral("/remotes/") + row[5]);
        if (!text.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(text.fileName());
            return false;
        }
        // The key-map text is kept as raw bytes, without decoding.
        fixtures.remotes.push_back({row[0].toInt(), row[1], row[2], row[3], row[4], text.readAll()});
    }
    return true;
}

QByteArray ReplyHeaderBytes(std::int32_t payloadLength, std::int32_t countOrScore, std::int32_t wholeLength,
                            bool success, const QByteArray& message) {
    platform::ByteWriter out;
    out.zeros(24);
    out.i32(payloadLength);
    out.i32(countOrScore);
    out.i32(wholeLength);
    out.u8(success ? 1 : 0);
    out.shortStr(message.toStdString(), 255);
    return AsByteArray(out.bytes());
}

QByteArray ListReplyBytes(const std::vector<FixtureRemote>& remotes) {
    const auto count = static_cast<std::int32_t>(remotes.size());
    // The whole length counts the header and every item; for two remotes it is 293 + 2×286 = 865.
    const auto whole = static_cast<std::int32_t>(kHeaderSize + kItemSize * remotes.size());
    platform::ByteWriter items;
    for (const FixtureRemote& remote : remotes) {
        items.i32(remote.id);
        items.shortStr(Cp936(remote.device), 6);
        items.shortStr(Cp936(remote.brand), 32);
        items.shortStr(Cp936(remote.model), 64);
        // 130 zero bytes separate the model from the provider in each item.
        items.zeros(130);
        items.shortStr(Cp936(remote.provider), 46);
    }
    // A list reply carries no payload length and puts the number of items in the count field.
    return ReplyHeaderBytes(0, count, whole, true, {}) + AsByteArray(items.bytes());
}

QByteArray FileReplyBytes(const FixtureRemote& remote, int score) {
    const auto length = static_cast<std::int32_t>(remote.keyText.size());
    // The payload is the key-map text, so the whole length is 293 plus the text's size.
    return ReplyHeaderBytes(length, score, static_cast<std::int32_t>(kHeaderSize) + length, true, {}) +
           remote.keyText;
}

// A refusal has only the header, with the failure flag and the message in code page 936.
QByteArray RefusalBytes(const QString& message) {
    return ReplyHeaderBytes(0, 0, static_cast<std::int32_t>(kHeaderSize), false,
                            QByteArray::fromStdString(Cp936(message)));
}

QByteArray Packed(const QByteArray& bytes) {
    return AsByteArray(platform::DeflateZlib(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}));
}

} // namespace testservice
