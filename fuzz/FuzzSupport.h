#pragma once

// What the fuzz targets share: a failed round trip aborts (so libFuzzer keeps the
// input), temporary files for readers that take a path, and the default data set.

#include "data/CodeSet.h"
#include "platform/BinaryIO.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// Stops the run with the message when a property that must hold does not.
void Require(bool condition, const char* what);

// The input as a span of bytes.
inline std::span<const std::uint8_t> Input(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

// Writes the bytes to a file of that name in this process's temporary folder
// and returns its path.
QString WriteTempFile(const QString& name, std::span<const std::uint8_t> bytes);

// The file's bytes; empty when it cannot be read.
platform::Bytes ReadTempFile(const QString& path);

// A zlib stream of the bytes, made quickly: the readers only need it valid.
platform::Bytes Deflated(std::span<const std::uint8_t> bytes);

// Messages the readers show go nowhere.
void SilenceMessages();

// Loads the default protocol library into the protocol table, once.
void LoadDefaultProtocolTable();

// The remote the read-back target decodes into: four pages of 43 keys with key
// codes 1 to 43, no code on any key.
CodeSet ReadBackRemote(bool usb, bool shift);

// Reads fields from the front of the input; past the end every field is 0.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> input) : input_(input) {}
    std::uint8_t u8();
    std::int32_t i32();
    std::span<const std::uint8_t> rest() { return input_.subspan(at_); }
    bool empty() const { return at_ >= input_.size(); }

private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

} // namespace fuzz
