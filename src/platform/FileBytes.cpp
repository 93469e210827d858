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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto size = static_cast<qint64>(data.size());
    return file.write(reinterpret_cast<const char*>(data.data()), size) == size && file.commit();
}

} // namespace platform
