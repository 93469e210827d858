#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace platform {

// The whole content of a file; nothing when it cannot be read or holds more
// than `maxSize` bytes.
std::optional<Bytes> ReadFileBytes(const QString& path,
                                   std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max());

// Replaces the file's content with `data`, all or nothing; false when it cannot
// be written.
bool WriteFileBytes(const QString& path, std::span<const std::uint8_t> data);

} // namespace platform
