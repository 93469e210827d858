/*
 * Builds the family-1 test packet for one key. The key's format and code are compiled together and
 * laid out as a one-slot data block, whose slot table offset is patched in once the chip table's
 * length is known. Then either that block or the code bytes alone are placed behind the packet
 * header.
 */
#include "image/SingleKeyPacket.h"

#include "data/ProtocolLibrary.h"
#include "platform/BinaryIO.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxPayload = 0xFFFF;

void Append16(Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

bool MakeSingleKeyPacket(SingleKey& key, CodeDataWork& work) {
    // Cleared first, so every false return leaves it empty.
    key.Packet.clear();
    if (key.FormatIndex < 0 || static_cast<std::size_t>(key.FormatIndex) >= ProtocolTable.size())
        return false;
    const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(key.FormatIndex)].Tree.get();
    const KeyParamEntry entry{key.FormatIndex, tree != nullptr ? tree->ParamCount() : 0, key.Params};
    Bytes table;
    Bytes codes;
    // The code length goes into one byte, so only 1 to 255 code bytes are accepted.
    if (!CompileFormatAndCodes(key.FormatIndex, std::span(&entry, 1), table, codes, work) || codes.empty() ||
        codes.size() > 0xFF)
        return false;
    const std::size_t t = table.size();
    // 6 lead bytes, t table bytes, the key table (3) and the record's format and length bytes:
    // with t = 20 the key table is at 26, the record at 29 and the code at 31.
    const std::size_t codeOffset = 11 + t;
    Bytes payload{1, 0, 0, 1, 6, 0};
    payload.insert(payload.end(), table.begin(), table.end());
    payload.push_back(1);
    Append16(payload, 9 + t);
    payload.push_back(1);
    payload.push_back(static_cast<std::uint8_t>(codes.size()));
    payload.insert(payload.end(), codes.begin(), codes.end());
    platform::PutLE<std::uint16_t>(payload.data() + 1, static_cast<std::uint16_t>(6 + t));
    if (payload.size() > kMaxPayload)
        return false;
    // Any CodeOnly other than 1 sends the full payload; the code offset field is written either
    // way.
    const Bytes& sent = key.CodeOnly == 1 ? codes : payload;
    Bytes packet{0xAA, static_cast<std::uint8_t>(key.CodeOnly == 1 ? 0xF2 : 0xF1), 0xFF};
    Append16(packet, sent.size());
    packet.push_back(static_cast<std::uint8_t>(key.Mode));
    Append16(packet, codeOffset);
    packet.insert(packet.end(), sent.begin(), sent.end());
    key.Packet = std::move(packet);
    return true;
}
