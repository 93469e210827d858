/*
 * Reads and writes the round-trip input's byte layout. Both directions ask RoundTripValueCount how
 * many 32-bit values each key carries. A written input therefore reads back with the same field
 * boundaries only while the protocol table is unchanged between writing and reading.
 */
#include "ImageRoundTripInput.h"

#include "FuzzSupport.h"

#include "data/CodeSet.h"
#include "data/ProtocolLibrary.h"

#include <algorithm>

namespace fuzz {

int RoundTripValueCount(int format) {
    if (ProtocolTable.empty())
        return 0;
    // The format byte wraps around the table, so format 7 with a table of 5 entries picks entry 2.
    const FormatTree& tree = *ProtocolTable[static_cast<std::size_t>(format) % ProtocolTable.size()].Tree;
    std::vector<FormatParam> params;
    tree.CollectParams(false, params);
    // Capped so that a key never carries more values than kColumnCodeParamCount.
    return std::min(static_cast<int>(params.size()), static_cast<int>(kColumnCodeParamCount));
}

RoundTripInput ReadRoundTripInput(std::span<const std::uint8_t> input) {
    FieldReader fields(input);
    RoundTripInput read;
    read.flags = fields.u8();
    read.pages = fields.u8();
    // The key count wraps into 0 to kRoundTripMaxKeys, so a byte of 200 gives 200 % 13 = 5 keys.
    const int keys = fields.u8() % (kRoundTripMaxKeys + 1);
    for (int k = 0; k < keys; ++k) {
        RoundTripKey key;
        key.page = fields.u8();
        key.entry = fields.u8();
        key.format = fields.u8();
        for (int j = 0; j < RoundTripValueCount(key.format); ++j)
            key.values.push_back(static_cast<std::uint32_t>(fields.i32()));
        key.pause = fields.u8();
        read.keys.push_back(std::move(key));
    }
    return read;
}

platform::Bytes WriteRoundTripInput(const RoundTripInput& input) {
    platform::Bytes bytes{input.flags, input.pages, static_cast<std::uint8_t>(input.keys.size())};
    for (const RoundTripKey& key : input.keys) {
        bytes.insert(bytes.end(), {key.page, key.entry, key.format});
        for (int j = 0; j < RoundTripValueCount(key.format); ++j) {
            // A value the key lacks is written as 0, and surplus values are dropped. This makes
            // each key exactly as wide as the reader expects, four little-endian bytes per value.
            const std::uint32_t value = static_cast<std::size_t>(j) < key.values.size() ? key.values[j] : 0;
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        bytes.push_back(key.pause);
    }
    return bytes;
}

} // namespace fuzz
