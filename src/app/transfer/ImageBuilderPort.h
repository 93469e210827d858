#pragma once

#include "data/CodeSet.h"

#include <array>
#include <cstdint>
#include <vector>

// The builders of what is written into a remote: the download images of both
// remote families and the one-key test packet. A builder that fails has already
// told the user why where it has something to say; the caller checks sizes.
namespace app {

// One key to send as a test.
struct KeyPacketRequest {
    std::int32_t FormatIndex = -1; // protocol table index; negative = no code
    std::int32_t Mode = 2;         // its low byte goes into the packet
    std::array<std::int64_t, kColumnCodeParamCount> Params{};
    bool CodeOnly = false; // only the code bytes instead of the full packet
};

// What a family-1 build gave.
enum class Family1Build {
    Built,
    Failed,       // no key has a code or a format cannot be compiled: nothing to tell the user
    BeyondLimits, // the pages, keys or codes do not fit an image: too large for the remote
};

class ImageBuilderPort {
public:
    virtual ~ImageBuilderPort() = default;
    // The family-0 image of `codes` into codes.ImageData; false when it cannot be built.
    virtual bool buildFamily0Image(CodeSet& codes) = 0;
    // The family-1 image of `codes` into codes.ImageData and ImageLength; the
    // builder holds its off-screen pulse generator for this call only. It tells
    // the user nothing; the caller does.
    virtual Family1Build buildFamily1Image(CodeSet& codes) = 0;
    // The test packet of one key; false when it cannot be built.
    virtual bool buildKeyPacket(const KeyPacketRequest& key, std::vector<std::uint8_t>& packet) = 0;
};

} // namespace app
