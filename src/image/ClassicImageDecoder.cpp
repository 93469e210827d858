/*
 * Reads a family-0 image back into a code set. DecodeClassicImage walks each non-library page's
 * slot, finds each key's record through the page bitmap, and turns that record into a format and
 * parameter values. Records of two protocol numbers have their values read straight from their
 * bytes. Any other record is replayed by ClassicReplayer through its protocol block into a signed
 * duration list (marks positive, spaces negative) and handed to IdentifyReplay. The replayer
 * advances cursors into the record and the block's constant area in op order, and it keeps a fill
 * origin that fill pairs and frame boundaries move. Most reads go through ByteAt and WordAt, which
 * yield nothing past the end, so a short block or record ends a replay.
 */
#include "image/ClassicImageDecoder.h"

#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "image/ProtocolBlock.h"
#include "image/ReplayDecoding.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Protocol numbers whose key values are taken directly from the record instead of being replayed
// and identified.
constexpr std::uint16_t Pid292Number = 292, Pid338Number = 338;
// Starting tolerance for each replayed key; AdjustTolerance may change it according to the block's
// symbols.
constexpr double DecoderTolerance = 0.1;

// Timing codes as the remote plays them.
constexpr int WideSymbolsCode = 3, FourSymbolsCode = 5;

std::optional<std::uint8_t> ByteAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at >= bytes.size())
        return std::nullopt;
    return bytes[at];
}

// Little-endian value of size bytes (at most 4), with the wrap test catching a huge at. Example:
// bytes 34 12 05 with size 3 give 0x051234.
std::optional<std::uint32_t> WordAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    if (at + size > bytes.size() || at + size < at)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Plays a key record through its protocol block.
class ClassicReplayer {
public:
    ClassicReplayer(std::span<const std::uint8_t> record, std::span<const std::uint8_t> block)
        : record_(record), block_(block) {}

    // Returns false as soon as a header byte, the timing code, the op list or any op fails;
    // ReplayClassicKey then drops whatever was played.
    bool Run(int formatIndex, double& tolerance) {
        const std::optional<std::uint8_t> type = ByteAt(block_, kBlockTypeAt);
        const std::optional<std::uint8_t> opCount = ByteAt(block_, kBlockOpCountAt);
        if (!type || !opCount || !ReadSymbols(*type & 0x0F, formatIndex))
            return false;
        AdjustTolerance(tolerance);
        n_ = *opCount;
        if (block_.size() < kBlockHeaderSize + n_)
            return false;
        const std::span<const std::uint8_t> ops = block_.subspan(kBlockHeaderSize, n_);
        // The pair table follows the ops with one entry per pair index up to the highest
        // referenced one, and the constant area comes right after it. Example: ops naming pairs 0
        // and 2 give pairs = 3.
        int pairs = 0;
        for (const std::uint8_t op : ops)
            if ((op & 0x80) == 0)
                pairs = std::max(pairs, (op & 0x3F) + 1);
        constants_ = kBlockHeaderSize + n_ + kBlockPairSize * static_cast<std::size_t>(pairs);
        const std::size_t secondFrame = block_[kBlockSecondFrameAt];
        const std::size_t repeatStart = block_[kBlockRepeatStartAt];
        const std::size_t repeatEnd = block_[kBlockRepeatEndAt];
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (!((ops[i] & 0x80) != 0 ? PlayData(ops[i]) : PlayPair(ops[i])))
                return false;
            const std::size_t end = i + 1;
            // After the op that ends the first frame (when that comes before the repeat), or with
            // two symbols the op that ends the repeated part, the fill origin moves to the end, so
            // the next fill measures its period from there.
            if ((end == secondFrame && secondFrame < repeatStart) ||
                (symbols_.size() == 2 && end == repeatEnd && repeatEnd < n_))
                fillFrom_ = out_.size();
        }
        return true;
    }

    DurationList Take() { return out_.Take(); }

private:
    // The symbols from the timing words (units of 6 us) or, with five or more
    // symbols, from the format's own lists.
    bool ReadSymbols(int timingCode, int formatIndex) {
        // Timing codes 8 and 10 play the same as codes 4 and 2.
        timingCode_ = timingCode == 8 ? 4 : timingCode == 10 ? 2 : timingCode;
        if (timingCode_ == WideSymbolsCode)
            return FormatSymbols(formatIndex);
        std::int64_t w[8];
        for (std::size_t i = 0; i < 8; ++i) {
            const std::optional<std::uint32_t> word = WordAt(block_, kBlockWordsAt + 2 * i, 2);
            if (!word)
                return false;
            // Each 16-bit timing word is scaled by kBlockUnit into a duration.
            w[i] = std::int64_t{*word} * kBlockUnit;
        }
        switch (timingCode_) {
        // Code 0 gives two mark-then-space symbols from words 0-1 and 4-5; code 1 reverses symbol
        // 1 to space-then-mark.
        case 0:
            symbols_ = {{w[0], -w[1]}, {w[4], -w[5]}};
            return true;
        case 1:
            symbols_ = {{w[0], -w[1]}, {-w[4], w[5]}};
            return true;
        case 2:
            // Single-duration symbols: symbol 0 is a space and symbol 1 is a mark.
            symbols_ = {{-w[0]}, {w[4]}};
            return true;
        case 4:
            // Code 4 gives two symbols of two mark-space pairs each; code 5 gives four mark-space
            // symbols from consecutive word pairs.
            symbols_ = {{w[0], -w[1], w[2], -w[3]}, {w[4], -w[5], w[6], -w[7]}};
            return true;
        case FourSymbolsCode:
            symbols_ = {{w[0], -w[1]}, {w[2], -w[3]}, {w[4], -w[5]}, {w[6], -w[7]}};
            return true;
        default:
            return false;
        }
    }

    // The format's sixteen lists in microseconds (values times the time unit).
    bool FormatSymbols(int formatIndex) {
        if (formatIndex < 0 || static_cast<std::size_t>(formatIndex) >= ProtocolTable.size())
            return false;
        const FormatRoot* root = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree->RootRecord();
        if (root == nullptr)
            return false;
        for (int i = 0; i < FormatRoot::SymbolListSlots; ++i) {
            // A list that does not parse still adds an empty symbol, so the later lists keep their
            // indexes.
            DurationList list;
            bool ok = false;
            ParseIntList(root->SymbolTiming(i), ',', ok, list);
            std::vector<std::int64_t> symbol;
            if (ok)
                for (const std::int32_t v : list)
                    symbol.push_back(std::int64_t{v} * root->TimeUnit());
            symbols_.push_back(std::move(symbol));
        }
        return true;
    }

    void AdjustTolerance(double& tolerance) const {
        // Magnitude of symbol 0's first duration, or 0 when that symbol is empty.
        const std::int64_t first = symbols_[0].empty() ? 0 : std::llabs(symbols_[0][0]);
        // Example: a code-2 symbol 0 space of 600 sets 0.06, and since 600 is not below 50 the
        // steps below leave it there.
        if (timingCode_ == 2 && first > 500)
            tolerance = 0.06;
        const bool carrier = block_[kBlockCarrierAt] != 0;
        // Wide-symbol formats and carrierless four-symbol formats keep the incoming tolerance.
        // Otherwise a first duration of 15 sets 0.22, 40 sets 0.15, and 50 or more keeps the
        // tolerance.
        if (timingCode_ == WideSymbolsCode || (timingCode_ == FourSymbolsCode && !carrier))
            return;
        if (first < 20)
            tolerance = 0.22;
        else if (first < 50)
            tolerance = 0.15;
    }

    // A code chunk: digits from the lowest bits of one byte up.
    bool PlayData(std::uint8_t op) {
        // Ops with bit 0x40 set play nothing and consume no byte.
        if ((op & 0x40) != 0)
            return true;
        // The low nibble gives 1 to 16 digits.
        const int digits = (op & 0x0F) + 1;
        std::uint32_t value = 0;
        // With 0x20 set, every digit plays symbol 0 and no byte is used. Otherwise one byte is
        // read, from the constant area with 0x10 set or else from the record, and each cursor
        // advances once per op.
        if ((op & 0x20) == 0) {
            const std::optional<std::uint8_t> byte = (op & 0x10) != 0
                                                         ? ByteAt(block_, constants_ + constantNext_++)
                                                         : ByteAt(record_, recordNext_++);
            if (!byte)
                return false;
            value = *byte;
        }
        // Bits per digit: 1 for two symbols, 2 for four, and 4 for any other count.
        const int bits = symbols_.size() == 2 ? 1 : symbols_.size() == 4 ? 2 : 4;
        for (int d = 0; d < digits; ++d) {
            // Digits beyond the byte's bits play symbol 0.
            const int shift = d * bits;
            // Example: two symbols, 8 digits and byte 0xA5 play 1,0,1,0,0,1,0,1. Four symbols play
            // 0xA5 as 1,1,2,2, and a fifth digit (shift 8) plays 0.
            const std::size_t symbol = shift < 8 ? (value >> shift) & ((1U << bits) - 1) : 0;
            for (const std::int64_t v : symbols_[symbol])
                if (!out_.Append(v))
                    return false;
        }
        return true;
    }

    // A literal pair; a fill space lasts up to the frame's period.
    bool PlayPair(std::uint8_t op) {
        // Pair entry of the op's low six bits: a 16-bit mark word followed by a 24-bit field.
        const std::size_t at = kBlockHeaderSize + n_ + kBlockPairSize * (op & 0x3Fu);
        const std::optional<std::uint32_t> markWord = WordAt(block_, at, 2);
        const std::optional<std::uint32_t> spaceField = WordAt(block_, at + 2, 3);
        if (!markWord || !spaceField)
            return false;
        const std::int64_t mark = std::int64_t{*markWord} * kBlockUnit;
        // The low 20 bits of the field hold the space; its top 4 bits hold the pair's flags.
        const std::int64_t space = std::int64_t{*spaceField & 0xFFFFF} * kBlockUnit;
        const unsigned flags = *spaceField >> 20;
        const bool fill = (op & kOpFill) != 0;
        const auto spaceValue = [&] {
            // For a fill, the stored space is the period. Example: SumFrom gives 60000 and the
            // stored value is 100000, so the space is -40000; once the sum reaches the stored
            // value, the space is 0.
            return fill ? std::min<std::int64_t>(out_.SumFrom(fillFrom_) - space, 0) : -space;
        };
        bool ok = true;
        if ((flags & kPairSpaceOnly) != 0) {
            ok = out_.Append(spaceValue());
        } else if ((flags & kPairMarkOnly) != 0) {
            // A mark-only fill plays whatever is left of the stored mark after the sum since the
            // origin, never less than 0.
            ok = out_.Append(fill ? std::max<std::int64_t>(mark - out_.SumFrom(fillFrom_), 0) : mark);
        } else if ((flags & kPairSpaceFirst) != 0) {
            ok = out_.Append(spaceValue()) && out_.Append(mark);
        } else {
            ok = out_.Append(mark) && out_.Append(spaceValue());
        }
        // After a fill the origin moves to the end, so the next period counts from here.
        if (fill)
            fillFrom_ = out_.size();
        return ok;
    }

    std::span<const std::uint8_t> record_;
    std::span<const std::uint8_t> block_;
    std::vector<std::vector<std::int64_t>> symbols_;
    int timingCode_ = 0;
    std::size_t n_ = 0;
    // Offset of the constant area in block_; constantNext_ counts the constant bytes already used.
    std::size_t constants_ = 0;
    std::size_t constantNext_ = 0;
    std::size_t recordNext_ = 1; // behind the protocol number
    // Index in out_ where the current period starts; it stays 0 until a frame boundary or a fill
    // moves it.
    std::size_t fillFrom_ = 0;
    ReplayList out_;
};

// The values that a key of "PID0292" carries: one byte a code field, from the
// constant area or the record, in op order.
void ReadPid292Params(std::span<const std::uint8_t> record, std::span<const std::uint8_t> block,
                      ColumnCode& key) {
    // Walks the ops the same way Run does, so the pair count and constant-area offset match the
    // replayer's.
    const std::optional<std::uint8_t> opCount = ByteAt(block, kBlockOpCountAt);
    if (!opCount || block.size() < kBlockHeaderSize + *opCount)
        return;
    const std::span<const std::uint8_t> ops = block.subspan(kBlockHeaderSize, *opCount);
    int pairs = 0;
    for (const std::uint8_t op : ops)
        if ((op & 0x80) == 0)
            pairs = std::max(pairs, (op & 0x3F) + 1);
    std::size_t constant = kBlockHeaderSize + *opCount + kBlockPairSize * static_cast<std::size_t>(pairs);
    std::size_t next = 1;
    std::size_t param = 0;
    for (const std::uint8_t op : ops) {
        // Only data ops with 0x40 and 0x20 clear read a byte, and each yields one parameter until
        // Params is full. A missing byte still advances its cursor but fills no slot.
        if ((op & 0xE0) != 0x80 || param >= key.Params.size())
            continue;
        const std::optional<std::uint8_t> byte =
            (op & 0x10) != 0 ? ByteAt(block, constant++) : ByteAt(record, next++);
        if (byte)
            key.Params[param++] = *byte;
    }
}

// The records of one page: its bitmap and records, R bytes each.
class ClassicPage {
public:
    // area starts at image offset kClassicHeadSize; records is the area offset of the first
    // record, with the bitmap in the 14 bytes right before it.
    ClassicPage(std::span<const std::uint8_t> area, std::size_t records, std::size_t recordSize)
        : area_(area), records_(records), recordSize_(recordSize) {}

    // Only guarantees that the bitmap lies inside area; each record is bounds-checked when it is
    // looked up.
    bool Fits() const { return records_ >= kClassicBitmapSize && records_ <= area_.size(); }

    // The record of the key whose bitmap bit is `bit`; empty when none.
    std::span<const std::uint8_t> RecordOf(int bit) const {
        if (bit < 0 || bit >= kClassicBitmapBits)
            return {};
        const std::span<const std::uint8_t> bitmap =
            area_.subspan(records_ - kClassicBitmapSize, kClassicBitmapSize);
        const auto byte = static_cast<std::size_t>(bit / 8);
        if ((bitmap[byte] & (1U << (bit % 8))) == 0)
            return {};
        // Records are stored in ascending bit order, so a record's index is the count of set bits
        // below its own. Example: bitmap bytes 05 02 and bit 9 give 2 + 0 = 2.
        std::size_t index = 0;
        for (std::size_t b = 0; b < byte; ++b)
            index += static_cast<std::size_t>(std::popcount(bitmap[b]));
        index += static_cast<std::size_t>(
            std::popcount(static_cast<unsigned>(bitmap[byte] & ((1U << (bit % 8)) - 1))));
        const std::size_t at = records_ + index * recordSize_;
        // A record that would run past the area counts as missing.
        if (at + recordSize_ > area_.size())
            return {};
        return area_.subspan(at, recordSize_);
    }

private:
    std::span<const std::uint8_t> area_;
    std::size_t records_;
    std::size_t recordSize_;
};

} // namespace

// Empty when Run fails, even if part of the key was already played.
DurationList ReplayClassicKey(std::span<const std::uint8_t> record, std::span<const std::uint8_t> block,
                              int formatIndex, double& tolerance) {
    ClassicReplayer replayer(record, block);
    if (!replayer.Run(formatIndex, tolerance))
        return {};
    return replayer.Take();
}

std::vector<std::vector<std::uint8_t>> SplitClassicBlocks(std::span<const std::uint8_t> area, int count) {
    // A negative count gives no blocks; any block whose address or length does not fit stays
    // empty.
    std::vector<Bytes> blocks(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::optional<std::uint32_t> address =
            WordAt(area, kClassicBlockAddressesAt - kClassicHeadSize + 2 * i, 2);
        if (!address || *address < kClassicAreaAddress)
            continue;
        const std::size_t at = *address - kClassicAreaAddress;
        // The copy starts at the block's first byte and takes as many bytes as that byte's value.
        const std::optional<std::uint8_t> length = ByteAt(area, at);
        if (!length || at + *length > area.size())
            continue;
        blocks[i].assign(area.begin() + static_cast<std::ptrdiff_t>(at),
                         area.begin() + static_cast<std::ptrdiff_t>(at + *length));
    }
    return blocks;
}

bool DecodeClassicImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> area,
                        std::span<const std::uint8_t, 32> head, CodeSet& info) {
    const SingleFrameTry tries;
    // Bits are mapped back to key codes with the base of info's own key list, so that list must
    // match the model the image was built for.
    const int base = ClassicKeyBase(info);
    // Head byte 29 gives the block count; it is 0 when every page is a library page, and then no
    // blocks are split out.
    const std::vector<Bytes> blocks = SplitClassicBlocks(area, head[kHeadProtocolCountAt]);
    const std::vector<int> formats = FormatsOfProtocolNumbers(protocolNumbers);
    bool decoded = true;
    for (int p = 0; p < std::min<int>(info.PageCount, kClassicMaxPages); ++p) {
        const auto page = static_cast<std::size_t>(p);
        const std::size_t slot = kClassicSlotsAt - kClassicHeadSize + kClassicSlotSize * page;
        const std::optional<std::uint32_t> address = WordAt(area, slot, 2);
        const std::optional<std::uint8_t> recordSize = ByteAt(area, slot + 2);
        // Library pages, pages without records, and slots that cannot be read or point below the
        // area are left untouched.
        if (info.PageCodeNumber[page] != -1 || !address || !recordSize || *recordSize == 0 ||
            head[kHeadKeyCountsAt + page] == 0 || *address < kClassicAreaAddress)
            continue;
        // The page is reset before the Fits check, so a page whose records do not fit ends up
        // cleared, with PageCode "null".
        ResetPageKeys(info, p, true);
        info.PageCode[page] = "null";
        const ClassicPage records(area, *address - kClassicAreaAddress, *recordSize);
        if (!records.Fits())
            continue;
        for (ColumnCode& key : info.Keys[page]) {
            const std::span<const std::uint8_t> record = records.RecordOf(key.KeyCode - base);
            // Keys without a record, with a protocol number beyond the table, or with an unmapped
            // format are skipped.
            if (record.empty() || record[0] >= formats.size() || formats[record[0]] < 0)
                continue;
            const int format = formats[record[0]];
            // A number beyond the split blocks gives an empty block, and the replay then fails at
            // its first header read.
            const std::span<const std::uint8_t> block = record[0] < blocks.size()
                                                            ? std::span<const std::uint8_t>(blocks[record[0]])
                                                            : std::span<const std::uint8_t>();
            const std::uint16_t number = protocolNumbers[record[0]];
            // Example: record 05 34 C2 gives 0x34 + 256 x (0xC2 & 0x3F) = 52 + 512 = 564.
            if (number == Pid338Number) {
                PutFormatOnly(format, key);
                // The value's two bytes follow the protocol number; a page whose
                // records are longer pads them with zeros behind it.
                if (record.size() >= 3)
                    key.Params[0] = record[1] + 256 * (record[2] & 0x3F);
            } else if (number == Pid292Number) {
                PutFormatOnly(format, key);
                ReadPid292Params(record, block, key);
            } else {
                // Each key starts again from DecoderTolerance, because Run may change the value
                // passed to it.
                double tolerance = DecoderTolerance;
                const DurationList durations = ReplayClassicKey(record, block, format, tolerance);
                // A replay of at most one duration skips the key without counting as a failure.
                if (durations.size() <= 1)
                    continue;
                const std::uint32_t carrier =
                    ProtocolTable[static_cast<std::size_t>(format)].Tree->RootRecord()->CarrierHz();
                const std::optional<Identification> result =
                    IdentifyReplay(durations, static_cast<std::int32_t>(carrier), format, tolerance);
                // An unidentified key leaves the result false but does not stop the rest of the
                // page.
                if (result)
                    PutDecodedKey(*result, key);
                else
                    decoded = false;
            }
        }
    }
    // True when every replayed key was identified, including the case where no key was replayed at
    // all.
    return decoded;
}
