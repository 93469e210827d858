#include "image/ChipFormatTable.h"

#include "image/LinkedPart.h"
#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/PulseGenerator.h"
#include "ircode/TextFields.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Limits of one table: every offset in it is one byte, and the chip reads its
// literal timings from a buffer of 128 bytes.
constexpr std::size_t MaxTableBytes = 256;
constexpr std::size_t MaxLiteralTimingBytes = 128;
constexpr std::size_t MaxLiterals = 32; // a literal's number is the low five bits of its op
constexpr int MaxCountInNibble = 15;
constexpr int MaxDigits = 32;

constexpr std::size_t HeaderSize = 13;
constexpr std::size_t VariantCountAt = 0, ClassAt = 1, CarrierAt = 2, BitsAt = 4, OpLengthAt = 5,
                      RepeatStartAt = 6, RepeatEndAt = 7, RepeatDataAt = 8, OpListAt = 9;
// General layout: offsets of the count nibbles and of the literal offset bytes.
constexpr std::size_t SymbolNibblesAt = 10, LiteralNibblesAt = 11, LiteralOffsetsAt = 12;
// Compact layout: offset of the literal timings and the durations of every symbol and literal.
constexpr std::size_t LiteralTimingsAt = 10, SymbolDurationsAt = 11, LiteralDurationsAt = 12;

// Timing classes: 2 is the compact layout, 1 and 3 the general one.
constexpr int SingleDurationClass = 1, CompactClass = 2, GeneralClass = 3;

// Carriers up to this frequency count as none; a carrier must have a period the
// remote can replay.
constexpr std::uint32_t NoCarrierUpToHz = 1000;
constexpr int MinCarrierPeriod = 8, MaxCarrierPeriod = 262;

// Space timing: the short-space correction, where the long one starts, and the
// shortest space (with a carrier) or mark plus space (without one) the chip plays.
constexpr std::int64_t ShortSpaceCorrection = 33, LongSpaceFrom = 1350, MinSpaceTicks = 285;
constexpr std::int64_t MinMarkTicks = 3, MaxMarkTicks = 0xFFFF, MaxSpaceTicks = 0xFFFFFF;

constexpr std::uint8_t VariantOp = 0x25, FirstGapGroupOp = 0x40, OtherGapGroupOp = 0x41, DataOp = 0xC0,
                       EnumeratedOp = 0xE0;

// One part of the format as the op list plays it.
struct OpRecord {
    bool IsData = false;
    bool Flag = false;        // data: enumerated (kind 4); fixed: has alternatives
    bool Repeat = false;      // met in a repeated frame
    bool InSameFrame = false; // an unlinked fixed part met in a same-as copy of a frame
    std::uint8_t PartId = 0;
    int Digits = 0;
    std::string Text;
};

// Timing entries of a group of duration lists (the symbols or the literals).
struct TimingBlock {
    Bytes Entries;
    std::vector<std::size_t> Offsets; // of each list within Entries
    std::vector<int> Counts;          // durations of each list
    bool AnySpaceFirst = false;
};

// A timing text as a duration list; a text that does not parse gives an empty list.
DurationList ParseTiming(std::string_view text) {
    DurationList list;
    bool ok = false;
    ParseIntList(text, ',', ok, list);
    if (!ok)
        list.clear();
    return list;
}

int BitsPerSymbolForTable(int symbolCount) {
    if (symbolCount <= 2)
        return 1;
    if (symbolCount <= 4)
        return 2;
    return symbolCount <= 8 ? 3 : 4;
}

// Writes the entries of duration lists; the ticks of the last mark written
// carry over from one list to the next.
class TimingWriter {
public:
    TimingWriter(int carrierPeriod, int spaceCorrection, int markCorrection)
        : carrierPeriod_(carrierPeriod), spaceCorrection_(spaceCorrection), markCorrection_(markCorrection) {}

    // False when a duration does not fit its entry.
    bool Append(const DurationList& list, std::int64_t scale, TimingBlock& block) {
        block.Offsets.push_back(block.Entries.size());
        block.Counts.push_back(static_cast<int>(list.size()));
        if (!list.empty() && list.front() <= 0) {
            block.AnySpaceFirst = true;
            block.Entries.insert(block.Entries.end(), {0, 0}); // an empty mark
        }
        for (std::int32_t d : list)
            if (!(d > 0 ? AppendMark(d * scale, block.Entries)
                        : AppendSpace(-std::int64_t{d} * scale, block.Entries)))
                return false;
        return true;
    }

private:
    bool AppendMark(std::int64_t microseconds, Bytes& out) {
        const std::int64_t m = std::max(microseconds * 3 - markCorrection_, MinMarkTicks);
        if (m > MaxMarkTicks)
            return false;
        const auto stored = static_cast<std::uint16_t>(0x10000 - m);
        out.insert(out.end(), {LowByte(stored), LowByte(stored >> 8)});
        lastMark_ = m;
        return true;
    }

    bool AppendSpace(std::int64_t microseconds, Bytes& out) const {
        const std::int64_t s = SpaceTicks(microseconds * 3);
        if (s > MaxSpaceTicks)
            return false;
        const auto low = static_cast<std::uint16_t>(0x10000 - (s & 0xFFFF));
        out.insert(out.end(), {LowByte(low), LowByte(low >> 8), LowByte(s >> 16)});
        return true;
    }

    std::int64_t SpaceTicks(std::int64_t t) const {
        std::int64_t s = t >= LongSpaceFrom ? t - spaceCorrection_ : t - ShortSpaceCorrection;
        s = std::max<std::int64_t>(s, 1);
        if (carrierPeriod_ != 0)
            return std::max(s, MinSpaceTicks);
        return lastMark_ + s < MinSpaceTicks ? MinSpaceTicks - lastMark_ : s;
    }

    int carrierPeriod_;
    std::int64_t spaceCorrection_;
    std::int64_t markCorrection_;
    std::int64_t lastMark_ = 0;
};

// Count nibbles, two lists a byte, the earlier list in the low nibble.
void AppendCountNibbles(const std::vector<int>& counts, Bytes& out) {
    for (std::size_t i = 0; i < counts.size(); i += 2) {
        const int high = i + 1 < counts.size() ? counts[i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>((high & 15) << 4 | (counts[i] & 15)));
    }
}

// SymbolCount to the power `digits`, low 8 bits.
std::uint8_t PowerLowByte(int base, int digits) {
    unsigned result = 1;
    for (int i = 0; i < digits; ++i)
        result = (result * static_cast<unsigned>(base)) & 0xFF;
    return static_cast<std::uint8_t>(result);
}

bool HasGapFill(std::string_view text) {
    return text.find_first_of("xX") != std::string_view::npos;
}

class TableCompiler {
public:
    TableCompiler(const FormatTreeCopy& tree, int spaceCorrection, int markCorrection)
        : nodes_(tree.Nodes()), spaceCorrection_(spaceCorrection), markCorrection_(markCorrection) {}

    int Compile(Bytes& table, int& gapBase, int& symbolCount) {
        const FormatNode* rootNode = nodes_.empty() ? nullptr : nodes_.front();
        const FormatRoot* root = rootNode != nullptr ? rootNode->RootRecord() : nullptr;
        if (root == nullptr)
            return TableBrokenFormat;
        if (!ReadCarrier(*root))
            return TableCarrierOutOfRange;
        if (const int symbols = ReadSymbols(*root); symbols < 0)
            return symbols;
        symbolCount = static_cast<int>(symbols_.size());
        if (!CollectOps(*rootNode))
            return TableBrokenFormat;
        AddVariants();
        BuildOpList();
        if (!EncodeTimings(*root) || !Assemble(table))
            return TableBeyondLimits;
        gapBase = gapBase_;
        return static_cast<int>(literalTimings_.Entries.size());
    }

private:
    bool ReadCarrier(const FormatRoot& root) {
        const std::uint32_t hz = root.CarrierHz();
        if (hz <= NoCarrierUpToHz)
            return true;
        const double period = platform::RoundHalfEven(1000000.0 / hz);
        if (period < MinCarrierPeriod || period > MaxCarrierPeriod)
            return false;
        carrierPeriod_ = static_cast<int>(period);
        return true;
    }

    // The symbol lists; an alternating format's list 3 also stands in list 2.
    int ReadSymbols(const FormatRoot& root) {
        std::vector<std::string> lists;
        for (int i = 0; i < FormatRoot::SymbolListSlots; ++i)
            lists.push_back(root.SymbolTiming(i));
        if (IsBlank(lists[2]) && !IsBlank(lists[3]))
            lists[2] = lists[3];
        if (IsBlank(lists[3]) && !IsBlank(lists[2]))
            return TableThreeSymbols;
        for (const std::string& list : lists) {
            if (IsBlank(list))
                break;
            symbols_.push_back(ParseTiming(list));
        }
        if (symbols_.size() < 2)
            return TableTooFewSymbols;
        bitsPerSymbol_ = BitsPerSymbolForTable(static_cast<int>(symbols_.size()));
        return 0;
    }

    // One op record per part of every frame; a linked frame plays the parts of
    // the frame it names.
    bool CollectOps(const FormatNode& root) {
        for (std::size_t f = 0; f < root.Count(); ++f) {
            const FormatNode* frame = root.Nodes(f);
            const FormatFrame* record = frame->FrameRecord();
            if (record == nullptr)
                return false;
            const FormatNode* partsOf = frame;
            bool sameAsCopy = false;
            if (const auto link = FollowedLink(record->SameAsFrame(), record->InverseOfFrame())) {
                partsOf = FindFrameNode(link->Id, nodes_);
                sameAsCopy = !link->Inverse;
                if (partsOf == nullptr)
                    return false;
            }
            for (std::size_t p = 0; p < partsOf->Count(); ++p)
                if (!AddOp(*partsOf->Nodes(p), record->IsRepeat() != 0, sameAsCopy))
                    return false;
        }
        return true;
    }

    bool AddOp(const FormatNode& node, bool repeat, bool inSameAsCopy) {
        const FormatPart* part = node.PartRecord();
        if (part == nullptr)
            return false;
        const PartContent resolved = ContentOfPart(*part, nodes_);
        const FormatPart* content = resolved.Record;
        if (content == nullptr)
            return false;
        OpRecord op;
        op.IsData = content->IsData() != 0;
        op.Text = content->TimingOrDigits();
        op.Flag = op.IsData ? content->Kind() == FormatPart::OptionalParameterKind
                            : op.Text.find('|') != std::string::npos;
        op.Repeat = repeat;
        op.InSameFrame = !op.IsData && !resolved.Linked && inSameAsCopy;
        op.PartId = LowByte(content->Id());
        if (op.IsData) {
            op.Digits = content->DigitCount().value_or(0);
            if (resolved.Linked && part->HasDigitRange()) // the width of the range, as the code data takes it
                ExtractBitField(part->DigitRange(), op.Digits, static_cast<int>(symbols_.size()), 0,
                                op.Digits);
            if (op.Digits < 1 || op.Digits > MaxDigits)
                overLimit_ = true;
        }
        ops_.push_back(std::move(op));
        return true;
    }

    // The alternatives of the first fixed part that has some are the first literals.
    void AddVariants() {
        const auto first =
            std::find_if(ops_.begin(), ops_.end(), [](const OpRecord& op) { return !op.IsData && op.Flag; });
        if (first == ops_.end())
            return;
        std::vector<std::string> alternatives;
        SplitStr(first->Text, '|', alternatives);
        variantCount_ = LowByte(static_cast<std::int64_t>(alternatives.size()));
        for (const std::string& alternative : alternatives)
            FindOrAddLiteral(ParseTiming(alternative));
    }

    void BuildOpList() {
        int dataBytes = 0; // code data before the current record
        for (const OpRecord& op : ops_) {
            if (repeatStart_ < 0 && op.Repeat) {
                repeatStart_ = static_cast<int>(opList_.size());
                repeatData_ = dataBytes;
            }
            if (op.IsData && op.Flag) {
                opList_.push_back(static_cast<std::uint8_t>(EnumeratedOp + op.Digits - 1));
                variantCount_ = PowerLowByte(static_cast<int>(symbols_.size()), op.Digits);
            } else if (op.IsData) {
                opList_.push_back(static_cast<std::uint8_t>(DataOp + op.Digits - 1));
                dataBytes += (op.Digits * bitsPerSymbol_ + 7) / 8;
            } else if (op.Flag) {
                opList_.push_back(VariantOp);
            } else if (HasGapFill(op.Text)) {
                AddGapOps(op);
            } else {
                opList_.push_back(LiteralOp(FindOrAddLiteral(ParseTiming(op.Text))));
            }
            if (repeatStart_ >= 0 && op.Repeat)
                repeatEnd_ = static_cast<int>(opList_.size());
        }
        if (repeatData_ > 0xFF)
            overLimit_ = true;
    }

    // A gap part: the durations before its mark as a literal, its mark with the
    // gap base as a gap entry, then the gap whose length the code data holds.
    void AddGapOps(const OpRecord& op) {
        const DurationList items = ParseTiming(op.Text);
        if (items.size() > 2)
            opList_.push_back(LiteralOp(FindOrAddLiteral(DurationList(items.begin(), items.end() - 2))));
        if (items.size() > 1)
            opList_.push_back(LiteralOp(FindOrAddGapEntry(items[items.size() - 2])));
        if (!op.InSameFrame)
            ++gapCounter_;
        // A gap part first met inside a same-as copy finds no group yet: it joins group 0.
        const bool firstGroup = GapGroupOf(std::max(gapCounter_, 1), op.PartId) == 0;
        opList_.push_back(firstGroup ? FirstGapGroupOp : OtherGapGroupOp);
    }

    std::uint8_t LiteralOp(std::size_t index) {
        if (index >= MaxLiterals)
            overLimit_ = true;
        return static_cast<std::uint8_t>(index & 0x1F);
    }

    std::size_t FindOrAddLiteral(const DurationList& list) {
        const auto found = std::find(literals_.begin(), literals_.end(), list);
        if (found != literals_.end())
            return static_cast<std::size_t>(found - literals_.begin());
        literals_.push_back(list);
        return literals_.size() - 1;
    }

    // A literal (m, base space) whose space the code-data gap lengthens; the gap
    // base is that space less the long-space correction.
    std::size_t FindOrAddGapEntry(std::int32_t m) {
        const int correction = spaceCorrection_ / 3;
        for (std::size_t i = 0; i < literals_.size(); ++i)
            if (literals_[i].size() == 2 && literals_[i][0] == m) {
                gapBase_ = static_cast<int>(std::abs(std::int64_t{literals_[i][1]}) - correction);
                return i;
            }
        const auto mark = static_cast<std::uint32_t>(m);
        const std::int64_t factor = mark <= 50 ? 20 : mark <= 100 ? 10 : mark <= 200 ? 5 : 3;
        const std::int64_t space = factor * m;
        if (space > std::numeric_limits<std::int32_t>::max() ||
            space < -std::numeric_limits<std::int32_t>::max()) {
            overLimit_ = true;
            return 0;
        }
        literals_.push_back({m, static_cast<std::int32_t>(-space)});
        gapBase_ = static_cast<int>(space) - correction;
        return literals_.size() - 1;
    }

    // The group of a gap part; the first appearance of a part id decides it.
    int GapGroupOf(int groupCount, std::uint8_t partId) {
        gapGroups_.resize(std::max<std::size_t>(gapGroups_.size(), groupCount));
        for (std::size_t g = 0; g < gapGroups_.size(); ++g)
            if (std::find(gapGroups_[g].begin(), gapGroups_[g].end(), partId) != gapGroups_[g].end())
                return static_cast<int>(g);
        gapGroups_[groupCount - 1].push_back(partId);
        return groupCount - 1;
    }

    bool EncodeTimings(const FormatRoot& root) {
        if (overLimit_ || literals_.size() > MaxLiterals)
            return false;
        TimingWriter symbolWriter(carrierPeriod_, spaceCorrection_, markCorrection_);
        for (const DurationList& symbol : symbols_)
            if (!symbolWriter.Append(symbol, root.TimeUnit(), symbolTimings_))
                return false;
        TimingWriter literalWriter(carrierPeriod_, spaceCorrection_, markCorrection_);
        for (const DurationList& literal : literals_)
            if (!literalWriter.Append(literal, 1, literalTimings_))
                return false;
        if (literalTimings_.Entries.size() > MaxLiteralTimingBytes)
            return false;
        const auto tooMany = [](int n) { return n > MaxCountInNibble; };
        return std::none_of(symbolTimings_.Counts.begin(), symbolTimings_.Counts.end(), tooMany) &&
               std::none_of(literalTimings_.Counts.begin(), literalTimings_.Counts.end(), tooMany);
    }

    // Symbols of one duration make class 1, of more than four class 3; otherwise
    // the compact class 2 when nothing starts with a space and all symbols, and
    // all literals, have equal counts.
    int TimingClass() const {
        int byCount = 0;
        std::optional<int> shared;
        bool symbolsEqual = true;
        for (int n : symbolTimings_.Counts) {
            if (n == 1)
                byCount = SingleDurationClass;
            else if (n > 4)
                byCount = GeneralClass;
            else if (!shared)
                shared = n;
            else if (n != *shared)
                symbolsEqual = false;
        }
        if (byCount != 0)
            return byCount;
        const std::vector<int>& literalCounts = literalTimings_.Counts;
        const bool literalsEqual = std::adjacent_find(literalCounts.begin(), literalCounts.end(),
                                                      std::not_equal_to<>()) == literalCounts.end();
        const bool spaceFirst = symbolTimings_.AnySpaceFirst || literalTimings_.AnySpaceFirst;
        return !spaceFirst && symbolsEqual && literalsEqual ? CompactClass : GeneralClass;
    }

    bool Assemble(Bytes& table) {
        const int timingClass = TimingClass();
        Bytes t(HeaderSize, 0);
        t[VariantCountAt] = variantCount_;
        t[ClassAt] = static_cast<std::uint8_t>(std::min(gapCounter_, 2) << 4 | timingClass);
        if (carrierPeriod_ != 0) {
            t[CarrierAt] = LowByte(7 - carrierPeriod_);
            t[CarrierAt + 1] = LowByte(7 - 2 * carrierPeriod_);
        }
        t[BitsAt] = static_cast<std::uint8_t>(bitsPerSymbol_);
        t[OpLengthAt] = LowByte(static_cast<std::int64_t>(opList_.size()));
        if (repeatStart_ >= 0) {
            t[RepeatStartAt] = LowByte(repeatStart_);
            t[RepeatEndAt] = LowByte(repeatEnd_);
            t[RepeatDataAt] = LowByte(repeatData_);
        }
        if (timingClass == CompactClass)
            AppendCompactTimings(t);
        else
            AppendGeneralTimings(t);
        t[OpListAt] = LowByte(static_cast<std::int64_t>(t.size()));
        t.insert(t.end(), opList_.begin(), opList_.end());
        if (t.size() + 1 > MaxTableBytes)
            return false;
        std::uint8_t sum = 0;
        for (std::uint8_t b : t)
            sum = static_cast<std::uint8_t>(sum + b);
        t.push_back(sum);
        table = std::move(t);
        return true;
    }

    void AppendCompactTimings(Bytes& t) const {
        const std::vector<int>& literalCounts = literalTimings_.Counts;
        t[SymbolDurationsAt] = static_cast<std::uint8_t>(symbolTimings_.Counts.front());
        t[LiteralDurationsAt] = static_cast<std::uint8_t>(literalCounts.empty() ? 0 : literalCounts.front());
        Append(t, symbolTimings_.Entries);
        t[LiteralTimingsAt] = LowByte(static_cast<std::int64_t>(t.size()));
        Append(t, literalTimings_.Entries);
    }

    // Offset bytes, count nibbles, then the timings the offset bytes point to.
    void AppendGeneralTimings(Bytes& t) const {
        const std::size_t offsetsAt = t.size();
        t.resize(offsetsAt + symbols_.size() + literals_.size());
        t[LiteralOffsetsAt] = LowByte(static_cast<std::int64_t>(offsetsAt + symbols_.size()));
        t[SymbolNibblesAt] = LowByte(static_cast<std::int64_t>(t.size()));
        AppendCountNibbles(symbolTimings_.Counts, t);
        t[LiteralNibblesAt] = LowByte(static_cast<std::int64_t>(t.size()));
        AppendCountNibbles(literalTimings_.Counts, t);
        std::size_t next = offsetsAt;
        for (const TimingBlock* block : {&symbolTimings_, &literalTimings_}) {
            for (std::size_t offset : block->Offsets)
                t[next++] = LowByte(static_cast<std::int64_t>(t.size() + offset));
            Append(t, block->Entries);
        }
    }

    static void Append(Bytes& t, const Bytes& bytes) { t.insert(t.end(), bytes.begin(), bytes.end()); }

    std::span<FormatNode* const> nodes_;
    int spaceCorrection_;
    int markCorrection_;
    int carrierPeriod_ = 0;
    int bitsPerSymbol_ = 1;
    std::vector<DurationList> symbols_;
    std::vector<DurationList> literals_;
    std::vector<OpRecord> ops_;
    Bytes opList_;
    std::vector<Bytes> gapGroups_;
    TimingBlock symbolTimings_;
    TimingBlock literalTimings_;
    std::uint8_t variantCount_ = 0;
    int gapCounter_ = 0;
    int gapBase_ = 0;
    int repeatStart_ = -1; // op offset of the first repeated byte, -1 until one is met
    int repeatEnd_ = 0;
    int repeatData_ = 0;
    bool overLimit_ = false;
};

// Writes `width` bits of `value`, most significant first, as base-4 digit pairs.
std::int64_t BitsAsDigitPairs(int width, std::int64_t value, int pairForOne, int pairForZero,
                              std::optional<std::pair<int, int>> firstBitPairs) {
    std::int64_t result = 0;
    for (int bit = width - 1; bit >= 0; --bit) {
        const bool one = (value >> bit & 1) != 0;
        int pair = one ? pairForOne : pairForZero;
        if (bit == width - 1 && firstBitPairs)
            pair = one ? firstBitPairs->first : firstBitPairs->second;
        result = result << 4 | pair;
    }
    return result;
}

// Base-4 digit pairs as 4-bit values: 1,3 = 0111; 2,0 = 1000; 3,0 = 1100; 0,3 = 0011.
constexpr int PairOneThree = 0x7, PairTwoZero = 0x8, PairThreeZero = 0xC, PairZeroThree = 0x3;

void AppendLowBytes(std::int64_t value, int count, Bytes& out) {
    for (int i = 0; i < count; ++i)
        out.push_back(LowByte(value >> (8 * i)));
}

constexpr std::array<std::uint8_t, Pid0119BlockSize> Pid0119FixedBlock = {
    0x59, 0x08, 0x04, 0x00, 0x00, 0x02, 0x07, 0x02, 0x07, 0x01, 0x4A, 0x22, 0x02, 0x04, 0x51, //
    0xB5, 0xFF, 0x3D, 0xF9, 0x00, 0xB5, 0xFF, 0x2C, 0xF2, 0x00, 0xB5, 0xFF, 0x02, 0xDD, 0x00, //
    0xB5, 0xFF, 0x1C, 0xE4, 0x00, 0xB5, 0xFF, 0x3D, 0xF9, 0x00, 0xB5, 0xFF, 0x05, 0xDD, 0x00, //
    0xB5, 0xFF, 0x0D, 0xE4, 0x00, 0xB5, 0xFF, 0x2C, 0xF2, 0x00, 0xB5, 0xFF, 0x3D, 0xF9, 0x00, //
    0xB5, 0xFF, 0x0D, 0xE4, 0x00, 0xB5, 0xFF, 0x0D, 0xE4, 0x00, 0xB5, 0xFF, 0x3D, 0xF9, 0x00, //
    0x2E, 0xC0, 0xCD, 0xC9, 0xCD, 0xC9, 0xC0, 0x21, 0x31, 0x25, 0x35, 0x20, 0x30, 0x24, 0x34};

} // namespace

int CompileFormatTable(const FormatTreeCopy& tree, int spaceCorrection, int markCorrection,
                       std::vector<std::uint8_t>& table, int& gapBase, int& symbolCount) {
    table.clear();
    gapBase = 0;
    return TableCompiler(tree, spaceCorrection, markCorrection).Compile(table, gapBase, symbolCount);
}

void ApplyKeyParams(FormatTreeCopy& tree, std::span<const std::int64_t> values) {
    PulseGenerator::SetParameterValues(tree, values);
}

std::span<const std::uint8_t, Pid0119BlockSize> Pid0119Block() {
    return Pid0119FixedBlock;
}

std::int64_t Pid0119Field(int width, std::int64_t value) {
    return BitsAsDigitPairs(width, value, PairOneThree, PairTwoZero, std::nullopt);
}

std::int64_t Pid0119FieldInverse(int width, bool firstBitRule, std::int64_t value) {
    std::optional<std::pair<int, int>> firstBit;
    if (firstBitRule)
        firstBit = std::pair{PairThreeZero, PairZeroThree};
    return BitsAsDigitPairs(width, value, PairTwoZero, PairOneThree, firstBit);
}

void MakePid0119Data(std::string_view pid, std::span<const KeyParamEntry> params,
                     std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& codeBytes) {
    table.assign(Pid0119FixedBlock.begin(), Pid0119FixedBlock.end());
    codeBytes.clear();
    if (!EqualsIgnoringCase(pid, Pid0119))
        return;
    for (const KeyParamEntry& entry : params) {
        const std::int64_t first = entry.Values[0];
        const std::int64_t second = entry.Values[1];
        codeBytes.push_back(0);
        AppendLowBytes(Pid0119Field(7, first), 4, codeBytes);
        AppendLowBytes(Pid0119Field(5, second), 3, codeBytes);
        AppendLowBytes(Pid0119FieldInverse(7, false, first), 4, codeBytes);
        AppendLowBytes(Pid0119FieldInverse(5, true, second), 3, codeBytes);
        codeBytes.push_back(0);
    }
}
