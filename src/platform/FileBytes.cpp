#include "platform/FileBytes.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

std::optional<Bytes> ReadFileBytes(const QString& path, std::uint64_t maxSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) > maxSize)
        return std::nullopt;
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

bool WriteFileBytes(const QString& path, std::span<const std::uint8_t> data) {
    // Unbuffered, so that every write the disk refuses (full, over a size limit)
    // is seen here: with Qt's buffer the data is written out only inside
    // commit(), which can then miss the failure and replace the old file with a
    // shortened one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const char* next = reinterpret_cast<const char*>(data.data());
    auto left = static_cast<qint64>(data.size());
    while (left > 0) {
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            file.cancelWriting();
            return false;
        }
        next += written;
        left -= written;
    }
    return file.commit();
}

} // namespace platform
