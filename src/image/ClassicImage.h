#pragma once

#include "data/CodeSet.h"
#include "image/ProtocolBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The download image of a family-0 remote (one written through a programming
// adapter). The image goes to device address 16 on, so every address stored in
// it is its image offset plus 16. Integers are little-endian.
//
//   0            the 32-byte head (below)
//   32           S, the page count (at most 4)
//   33           4 slots of 3 bytes: address of the page's first key record,
//                record size R (0 when the page has no coded key)
//   45           F addresses of the protocol blocks, then the blocks
//   then         per page with R > 0: a 14-byte key bitmap (bit code - base,
//                base 1, or 9 when every key code of the model is above 8), then
//                its key records in ascending key code order: protocol number,
//                the key's code bytes, zeros up to R bytes
//   T            brand and model text of the pages
//   then         when head byte 29 is not 0: the protocol number of each block
//   then         16-bit sum of every byte before it, then that sum inverted
//
// Head: 0 code number per page (FFFF unless a library page), 8 mode per page
// (0 library, 1 user database, 2 other), 12 T, 14 text length, 15 coded keys per
// page, 19 S, 20 model id, 24 test flag, 25 AA FF, 27 8-bit sum of bytes 32 to
// T - 1, 28 check byte of bytes 0 to 27, 29 F when some page is not from the
// library (else 0), 30 T.

inline constexpr int kClassicMaxPages = 4;
inline constexpr std::size_t kClassicHeadSize = 32;
inline constexpr std::size_t kClassicSlotsAt = 33;
inline constexpr std::size_t kClassicSlotSize = 3;
inline constexpr std::size_t kClassicBlockAddressesAt = 45;
inline constexpr std::size_t kClassicBitmapSize = 14;
inline constexpr int kClassicBitmapBits = 112;
inline constexpr std::size_t kClassicAddressBase = 16;
inline constexpr std::size_t kClassicMaxRecordSize = 255;
inline constexpr int kClassicImageLastIndex = 4096; // the remote's memory

// Head fields.
inline constexpr std::size_t kHeadModesAt = 8, kHeadTextAt = 12, kHeadTextLengthAt = 14,
                             kHeadKeyCountsAt = 15, kHeadSlotCountAt = 19, kHeadModelAt = 20,
                             kHeadTestAt = 24, kHeadMarkAt = 25, kHeadCodeSumAt = 27, kHeadCheckAt = 28,
                             kHeadProtocolCountAt = 29, kHeadCodeEndAt = 30;

// Language text shown when a model has more pages than the image holds.
inline constexpr int kTooManyClassicPagesText = 1020;

enum class ClassicImageStatus {
    Built,
    NoCodes,         // no key has a code
    ProtocolRefused, // a protocol gets no block
    TooManyPages,    // more than four pages
    BeyondLimits     // a record or an address does not fit
};

struct ClassicImageResult {
    ClassicImageStatus Status = ClassicImageStatus::Built;
    std::string Pid; // the refused protocol
    BlockRefusal Refusal = BlockRefusal::None;
};

// The first key code of the bitmap: 9 when every key code of the model is above 8, else 1.
int ClassicKeyBase(const CodeSet& info);

// The protocols of the code set's pages in order of first use, each with its
// keys and the parameters every key shares.
std::vector<BlockProtocol> CollectClassicProtocols(const CodeSet& info);

// Composes the image of compiled protocols; empty when a record or an address
// does not fit.
std::vector<std::uint8_t> ComposeClassicImage(const CodeSet& info,
                                              const std::vector<BlockProtocol>& protocols);

// Builds the image into info.ImageData (and its length into info.ImageLength);
// on any failure both keep what they held. Shows no message.
ClassicImageResult MakeClassicImage(CodeSet& info);

// MakeClassicImage telling the user why an image was not built: "no Data!",
// the refused protocol's id followed by " error!", or a language text.
bool BuildClassicImage(CodeSet& info);
