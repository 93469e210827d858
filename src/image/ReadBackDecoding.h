#pragma once

#include "data/CodeSet.h"

#include <cstddef>
#include <cstdint>
#include <span>

// What a remote's memory read back says: the model its head names, and the
// codes of its pages, decoded into the code set. Loading the model and asking
// the user stay with the caller:
//
//   const ReadBackHead head = ReadBackHeadOf(data, usb);
//   ... load head.ModelId (family 1: when head.NotCheckPassed), or ask ...
//   const ReadBackStatus status = DecodeReadBack(data, secondAreaOffset, info);
//
// Family 0 data: memory 8 to 15, the 32-byte head at 8, a word, the text and
// protocol numbers from 44, and from `secondAreaOffset` the image from its
// offset 32 on. Family 1 data: the 16-byte head, the slot block at 16, the
// text from 63 and the protocol numbers, and from `secondAreaOffset` the data
// block from its offset 0 up to the slot block. `secondAreaOffset` is 0 when
// the key code area was not read.

struct ReadBackHead {
    bool Complete = false; // the data hold the head
    std::uint16_t ModelId = 0;
    bool NotCheckPassed = false; // family 1: head word 6 is the inverse of word 0
    bool TestFlag = false;       // the remote holds the key test pattern
    // Pages are decoded: family 0 with at most four slots, a head passing its
    // check byte and no test flag; family 1 without the test flag.
    bool Decodable = false;
};

ReadBackHead ReadBackHeadOf(std::span<const std::uint8_t> data, bool usb);

enum class ReadBackStatus {
    Decoded,        // pages named from the library and every coded key decoded
    NotDecodable,   // the head says not to decode (or the data end before it): nothing changed
    HeadOnly,       // the key code area was not read: pages named from the library only
    DamagedKeyArea, // the key code area fails its length or sum
    DecodingFailed  // some key decoded to nothing; the others are filled
};

// The language text the caller shows for DamagedKeyArea and DecodingFailed.
inline constexpr int kReadBackFailedText = 56;

// Decodes read-back data of the family of info.IsUsb into the code set, whose
// model the caller has loaded: pages holding library codes are named from the
// library, the brand and model text is set, and the other pages' keys are
// decoded from the key code area.
ReadBackStatus DecodeReadBack(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                              CodeSet& info);
