#pragma once

#include "platform/BinaryIO.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace platform {

// The whole content of a file; nothing when it cannot be read or holds more
// than `maxSize` bytes (which is checked before anything is read).
std::optional<Bytes> ReadFileBytes(const QString& path,
                                   std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max());

// Who may read a file the program saves.
enum class FileAccess {
    // A replaced file keeps its permissions; a new file gets those of any new
    // file of the user (the umask decides).
    AsBefore,
    // Only its owner may read and write it, whatever it had before (a stored login).
    OwnerOnly,
};

// What a save came to: saved, or failed with the reason in words (the
// system's text for the error, as "No space left on device").
class FileWriteResult {
public:
    static FileWriteResult Saved() { return FileWriteResult(); }
    static FileWriteResult Failed(QString reason);

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};

// Where the content of a streamed save goes, piece by piece. After the first
// failure every further write is refused.
class FileSink {
public:
    virtual ~FileSink() = default;
    // False when the bytes could not be written (or an earlier write failed).
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Abandons the save: the old file stays, and the save fails with `reason`.
    virtual void fail(const QString& reason) = 0;
};

// The one way the program saves a file. The content goes into a new file
// beside the old one, named "<file>.~quzsave-XXXXXXXX~" (eight lowercase
// hexadecimal digits); every write is checked, the new file is flushed to the
// disk and only then renamed over the old one. A failure at any step leaves
// the old file byte for byte as it was (or no file, when there was none),
// removes the new one and tells why.
// The file replaced is the one the system writes when it opens the path: the
// system resolves the folders on the way ("..", ".", links, permissions and
// length limits are its own) and symbolic links at the last name are followed,
// a link to a link too, so every link stays a link, and a last link that names
// no file yet makes the save create the file it names. Where the system would
// not open the path, the save fails with its reason, which the caller shows
// beside the path it saved, and writes nothing: a last name that is a folder,
// empty, "." or "..", a file under something that is no folder, a folder that
// may not be searched, a loop or more links than the system follows (40), a
// path or name too long. A last name that is neither a plain file nor missing
// (a named pipe, a device, a socket) is refused and left as it is, though the
// system might open it.
// The new file takes the old one's place by rename: another hard link of the
// old file keeps the old bytes.
// New files that earlier saves of the same file left when they were cut off (a
// crash, a power cut) are removed first, beside the file reached: plain files
// named exactly so, of this user, with no other link, that no save is writing
// and that were not touched for ten minutes. No other file is ever removed.
FileWriteResult WriteFileBytes(const QString& path, std::span<const std::uint8_t> data,
                               FileAccess access = FileAccess::AsBefore);

// The same for content too large to hold at once: `produce` writes it into the
// sink it is given.
FileWriteResult WriteFileStreamed(const QString& path, const std::function<void(FileSink&)>& produce,
                                  FileAccess access = FileAccess::AsBefore);

// The bytes of a QByteArray, for WriteFileBytes.
inline std::span<const std::uint8_t> ByteSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The system's text for an error number.
QString SystemErrorText(int error);

} // namespace platform
