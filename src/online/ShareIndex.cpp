/*
 * Keeps the share service's last unpacked list reply on disk and reads share items back from it or
 * from a fresh reply. Every reader first passes the bytes through IndexHeader, which needs the
 * header's whole-reply length to equal the byte count. ReadShareItems then checks the item count
 * against the length, and only after that does Normalize trim and upper-case the text fields.
 * Files are read with a cap of kLargestIndex, so an oversized file is never loaded.
 */
#include "online/ShareIndex.h"

#include "data/AppGlobals.h"
#include "ircode/TextFields.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace online {
namespace {

// A 293-byte header plus at least one byte, so 294. A header-only reply with zero items would pass
// ItemCountFits, since (293 - 293) / 286 == 0 with remainder 0, but it is not taken as an index.
constexpr std::size_t kShortestIndex = kShareReplyHeaderSize + 1;

// A file larger than any list the download takes is no share index.
constexpr std::uint64_t kLargestIndex = platform::kMaxInflatedSize;

// The header of bytes that are as long as it says and at least kShortestIndex.
std::optional<ShareReplyHeader> IndexHeader(std::span<const std::uint8_t> bytes) {
    ShareReplyHeader header;
    // The size test comes first, so a short span is never parsed. A negative WholeLength is
    // refused before the cast, which would otherwise turn -1 into a huge size_t.
    if (bytes.size() < kShortestIndex || !ReadShareReplyHeader(bytes, header) || header.WholeLength < 0 ||
        static_cast<std::size_t>(header.WholeLength) != bytes.size())
        return std::nullopt;
    return header;
}

std::string Trimmed(const std::string& text) {
    return std::string(TrimBlanks(text));
}

void Normalize(std::vector<ShareItem>& items, bool upperModel) {
    for (ShareItem& item : items) {
        item.Device = platform::UpperCp936(Trimmed(item.Device));
        item.Brand = platform::UpperCp936(Trimmed(item.Brand));
        // LoadShareIndex passes true and LoadShareIndexFile passes false, so only a fresh reply
        // has its model upper-cased.
        item.Model = upperModel ? platform::UpperCp936(Trimmed(item.Model)) : Trimmed(item.Model);
    }
}

} // namespace

QString ShareIndexPath() {
    return UserFilePath(u"Data\\ShareIndex.dat");
}

bool SaveShareIndex(std::span<const std::uint8_t> reply) {
    const QString path = ShareIndexPath();
    // Because of the &&, the file is not written when the folder cannot be made.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && platform::WriteFileBytes(path, reply);
}

void LoadShareIndex(std::span<const std::uint8_t> reply, std::vector<ShareItem>& items) {
    items.clear();
    // The items are cleared first, so any reply that fails a check leaves `items` empty.
    if (const auto header = IndexHeader(reply); header && ReadShareItems(reply, *header, items))
        Normalize(items, true);
}

void LoadShareIndexFile(std::vector<ShareItem>& items) {
    items.clear();
    const QString path = ShareIndexPath();
    const auto bytes = platform::ReadFileBytes(path, kLargestIndex);
    if (!bytes)
        return;
    const auto header = IndexHeader(*bytes);
    if (!header)
        return;
    if (ReadShareItems(*bytes, *header, items))
        Normalize(items, false);
    else
        QFile::remove(path);
}

int GetShareIndexCount() {
    const auto bytes = platform::ReadFileBytes(ShareIndexPath(), kLargestIndex);
    if (!bytes)
        return 0;
    const auto header = IndexHeader(*bytes);
    // Only the header is checked here; the items themselves are not decoded, just counted.
    return header && ItemCountFits(*header, bytes->size()) ? header->CountOrScore : 0;
}

} // namespace online
