/*
 * Decodes the key codes of a family-1 data block back into a code set. SplitChipTables cuts out
 * each protocol's chip table, and UsbImageReader walks the slots of pages without a library code,
 * resetting each such page once and reaching every key's record through the slot's key table.
 * DecodeKey plays the record's code bytes through TableReplayer, which reads symbol and literal
 * timings from the chip table and runs its op list, then identifies the durations with
 * IdentifyReplay against the format named by the protocol number. PID 119 is instead checked by
 * compiling it again. DecodeUsbImage runs the reader with the shared engine limited to one frame
 * try.
 */
#include "image/UsbImageDecoder.h"

#include "data/ProtocolLibrary.h"
#include "image/ChipFormatTable.h"
#include "image/DownloadImage.h"
#include "image/ReplayDecoding.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Timing = std::vector<std::int64_t>;

// PID 292 replaces the tolerance after the replay, so its 0.075 overrides whatever the chip
// table's timings chose.
constexpr std::uint16_t Pid119Number = 119, Pid292Number = 292;
constexpr double DecoderTolerance = 0.16, Pid292Tolerance = 0.075;
// A macro step's delay byte counts 50 ms units; reset keys get 500 ms. Key codes 20 to 23 are the
// macro steps.
constexpr int DelayUnitMs = 50;
constexpr int DefaultDelayMs = 500;
constexpr int FirstMacroStepCode = 20, LastMacroStepCode = 23;

// Table header bytes.
constexpr std::size_t HeaderSize = 13;
// Carrier byte 0 means none, any other value gives 1,000,000 / (263 - byte) Hz; byte 4 gives 1 to
// 4 bits per digit; the op list starts at the offset in byte 9 and has the length in byte 5.
constexpr std::size_t VariantCountAt = 0, ClassAt = 1, CarrierAt = 2, BitsAt = 4, OpLengthAt = 5,
                      OpListAt = 9;
// General layout: byte 12 is where the one-byte literal offsets begin (symbol offsets fill 13 up
// to it), byte 10 is where the symbol count nibbles begin and so where the literal offsets end,
// and byte 11 is where the literal count nibbles begin.
constexpr std::size_t SymbolNibblesAt = 10, LiteralNibblesAt = 11, LiteralOffsetsAt = 12;
// Compact layout, chosen when the class byte's low nibble is 2: byte 10 is where the literal
// timings begin, and bytes 11 and 12 give the durations of each symbol and of each literal.
constexpr std::size_t LiteralTimingsAt = 10, SymbolDurationsAt = 11, LiteralDurationsAt = 12;
constexpr int CompactClass = 2;

// Space timing as the chip replays it: the long-space and short-space
// corrections added back; without a carrier a space below the shortest the
// chip plays is 90 microseconds.
constexpr std::int64_t LongSpaceFrom = 1350, LongSpaceCorrection = 90, ShortSpaceCorrection = 33,
                       MinSpaceTicks = 285, ShortestSpaceTicks = 270;
// Stored ticks become microseconds by dividing by 3 after these corrections.
constexpr std::int64_t MarkCorrection = 52, MinMarkTicks = 4, ShortestMark = 10;

// Op 0x25 plays literal 0 instead of 5 when byte 0 is nonzero.
constexpr std::uint8_t VariantOp = 0x25;

// With a carrier, 1000 ticks give 1033 and 2000 give 2090; without one, 200 ticks give 270.
std::int64_t SpaceFromTicks(bool hasCarrier, std::int64_t t) {
    if (!hasCarrier && t < MinSpaceTicks)
        return ShortestSpaceTicks;
    return t + (t >= LongSpaceFrom ? LongSpaceCorrection : ShortSpaceCorrection);
}

// The bytes hold `size` bytes from `at`.
bool Fits(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    // Written so that `at + size` cannot overflow.
    return at <= bytes.size() && size <= bytes.size() - at;
}

// A little-endian value of 1 to 4 bytes.
std::optional<std::uint32_t> ValueAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    // Bytes 01 02 03 read with size 3 give 0x030201.
    if (size > 4 || !Fits(bytes, at, size))
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Ticks of a stored space: the 16-bit two's complement of its low bits, then bits 16 to 23.
std::int64_t StoredSpaceTicks(std::uint32_t entry) {
    // Entry 0x02FF00 gives 0x100 + 2 × 0x10000 = 131328 ticks; a zero low word adds nothing rather
    // than 0x10000.
    return ((0x10000 - (entry & 0xFFFF)) & 0xFFFF) + ((entry >> 16) & 0xFF) * 0x10000;
}

// Bytes of a duration list of `count` entries in the compact layout (marks of
// 2 bytes and spaces of 3, alternating from a mark).
std::size_t CompactBytes(std::size_t count) {
    // Three entries take two marks and one space, 4 + 3 = 7 bytes; zero entries take none.
    return (count + 1) / 2 * 2 + count / 2 * 3;
}

// Replays one chip table over one key's code bytes into microsecond durations, marks positive and
// spaces negative; Run is called once, then Take.
class TableReplayer {
public:
    explicit TableReplayer(std::span<const std::uint8_t> table) : t_(table) {}

    bool Run(std::span<const std::uint8_t> code, std::int32_t& carrierHz, double& tolerance) {
        if (t_.size() < HeaderSize || t_[BitsAt] < 1 || t_[BitsAt] > 4)
            return false;
        // Byte 237 gives 1,000,000 / 26, rounded to 38462 Hz; byte 163 gives 10000.
        carrierHz = t_[CarrierAt] == 0 ? 0
                                       : static_cast<std::int32_t>(platform::RoundHalfEvenToInt64(
                                             1000000.0 / (263 - t_[CarrierAt])));
        bits_ = t_[BitsAt];
        // One timing list per digit value, 2 to the bits; lists that no table entry fills stay
        // empty and play nothing.
        symbols_.assign(std::size_t{1} << bits_, {});
        const bool read = (t_[ClassAt] & 0x0F) == CompactClass ? ReadCompact() : ReadGeneral();
        // The op list must lie inside the table.
        if (!read || t_.size() < std::size_t{t_[OpListAt]} + t_[OpLengthAt])
            return false;
        AdjustTolerance(tolerance);
        return Play(t_.subspan(t_[OpListAt], t_[OpLengthAt]), code);
    }

    DurationList Take() { return out_.Take(); }

private:
    // Offset bytes and count nibbles lead to the timings of each symbol and literal.
    bool ReadGeneral() {
        const std::size_t literalOffsets = t_[LiteralOffsetsAt];
        // The symbol count is the number of offset bytes between 13 and the literal offsets, at
        // most one per digit value; the literal count is the number of bytes between the literal
        // offsets and the symbol nibbles.
        if (literalOffsets < HeaderSize || literalOffsets - HeaderSize > symbols_.size() ||
            t_[SymbolNibblesAt] < literalOffsets)
            return false;
        const std::size_t symbolCount = literalOffsets - HeaderSize;
        const std::size_t literalCount = t_[SymbolNibblesAt] - literalOffsets;
        literals_.resize(literalCount);
        // Each symbol's list starts at its offset byte and holds as many durations as its nibble
        // counts.
        for (std::size_t i = 0; i < symbolCount; ++i)
            if (!ReadGeneralList(t_[HeaderSize + i], Nibble(t_[SymbolNibblesAt], i), symbols_[i]))
                return false;
        for (std::size_t j = 0; j < literalCount; ++j) {
            const std::optional<std::uint32_t> offset = ValueAt(t_, literalOffsets + j, 1);
            if (!offset || !ReadGeneralList(*offset, Nibble(t_[LiteralNibblesAt], j), literals_[j]))
                return false;
        }
        return true;
    }

    std::optional<std::size_t> Nibble(std::size_t at, std::size_t index) const {
        const std::optional<std::uint32_t> byte = ValueAt(t_, at + index / 2, 1);
        if (!byte)
            return std::nullopt;
        // Even indexes take the low nibble: index 3 is the high nibble of byte at + 1.
        return index % 2 == 0 ? (*byte & 15) : (*byte >> 4);
    }

    bool ReadGeneralList(std::size_t at, std::optional<std::size_t> count, Timing& list) const {
        if (!count)
            return false;
        // Entries alternate between mark and space by position, but only pushed durations count
        // toward the nibble; a count of 0 reads no bytes.
        for (std::size_t entry = 0; list.size() < *count; ++entry) {
            if (entry % 2 == 0) {
                const std::optional<std::uint32_t> w = ValueAt(t_, at, 2);
                if (!w)
                    return false;
                at += 2;
                // A skipped word still moves on to a space entry, so a list can open with a space.
                if (*w == 0)
                    continue; // an empty mark before a space
                // Marks are stored as 0x10000 minus ticks: 0xFC00 gives 1024 ticks and (1024 + 52)
                // / 3 = 358; under 4 ticks gives 10.
                const std::int64_t m = 0x10000 - std::int64_t{*w};
                list.push_back(m < MinMarkTicks ? ShortestMark : (m + MarkCorrection) / 3);
            } else {
                const std::optional<std::uint32_t> s = ValueAt(t_, at, 3);
                if (!s)
                    return false;
                at += 3;
                list.push_back(-(SpaceFromTicks(t_[CarrierAt] != 0, StoredSpaceTicks(*s)) / 3));
            }
        }
        return true;
    }

    // Every symbol and every literal has the same number of durations, marks first.
    bool ReadCompact() {
        // Every symbol takes the same number of bytes: with 2 durations that is 5, so literal
        // timings at 33 leave room for (33 - 13) / 5 = 4 symbols; symbols beyond 2 to the bits are
        // not read.
        const std::size_t symbolBytes = CompactBytes(t_[SymbolDurationsAt]);
        const std::size_t literalBytes = CompactBytes(t_[LiteralDurationsAt]);
        const std::size_t literalsAt = t_[LiteralTimingsAt];
        if (symbolBytes == 0 || literalsAt < HeaderSize || t_[OpListAt] < literalsAt)
            return false;
        const std::size_t symbolCount = std::min((literalsAt - HeaderSize) / symbolBytes, symbols_.size());
        for (std::size_t i = 0; i < symbolCount; ++i)
            if (!ReadCompactList(HeaderSize + i * symbolBytes, t_[SymbolDurationsAt], symbols_[i]))
                return false;
        // Literals fill the bytes from their offset up to the op list, and a remainder smaller
        // than one literal is ignored; zero literal durations give no literals.
        const std::size_t literalCount = literalBytes == 0 ? 0 : (t_[OpListAt] - literalsAt) / literalBytes;
        literals_.resize(literalCount);
        for (std::size_t j = 0; j < literalCount; ++j)
            if (!ReadCompactList(literalsAt + j * literalBytes, t_[LiteralDurationsAt], literals_[j]))
                return false;
        return true;
    }

    bool ReadCompactList(std::size_t at, std::size_t count, Timing& list) const {
        for (std::size_t entry = 0; entry < count; ++entry) {
            const std::size_t size = entry % 2 == 0 ? 2 : 3;
            const std::optional<std::uint32_t> value = ValueAt(t_, at, size);
            if (!value)
                return false;
            at += size;
            // Unlike the general layout, a zero word is still a mark and short marks get no floor.
            if (size == 2)
                list.push_back((0x10000 + MarkCorrection - std::int64_t{*value}) / 3);
            else
                list.push_back(-(SpaceFromTicks(t_[CarrierAt] != 0, StoredSpaceTicks(*value)) / 3));
        }
        return true;
    }

    void AdjustTolerance(double& tolerance) const {
        // A first symbol duration under 20 microseconds, or none at all, gives 0.22 and one under
        // 50 gives 0.15; otherwise the caller's value stays.
        const std::int64_t first = symbols_[0].empty() ? 0 : std::llabs(symbols_[0][0]);
        if (first < 20)
            tolerance = 0.22;
        else if (first < 50)
            tolerance = 0.15;
    }

    // Bits rounded up to bytes: 3 digits of 3 bits need 9 bits, so 2 bytes.
    std::size_t DataBytes(int digits) const { return (static_cast<std::size_t>(digits) * bits_ + 7) / 8; }

    // Data and gaps: the gap bytes follow every data byte of the key.
    bool Play(std::span<const std::uint8_t> ops, std::span<const std::uint8_t> code) {
        // Gaps are read after all data bytes: two 8-digit fields of 1 bit take one byte each, so
        // the first gap starts at code byte 2.
        std::size_t gap = 0;
        for (const std::uint8_t op : ops)
            if ((op & 0xE0) == 0xC0)
                gap += DataBytes((op & 0x1F) + 1);
        std::size_t data = 0;
        for (const std::uint8_t op : ops) {
            bool ok = true;
            // 0xC0 to 0xDF take their digits from the code; 0xE0 and above are enumerated fields
            // that take no bytes, so each of their digits plays symbol 0.
            if (op >= 0xC0) {
                const int digits = (op & 0x1F) + 1;
                const bool enumerated = op >= 0xE0;
                const std::size_t count = enumerated ? 0 : DataBytes(digits);
                if (data + count > code.size())
                    return false;
                ok = Emit(code.subspan(data, count), digits);
                data += count;
            } else if (op >= 0x80) {
                continue;
            } else if (op >= 0x40) {
                ok = PlayGap(code, gap);
            } else {
                // Below 0x40 the low five bits name a literal; an index beyond the literals plays
                // nothing.
                ok = PlayLiteral(op == VariantOp && t_[VariantCountAt] > 0 ? 0 : op & 0x1F);
            }
            // A false here means the replay grew past kMaxReplayMicroseconds.
            if (!ok)
                return false;
        }
        return true;
    }

    // Digits from the lowest bits up, bits_ bits each; bytes past the end are 0.
    bool Emit(std::span<const std::uint8_t> bytes, int digits) {
        for (int d = 0; d < digits; ++d) {
            std::size_t symbol = 0;
            for (int b = 0; b < bits_; ++b) {
                // With 2 bits a digit, digit 1 uses bits 2 and 3 of byte 0.
                const std::size_t bit = static_cast<std::size_t>(d * bits_ + b);
                if (bit / 8 < bytes.size() && ((bytes[bit / 8] >> (bit % 8)) & 1) != 0)
                    symbol |= std::size_t{1} << b;
            }
            for (const std::int64_t v : symbols_[symbol])
                if (!out_.Append(v))
                    return false;
        }
        return true;
    }

    // A gap's length comes from the code; a code holding fewer gaps than the
    // op list plays gives the last one again.
    bool PlayGap(std::span<const std::uint8_t> code, std::size_t& at) {
        // With an 8-byte code and gaps from byte 5, the first gap reads bytes 5 to 7 and a second
        // reads them again; when there are fewer than 3 bytes to step back over, nothing is played
        // and the replay goes on.
        if (code.size() < at + 3) {
            if (at < 3)
                return true;
            at -= 3;
        }
        const std::optional<std::uint32_t> stored = ValueAt(code, at, 3);
        if (!stored)
            return true;
        at += 3;
        // Gaps get no long- or short-space correction, unlike spaces from the table.
        return out_.Append(-(StoredSpaceTicks(*stored) / 3));
    }

    bool PlayLiteral(std::size_t n) {
        if (n >= literals_.size())
            return true;
        for (const std::int64_t v : literals_[n])
            if (!out_.Append(v))
                return false;
        return true;
    }

    // A view: the table must outlive the replayer.
    std::span<const std::uint8_t> t_;
    int bits_ = 1;
    std::vector<Timing> symbols_;
    std::vector<Timing> literals_;
    ReplayList out_;
};

// Bit `width - 1` down to 0 of a field written with Pid0119Field: the nibble
// 7 for a 1, 8 for a 0.
std::optional<std::int64_t> Pid0119Bits(std::uint32_t field, int width) {
    // Width 3 and field 0x787 give nibbles 7, 8, 7 and so 0b101 = 5; any other nibble refuses the
    // field.
    std::int64_t value = 0;
    for (int bit = width - 1; bit >= 0; --bit) {
        const unsigned nibble = (field >> (4 * bit)) & 15;
        if (nibble != 7 && nibble != 8)
            return std::nullopt;
        value = value << 1 | (nibble == 7 ? 1 : 0);
    }
    return value;
}

// The slots of the data block: key tables, records and what the slot block counts.
class UsbImageReader {
public:
    // Walks the slots of the data block, decoding the keys of each page that has no library code
    // into the code set through the slot's key table and the protocol's chip table.
    UsbImageReader(std::span<const std::uint16_t> numbers, std::span<const std::uint8_t> area,
                   std::span<const std::uint8_t, 47> slotBlock, CodeSet& info)
        : numbers_(numbers), area_(area), slotBlock_(slotBlock), info_(info),
          formats_(FormatsOfProtocolNumbers(numbers)), tables_(SplitChipTables(area)) {}

    bool Run() {
        // The data block begins with the slot count, then one 2-byte key table offset per slot; an
        // empty area decodes nothing and counts as success.
        const std::optional<std::uint32_t> slotCount = ValueAt(area_, 0, 1);
        if (!slotCount)
            return true;
        const int pages = std::min<int>(info_.PageCount, kImageMaxPages);
        // With shift, slot positions pages to 2 × pages - 1 are the shift layers of pages 0
        // onward.
        const int layers = info_.HasShift ? 2 * pages : pages;
        std::vector<bool> reset(static_cast<std::size_t>(pages), false);
        for (int pos = 0; pos < static_cast<int>(*slotCount) && pos < layers && pos < kImageMaxSlots; ++pos) {
            const int page = pos < pages ? pos : pos - pages;
            // Pages with a library code number, and empty slots, are left alone.
            if (info_.PageCodeNumber[static_cast<std::size_t>(page)] != -1 ||
                slotBlock_[kSlotKeyCountsAt + static_cast<std::size_t>(pos)] == 0)
                continue;
            // A page whose codes are all on its shift layer is reset as well.
            if (!reset[static_cast<std::size_t>(page)]) {
                // A page is reset only once, so decoding its shift layer does not wipe its normal
                // layer's keys.
                ResetPage(page);
                reset[static_cast<std::size_t>(page)] = true;
            }
            const std::optional<std::uint32_t> keyTable =
                ValueAt(area_, 1 + 2 * static_cast<std::size_t>(pos), 2);
            if (keyTable)
                DecodeSlot(*keyTable, page, pos >= pages);
        }
        // False only when some key's identification failed; unreadable records are skipped without
        // affecting it.
        return decoded_;
    }

private:
    void ResetPage(int page) {
        // Keys are cleared, each gets the default 500 ms delay, and the page code becomes "null".
        ResetPageKeys(info_, page, true);
        for (ColumnCode& key : info_.Keys[static_cast<std::size_t>(page)])
            key.Delay = DefaultDelayMs;
        info_.PageCode[static_cast<std::size_t>(page)] = "null";
    }

    void DecodeSlot(std::size_t keyTable, int page, bool shift) {
        // A key table holds the number of key codes, then a 2-byte record offset per code from 1;
        // a record holds a format number counted from 1, a length byte and the code bytes.
        const std::optional<std::uint32_t> codes = ValueAt(area_, keyTable, 1);
        std::vector<ColumnCode>& keys = info_.Keys[static_cast<std::size_t>(page)];
        for (std::size_t t = 0; codes && t < info_.KeyCount && t < info_.KeyList.size(); ++t) {
            const int c = info_.KeyList[t].KeyCode;
            // Shift entries lie KeyCount places behind the normal ones.
            const std::size_t entry = shift ? info_.KeyCount + t : t;
            if (c < 1 || c > static_cast<int>(*codes) || entry >= keys.size())
                continue;
            const std::optional<std::uint32_t> record =
                ValueAt(area_, keyTable + 1 + 2 * static_cast<std::size_t>(c - 1), 2);
            if (!record || *record == 0)
                continue;
            const std::optional<std::uint32_t> format = ValueAt(area_, *record, 1);
            const std::optional<std::uint32_t> length = ValueAt(area_, *record + 1, 1);
            if (!format)
                continue;
            const bool macroStep = c >= FirstMacroStepCode && c <= LastMacroStepCode;
            // Handled before the zero-format check because a delay of 0 units is a valid step. Run
            // processes normal slots before shift slots, so the step's own code is already decoded
            // when its delay arrives.
            if (info_.HasMac && shift && macroStep) {
                PutMacroStepDelay(keys[t], keys[entry], *format);
                continue;
            }
            if (*format == 0 || !length || *length == 0)
                continue;
            if (!Fits(area_, *record + 2, *length))
                continue;
            // MacroSet lands on page 0's key whatever page the slot belongs to; at() throws when
            // page 0 has fewer keys.
            if (DecodeKey(*format - 1, area_.subspan(*record + 2, *length), keys[entry]) && info_.HasMac &&
                macroStep)
                info_.Keys[0].at(t).MacroSet = true;
        }
    }

    // A macro step's record on the shift layer holds the step's delay in place
    // of a format number (0 for a step under 50 ms); the step and its shift
    // entry take the delay. The shift entry is the same step again, so it takes
    // the code decoded on the normal layer: programming what was read then
    // writes the delay once more.
    static void PutMacroStepDelay(ColumnCode& step, ColumnCode& shiftEntry, std::uint32_t delayUnits) {
        // At most 255 units, 12750 ms, which fits 16 bits; 10 units give 500 ms.
        step.Delay = static_cast<std::int16_t>(delayUnits * DelayUnitMs);
        shiftEntry.Delay = step.Delay;
        if (step.FormatIndex < 0)
            return;
        shiftEntry.FormatIndex = step.FormatIndex;
        shiftEntry.Pid = step.Pid;
        shiftEntry.ProtocolName = step.ProtocolName;
        shiftEntry.Params = step.Params;
    }

    // True when the key got a code.
    bool DecodeKey(std::size_t number, std::span<const std::uint8_t> code, ColumnCode& key) {
        // Out-of-range numbers, unknown protocols and replays of one duration or less return false
        // without clearing decoded_, so they do not fail the whole decoding.
        if (number >= tables_.size() || number >= numbers_.size() || formats_[number] < 0)
            return false;
        const int format = formats_[number];
        // PID 119 codes are not replayed: their two values are read from the nibbles and confirmed
        // by compiling them again.
        if (numbers_[number] == Pid119Number) {
            std::int64_t first = 0;
            std::int64_t second = 0;
            if (!Pid0119Params(code, first, second)) {
                decoded_ = false;
                return false;
            }
            PutFormatOnly(format, key);
            key.Params[0] = first;
            key.Params[1] = second;
            return true;
        }
        // This stays 0.16 unless AdjustTolerance chooses another value from the table's first
        // symbol.
        double tolerance = DecoderTolerance;
        std::int32_t carrier = 0;
        const DurationList durations = ReplayFormatCode(code, tables_[number], carrier, tolerance);
        if (durations.size() <= 1)
            return false;
        if (numbers_[number] == Pid292Number)
            tolerance = Pid292Tolerance;
        const std::optional<Identification> result = IdentifyReplay(durations, carrier, format, tolerance);
        if (!result) {
            decoded_ = false;
            return false;
        }
        PutDecodedKey(*result, key);
        return true;
    }

    std::span<const std::uint16_t> numbers_;
    std::span<const std::uint8_t> area_;
    std::span<const std::uint8_t, 47> slotBlock_;
    CodeSet& info_;
    std::vector<int> formats_;
    std::vector<Bytes> tables_;
    bool decoded_ = true;
};

} // namespace

DurationList ReplayFormatCode(std::span<const std::uint8_t> code, std::span<const std::uint8_t> table,
                              std::int32_t& carrierHz, double& tolerance) {
    // Cleared first, so a table that fails its header check reports no carrier.
    carrierHz = 0;
    TableReplayer replayer(table);
    if (!replayer.Run(code, carrierHz, tolerance))
        return {};
    return replayer.Take();
}

// The area holds the slot count, two bytes per slot, the table count, then a 2-byte offset per
// table; at each offset lie a length byte, the table and a checksum byte that is not copied. With
// two slots the count is at 5 and the offsets start at 6. Tables out of bounds stay empty, so
// indexes keep matching the protocol numbers.
std::vector<std::vector<std::uint8_t>> SplitChipTables(std::span<const std::uint8_t> area) {
    std::vector<Bytes> tables;
    const std::optional<std::uint32_t> slotCount = ValueAt(area, 0, 1);
    if (!slotCount)
        return tables;
    const std::size_t countAt = 1 + 2 * std::size_t{*slotCount};
    const std::optional<std::uint32_t> count = ValueAt(area, countAt, 1);
    if (!count)
        return tables;
    tables.resize(*count);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::optional<std::uint32_t> offset = ValueAt(area, countAt + 1 + 2 * i, 2);
        const std::optional<std::uint32_t> length = offset ? ValueAt(area, *offset, 1) : std::nullopt;
        // The table and its checksum behind the length byte.
        if (!length || !Fits(area, *offset + 1, std::size_t{*length} + 1))
            continue;
        tables[i].assign(area.begin() + static_cast<std::ptrdiff_t>(*offset + 1),
                         area.begin() + static_cast<std::ptrdiff_t>(*offset + 1 + *length));
    }
    return tables;
}

bool Pid0119Params(std::span<const std::uint8_t> code, std::int64_t& first, std::int64_t& second) {
    if (code.size() != Pid0119CodeSize)
        return false;
    // The 7-bit value comes from the nibbles of bytes 1 to 4, the 5-bit one from bytes 5 to 7.
    const std::optional<std::int64_t> a = Pid0119Bits(*ValueAt(code, 1, 4), 7);
    const std::optional<std::int64_t> b = Pid0119Bits(*ValueAt(code, 5, 3), 5);
    if (!a || !b)
        return false;
    KeyParamEntry entry;
    entry.Values[0] = *a;
    entry.Values[1] = *b;
    Bytes table;
    Bytes expected;
    // Compiling the values again and comparing every byte rejects a code whose other bytes differ
    // from what those values produce.
    MakePid0119Data(Pid0119, std::span<const KeyParamEntry>(&entry, 1), table, expected);
    if (!std::equal(expected.begin(), expected.end(), code.begin(), code.end()))
        return false;
    first = *a;
    second = *b;
    return true;
}

bool DecodeUsbImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> area,
                    std::span<const std::uint8_t, 47> slotBlock, CodeSet& info) {
    // Held for the whole run, so every identification tries one repetition count, and the old
    // setting returns even on an exception.
    const SingleFrameTry tries;
    return UsbImageReader(protocolNumbers, area, slotBlock, info).Run();
}
