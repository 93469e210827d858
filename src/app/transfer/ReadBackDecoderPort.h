#pragma once

#include "data/CodeSet.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The decoding of what a read brought back: the model the head names, and the
// pages decoded into the code set. The program decodes with the image
// decoders; window tests script the answers.
namespace app {

struct ReadBackHeadInfo {
    bool Complete = false; // the data hold the head
    std::uint16_t ModelId = 0;
    bool NotCheckPassed = false; // family 1: the head's inverted model id matches
    bool Decodable = false;      // the head passes its checks and no test flag is set
};

enum class ReadBackResult {
    Decoded,   // every page decoded
    HeadOnly,  // the key code area was not read: pages named from the head only
    Damaged,   // the key code area is damaged or a key did not decode
    NotDecoded // the head says not to decode
};

class ReadBackDecoderPort {
public:
    virtual ~ReadBackDecoderPort() = default;
    virtual ReadBackHeadInfo head(std::span<const std::uint8_t> data, bool usb) = 0;
    // Decodes into `codes`, whose model is the one to decode against.
    virtual ReadBackResult decode(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                                  CodeSet& codes) = 0;
};

} // namespace app
