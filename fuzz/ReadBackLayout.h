#pragma once

// What reading a remote that holds an image hands over (device/MemoryTransfer.h),
// for the targets and seeds that feed built images to the read-back decoding.

#include "platform/BinaryIO.h"

#include <cstddef>

namespace fuzz {

struct ReadBackData {
    platform::Bytes bytes;
    std::size_t secondAreaOffset = 0; // where the key code area starts; 0 when it is left out
};

// Family 0: memory 8 to 15, the image's head, the identity word, the text and
// protocol numbers, then (when the head counts protocols) the key code area
// from image offset 32, each read in whole words. Memory the image does not
// fill reads as FF.
ReadBackData ClassicReadBack(const platform::Bytes& image);

// Family 1: the head, the data block from the slot block to the head, then
// (with `keyArea`, when the slot block counts protocols) the data block up to
// the slot block.
ReadBackData UsbReadBack(const platform::Bytes& image, bool keyArea = true);

} // namespace fuzz
