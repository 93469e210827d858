// The inflated content of a protocol library. The header's length and check value
// are put right before the bytes are compressed, so mutations reach the directory
// and the format records instead of failing the header checks.
#include "FuzzSupport.h"

#include "data/LibraryCipher.h"
#include "data/ProtocolLibrary.h"

#include <string>

namespace {

// The header: magic, count, name (39 bytes and its length), length at 48, check
// value at 72.
void FixHeader(platform::Bytes& content) {
    if (content.size() < ProtocolLibHeaderSize)
        return;
    platform::PutLE<std::int32_t>(content.data(), ProtocolLibMagic);
    const auto length = static_cast<std::int64_t>(content.size());
    platform::PutLE<std::int64_t>(content.data() + 48, length);
    platform::ByteReader reader(content);
    reader.skip(4);
    const std::int32_t count = reader.i32();
    const std::string name = reader.shortStr(ProtocolLibNameCapacity);
    platform::PutLE<std::int32_t>(content.data() + 72,
                                  LibraryCheckValue(count, ProtocolLibMagic, name, length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Bytes content(data, data + size);
    FixHeader(content);
    LibraryFileContent read;
    ReadProtocolLibraryBytes(fuzz::Deflated(content), true, read);
    return 0;
}
