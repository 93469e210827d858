#pragma once

#include "platform/BinaryIO.h"

#include <cstddef>
#include <span>

// Whole-stream zlib compression, as the compressed data files use it.
namespace platform {

// The default cap on an inflated file: far above any data file of the program,
// low enough that a damaged or hostile file cannot exhaust memory.
inline constexpr std::size_t kMaxInflatedSize = 64u * 1024u * 1024u;

enum class InflateResult { Ok, NotZlib, Truncated, TooLarge };

// Inflates one complete zlib stream. Bytes after the end of the stream are ignored.
InflateResult InflateZlib(std::span<const std::uint8_t> input, Bytes& output,
                          std::size_t maxOutput = kMaxInflatedSize);

Bytes DeflateZlib(std::span<const std::uint8_t> input, int level = 9);

} // namespace platform
