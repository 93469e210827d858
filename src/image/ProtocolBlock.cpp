/*
 * Compiles a protocol's format into a family-0 block and compiles each key's data bytes.
 * PrepareProtocol clones the library format and encodes the first key into the clone.
 * BlockCompiler then reads the symbol lists, writes the header (type byte, carrier byte, symbol
 * words) and walks the format with OpWalk to write the op table, the duration pairs and the
 * constant area. CompileKeyData then encodes each key and, through the same walk and
 * AppendFieldBytes, appends the fields the block leaves to the keys. The swap flag is set only
 * while the timing code is chosen, so that step must come before any words or field bytes are
 * written.
 */
#include "image/ProtocolBlock.h"

#include "data/ProtocolLibrary.h"
#include "image/AlternatingCode.h"
#include "image/ChipFormatTable.h"
#include "image/LinkedPart.h"
#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/TextFields.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Micros = std::vector<std::int64_t>;

constexpr std::size_t MinBlockSize = 11; // a block of 10 bytes or less is refused
// A carrier at or below this many hertz counts as none: Compile then turns on the carrier-less
// rewrite and takes the carrier byte from kCarrierlessHz.
constexpr std::uint32_t NoCarrierUpToHz = 1000;
constexpr int MaxDataBits = 32; // code field values are taken as 32 bits
// An enumerated field's op is kOpEnumerated plus its digits less one, so AddDataOps accepts 1 to
// 16 digits.
constexpr int MaxEnumeratedDigits = 16;
constexpr std::size_t MaxWideSymbolValues = 7; // symbol 0's values with five or more symbols
// Symbol words and pair marks are stored in 16 bits; a larger value refuses the block.
constexpr std::int64_t MaxWord = 0xFFFF;

// The carrier-less rewrite: marks become 12 microseconds and spaces grow by
// 22 less the list's first mark.
constexpr std::int64_t CarrierlessMark = 12, CarrierlessMarkBase = 22;

// These ids get their own timing codes in TimingCode, and PID0338 also needs exactly four symbols
// of at most two values each in WriteWords.
constexpr std::string_view Pid0292 = "PID0292", Pid0338 = "PID0338";

// Frame structure codes (high nibble of the type byte).
constexpr int NoRepeat = 0, AllRepeat = 1, LeadThenRepeat = 2, RepeatThenPlain = 9;

// The symbols as the block describes them.
struct CodeLayout {
    // Number of symbol lists read, a repeated list counted twice; AppendFieldBytes uses it as the
    // digit base.
    int SymbolCount = 0;
    int Bits = 1;      // bits per symbol in the code bytes
    bool Swap = false; // symbol 0 and 1 exchange places in the words; digits are inverted
    // Set when list 2 is blank and list 3 is not; field values are then binary and go through
    // EncodeAlternating.
    bool Alternating = false;
    bool MsbFirst = false;
};

// Key: the field's bytes go with each key. Constant: its bytes go once into the block's constant
// area. Enumerated: only an op, no bytes.
enum class DataSource { Key, Constant, Enumerated };

// One part of the format as the op table plays it.
struct OpRecord {
    bool IsData = false;
    DataSource Source = DataSource::Constant;
    bool Repeat = false;
    // Index of the root frame the part is played in; WriteOps marks where index 1 begins in the op
    // table.
    int FrameIndex = 0;
    int Digits = 0;
    int Position = 0; // digits of code fields sent earlier in the frame
    std::int64_t Value = 0;
    // Period of the frame whose parts are played, which for a linked frame is the frame it names;
    // a fill space lasts this long.
    std::int32_t Period = 0;
    std::string Text;
};

// A duration pair: mark and space in microseconds, and the space's flag bits.
struct Pair {
    std::int64_t Mark = 0;
    std::int64_t Space = 0;
    std::uint8_t Flags = 0;
    bool operator==(const Pair&) const = default;
};

// Each parsed value is multiplied by scale; a text that does not parse gives an empty list, not an
// error. Marks are positive, spaces zero or negative.
Micros ParseMicros(std::string_view text, std::int64_t scale) {
    DurationList list;
    bool ok = false;
    ParseIntList(text, ',', ok, list);
    Micros values;
    if (!ok)
        return values;
    for (std::int32_t v : list)
        values.push_back(std::int64_t{v} * scale);
    return values;
}

bool IsFill(std::int64_t v) {
    return v == FillMarkValue || v == FillSpaceValue;
}

// A format without a carrier is compiled on a carrier: every mark becomes a
// short pulse and every space takes the time the mark lost.
class CarrierlessRewrite {
public:
    explicit CarrierlessRewrite(bool active) : active_(active) {}
    bool Active() const { return active_; }

    // Sets delta_ from the list's first positive value and applies it to every space of the list;
    // a list with no mark keeps the previous delta. Example: [560, -560] gives delta 22 - 560 =
    // -538 and becomes [12, -1098].
    void Symbol(Micros& list) {
        if (!active_)
            return;
        const auto mark = std::find_if(list.begin(), list.end(), [](std::int64_t v) { return v > 0; });
        if (mark != list.end())
            delta_ = CarrierlessMarkBase - *mark;
        for (std::int64_t& v : list)
            v = v > 0 ? CarrierlessMark : v + delta_;
    }

    // Uses the delta of the last symbol list that had a mark, so it must run after every Symbol
    // call. Both fill values become the fill space, so a fill mark turns into a space.
    void Fixed(Micros& list) const {
        if (!active_)
            return;
        for (std::int64_t& v : list)
            v = IsFill(v) ? FillSpaceValue : v > 0 ? CarrierlessMark : v + delta_;
    }

private:
    bool active_;
    std::int64_t delta_ = 0;
};

// Microseconds into block units, rounded half to even; taking the absolute value drops a space's
// sign.
std::int64_t Round6(std::int64_t microseconds) {
    return std::llabs(platform::RoundHalfEvenToInt64(static_cast<double>(microseconds) / kBlockUnit));
}

// A stored word: a low byte of 0 is stored as 1.
std::int64_t NonZeroLow(std::int64_t word) {
    return (word & 0xFF) == 0 ? word | 1 : word;
}

// Writes the low two bytes little-endian into bytes that must already exist; it never grows out.
void Put16(Bytes& out, std::size_t at, std::int64_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool StartsWithSpace(const Micros& list) {
    return !list.empty() && list.front() <= 0;
}

// The parameter number of every parameter part, in tree order.
std::map<const FormatPart*, int> ParamNumbers(const FormatTree& format) {
    // Only level-2 nodes that are parameters of the format are numbered, from 0 in tree order;
    // SourceOf uses the number to index ConstFlags.
    std::map<const FormatPart*, int> numbers;
    int next = 0;
    for (const FormatNode* node : format.NodesInTreeOrder()) {
        const FormatPart* part = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (part != nullptr && part->IsParameterOfFormat(false))
            numbers[part] = next++;
    }
    return numbers;
}

// Walks the frames and parts of a format whose values the encoder has just
// written, in the order the op table plays them. The same walk decides which
// fields the block's constant area holds and which each key carries, so the
// two always agree.
class OpWalk {
public:
    // params_ is keyed by part pointers of this tree, so the walk must run on the same format
    // object.
    OpWalk(FormatTree& format, const CodeLayout& layout, const BlockProtocol& protocol)
        : format_(format), layout_(layout), protocol_(protocol), params_(ParamNumbers(format)) {}

    // One record per part, with frames in root order. A frame that links to another plays that
    // frame's parts, but keeps its own repeat flag and index. A missing frame, part or linked
    // record, or a bad digit count, fails the whole walk.
    std::optional<std::vector<OpRecord>> Run() {
        std::vector<OpRecord> ops;
        FormatNode& root = format_.Root();
        for (std::size_t f = 0; f < root.Count(); ++f) {
            const FormatFrame* frame = root.Nodes(f)->FrameRecord();
            if (frame == nullptr)
                return std::nullopt;
            FormatNode* partsOf = root.Nodes(f);
            if (const auto link = FollowedLink(frame->SameAsFrame(), frame->InverseOfFrame()))
                partsOf = FindFormatFrame(link->Id, format_);
            if (partsOf == nullptr || partsOf->FrameRecord() == nullptr)
                return std::nullopt;
            int position = 0;
            for (std::size_t p = 0; p < partsOf->Count(); ++p) {
                OpRecord op;
                op.Repeat = frame->IsRepeat() != 0;
                op.FrameIndex = static_cast<int>(f);
                op.Period = partsOf->FrameRecord()->Period();
                if (!Describe(*partsOf->Nodes(p), position, op))
                    return std::nullopt;
                ops.push_back(std::move(op));
            }
        }
        return ops;
    }

private:
    // A fixed part keeps only its timing text. A data part takes its digits and value from the
    // record it plays. When that record came through a link, the value is first cut to the part's
    // digit range, if it has one, and then inverted when the link is inverse-of.
    bool Describe(const FormatNode& node, int& position, OpRecord& op) {
        const FormatPart* part = node.PartRecord();
        if (part == nullptr)
            return false;
        const PartContent resolved = ContentOfPart(*part, format_);
        const FormatPart* content = resolved.Record;
        if (content == nullptr)
            return false;
        op.IsData = content->IsData() != 0;
        if (!op.IsData) {
            op.Text = content->TimingOrDigits();
            return true;
        }
        const std::optional<int> digits = content->DigitCount();
        if (!digits || *digits < 0 || *digits > ProtocolEngine::MaxFieldDigits)
            return false;
        op.Digits = *digits;
        op.Value = content->Value();
        if (resolved.Linked && part->HasDigitRange())
            op.Value = ExtractBitField(part->DigitRange(), *digits, layout_.SymbolCount, op.Value, op.Digits);
        if (resolved.Linked)
            op.Value = InvertBits64(op.Digits * layout_.Bits, part->InverseOfPart() >= 0, op.Value);
        op.Source = SourceOf(*content);
        op.Position = position;
        // Every data field, enumerated ones included, advances the position by its digit count.
        position += *digits;
        return true;
    }

    // A parameter whose value differs between keys, a field the format computes
    // from other fields and a field that is never a parameter go with every key;
    // any other field is the same for all keys and goes into the constant area.
    DataSource SourceOf(const FormatPart& content) const {
        if (content.Kind() == FormatPart::OptionalParameterKind)
            return DataSource::Enumerated;
        if (content.Kind() == FormatPart::NeverParameterKind || content.HasFormula())
            return DataSource::Key;
        const auto param = params_.find(&content);
        if (param == params_.end())
            return DataSource::Constant;
        // Numbers at or past kBlockParamCount have no flag and always go with the keys.
        const int q = param->second;
        return q < kBlockParamCount && protocol_.ConstFlags[static_cast<std::size_t>(q)]
                   ? DataSource::Constant
                   : DataSource::Key;
    }

    FormatTree& format_;
    const CodeLayout& layout_;
    const BlockProtocol& protocol_;
    std::map<const FormatPart*, int> params_;
};

// The code bytes of a field: inverted when the symbols are swapped, digits
// reversed when the most significant goes first, the alternating code, one
// nibble a digit for bases 5 to 15, then the low ceil(digits x bits / 8) bytes.
void AppendFieldBytes(const OpRecord& op, const CodeLayout& layout, Bytes& out) {
    // Only the low 32 bits count. The byte count is taken from digits times bits before the
    // alternating code is applied, so it stays ceil(digits x bits / 8). For example, 12 two-symbol
    // digits give 12 bits and 2 bytes, low byte first.
    std::int64_t value = op.Value & 0xFFFFFFFF;
    const int bits = op.Digits * layout.Bits;
    value = InvertBits64(bits, layout.Swap, value);
    // An alternating format's value is binary: its binary digits are reversed.
    const int base = layout.Alternating ? 2 : layout.SymbolCount;
    value = ReverseDigits(op.Digits, base, !layout.MsbFirst, value);
    int count = (bits + 7) / 8;
    if (layout.Alternating)
        value = EncodeAlternating(op.Digits, op.Position, count, value);
    value = ToPackedHex(op.Digits, layout.SymbolCount, value);
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

// pairs_ and symbols_ only grow, so a second Compile on the same instance would keep the first
// call's lists.
class BlockCompiler {
public:
    BlockCompiler(FormatTree& format, const BlockProtocol& protocol) : format_(format), protocol_(protocol) {}

    const CodeLayout& Layout() const { return layout_; }

    // The block, for the values the encoder has written into the format.
    BlockRefusal Compile(Bytes& block) {
        const FormatRoot& root = *format_.RootRecord();
        CarrierlessRewrite rewrite(root.CarrierHz() <= NoCarrierUpToHz);
        if (const BlockRefusal refusal = ReadSymbols(root, rewrite); refusal != BlockRefusal::None)
            return refusal;
        const std::uint32_t hz = rewrite.Active() ? kCarrierlessHz : root.CarrierHz();
        const std::int64_t carrier = platform::RoundHalfEvenToInt64(2000000.0 / hz - 1);
        if (carrier > 0xFF)
            return BlockRefusal::CarrierTooLow;
        const std::optional<int> timing = TimingCode(root.ProtocolId());
        if (!timing)
            return BlockRefusal::SymbolTimings;
        Bytes out(kBlockHeaderSize, 0);
        out[kBlockTypeAt] = static_cast<std::uint8_t>(FrameStructure() << 4 | *timing);
        out[kBlockCarrierAt] = static_cast<std::uint8_t>(carrier);
        if (const BlockRefusal refusal = WriteWords(root.ProtocolId(), out); refusal != BlockRefusal::None)
            return refusal;
        OpWalk walk(format_, layout_, protocol_);
        const std::optional<std::vector<OpRecord>> ops = walk.Run();
        if (!ops)
            return BlockRefusal::BrokenFormat;
        if (const BlockRefusal refusal = WriteOps(*ops, rewrite, out); refusal != BlockRefusal::None)
            return refusal;
        if (out.size() > kBlockMaxSize)
            return BlockRefusal::BeyondLimits;
        out[0] = static_cast<std::uint8_t>(out.size());
        block = std::move(out);
        return BlockRefusal::None;
    }

private:
    // The leading symbol lists in microseconds; an alternating format (list 2
    // empty, list 3 set) plays list 3 as list 2.
    BlockRefusal ReadSymbols(const FormatRoot& root, CarrierlessRewrite& rewrite) {
        std::vector<std::string> texts;
        for (int i = 0; i < FormatRoot::SymbolListSlots; ++i)
            texts.push_back(root.SymbolTiming(i));
        layout_.Alternating = IsBlank(texts[2]) && !IsBlank(texts[3]);
        if (layout_.Alternating)
            texts[2] = texts[3];
        // A set list 2 with a blank list 3 means three symbols and is refused.
        if (IsBlank(texts[3]) && !IsBlank(texts[2]))
            return BlockRefusal::ThreeSymbols;
        for (const std::string& text : texts) {
            if (IsBlank(text))
                break;
            symbols_.push_back(ParseMicros(text, root.TimeUnit()));
            rewrite.Symbol(symbols_.back());
        }
        if (symbols_.size() < 2)
            return BlockRefusal::TooFewSymbols;
        layout_.SymbolCount = static_cast<int>(symbols_.size());
        // Two symbols take 1 bit each, three or four take 2, and five or more take 4, so one byte
        // holds 8, 4 or 2 digits.
        layout_.Bits = symbols_.size() == 2 ? 1 : symbols_.size() <= 4 ? 2 : 4;
        layout_.MsbFirst = root.LsbFirst() == 0;
        return BlockRefusal::None;
    }

    // Structures: no repeat frame gives 0, only repeat frames 1, plain frames followed by repeat
    // frames 2, and any plain frame after a repeat frame 9. For example, plain, repeat, plain
    // gives 9.
    int FrameStructure() const {
        const FormatNode& root = format_.Root();
        bool anyRepeat = false;
        bool allRepeat = true;
        for (std::size_t f = 0; f < root.Count(); ++f) {
            const bool repeat = root.Nodes(f)->FrameRecord()->IsRepeat() != 0;
            if (anyRepeat && !repeat)
                return RepeatThenPlain;
            anyRepeat = anyRepeat || repeat;
            allRepeat = allRepeat && repeat;
        }
        if (!anyRepeat)
            return NoRepeat;
        return allRepeat ? AllRepeat : LeadThenRepeat;
    }

    // The timing code and, through the swap flag, how the words hold the symbols.
    std::optional<int> TimingCode(std::string_view pid) {
        const std::size_t s = symbols_.size();
        if (EqualsIgnoringCase(pid, Pid0292))
            return 10;
        if (EqualsIgnoringCase(pid, Pid0338))
            return 9;
        if (s == 3 || s == 4)
            return 5;
        if (s >= 5)
            return 3;
        for (std::size_t i = 0; i < s; ++i) {
            if (symbols_[i].size() == 1) {
                layout_.Swap = !symbols_[0].empty() && symbols_[0].front() > 0;
                return 2;
            }
            if (symbols_[i].size() > 2) {
                if (s != 2)
                    return std::nullopt;
                return symbols_[1 - i].size() == 2 ? 8 : 4;
            }
        }
        if (std::any_of(symbols_.begin(), symbols_.end(),
                        [](const Micros& list) { return list.size() != 2; }))
            return std::nullopt;
        if (std::none_of(symbols_.begin(), symbols_.end(), StartsWithSpace))
            return 0;
        layout_.Swap = StartsWithSpace(symbols_[0]);
        return 1;
    }

    // Each value becomes a block-unit word whose low byte is never 0. Two symbols: the first fills
    // words 0 to 3 and the other words 4 to 7, the first being symbol 1 when swapped; the resize
    // pads the first symbol's slots with raw zero words. Four symbols: two words each, a one-value
    // symbol padded with 0, which NonZeroLow stores as 1. Five or more: symbol 0's values, then
    // the distance between the second values of symbols 1 and 0.
    BlockRefusal WriteWords(std::string_view pid, Bytes& out) const {
        std::vector<std::int64_t> words;
        const auto add = [&](const Micros& values) {
            for (std::int64_t v : values)
                words.push_back(NonZeroLow(Round6(v)));
        };
        const std::size_t s = symbols_.size();
        if (s == 2) {
            const std::size_t first = layout_.Swap ? 1 : 0;
            for (const std::size_t i : {first, 1 - first}) {
                if (symbols_[i].size() > 4)
                    return BlockRefusal::SymbolTimings;
                words.resize(4 * (i == first ? 0 : 1));
                add(symbols_[i]);
            }
        } else if (s == 4 || EqualsIgnoringCase(pid, Pid0338)) {
            for (const Micros& symbol : symbols_) {
                if (symbol.size() > 2 || s != 4)
                    return BlockRefusal::SymbolTimings;
                Micros values = symbol;
                values.resize(2, 0);
                add(values);
            }
        } else {
            if (symbols_[0].size() > MaxWideSymbolValues || symbols_[0].size() < 2 || symbols_[1].size() < 2)
                return BlockRefusal::SymbolTimings;
            add(symbols_[0]);
            words.push_back(Round6(symbols_[1][1] - symbols_[0][1]));
        }
        for (std::size_t w = 0; w < words.size(); ++w) {
            // The check runs before each word is written, so a refused block can already hold some
            // of its words.
            if (words[w] > MaxWord)
                return BlockRefusal::BeyondLimits;
            Put16(out, kBlockWordsAt + 2 * w, words[w]);
        }
        return BlockRefusal::None;
    }

    // Builds the op table, then appends to the block the table, the pairs at 5 bytes each, and the
    // constant area, in that order. Example: two table entries from frame 0 followed by three from
    // a repeat frame give second frame 2, repeat start 3 (one-based) and repeat end 5. Without a
    // repeat frame the start is 0 and the end is the table size, as is the second-frame mark when
    // there is only one frame.
    BlockRefusal WriteOps(const std::vector<OpRecord>& ops, const CarrierlessRewrite& rewrite, Bytes& out) {
        Bytes table;
        Bytes constants;
        std::optional<std::size_t> repeatStart;
        std::optional<std::size_t> repeatEnd;
        std::optional<std::size_t> secondFrame;
        for (const OpRecord& op : ops) {
            if (!secondFrame && op.FrameIndex > 0)
                secondFrame = table.size();
            if (!repeatStart && op.Repeat)
                repeatStart = table.size() + 1;
            const BlockRefusal refusal =
                op.IsData ? AddDataOps(op, table, constants) : AddFixedOps(op, rewrite, table);
            if (refusal != BlockRefusal::None)
                return refusal;
            if (op.Repeat)
                repeatEnd = table.size();
            if (table.size() > kBlockMaxOps)
                return BlockRefusal::BeyondLimits;
        }
        if (pairs_.size() > kBlockMaxPairs)
            return BlockRefusal::BeyondLimits;
        out[kBlockOpCountAt] = static_cast<std::uint8_t>(table.size());
        out[kBlockRepeatStartAt] = static_cast<std::uint8_t>(repeatStart.value_or(0));
        out[kBlockRepeatEndAt] = static_cast<std::uint8_t>(repeatEnd.value_or(table.size()));
        out[kBlockSecondFrameAt] = static_cast<std::uint8_t>(secondFrame.value_or(table.size()));
        out.insert(out.end(), table.begin(), table.end());
        for (const Pair& pair : pairs_)
            if (!AppendPair(pair, out))
                return BlockRefusal::BeyondLimits;
        out.insert(out.end(), constants.begin(), constants.end());
        return BlockRefusal::None;
    }

    // Constant fields write their bytes here, once; key fields leave theirs to CompileKeyData.
    // Each op covers the digits of one byte: with 4-bit symbols, 5 digits make chunks of 2, 2 and
    // 1, so the ops are chunk base plus 1, plus 1 and plus 0.
    BlockRefusal AddDataOps(const OpRecord& op, Bytes& table, Bytes& constants) const {
        if (op.Source == DataSource::Enumerated) {
            if (op.Digits < 1 || op.Digits > MaxEnumeratedDigits)
                return BlockRefusal::BeyondLimits;
            table.push_back(static_cast<std::uint8_t>(kOpEnumerated + op.Digits - 1));
            return BlockRefusal::None;
        }
        if (op.Digits * layout_.Bits > MaxDataBits)
            return BlockRefusal::BeyondLimits;
        const bool constant = op.Source == DataSource::Constant;
        if (constant)
            AppendFieldBytes(op, layout_, constants);
        const int perChunk = 8 / layout_.Bits;
        for (int left = op.Digits; left > 0; left -= perChunk) {
            const int digits = std::min(left, perChunk);
            table.push_back(static_cast<std::uint8_t>((constant ? kOpConstChunk : kOpKeyChunk) + digits - 1));
        }
        return BlockRefusal::None;
    }

    // A part with alternatives keeps only the first alternative's mark and space; the pair is
    // flagged as an alternative and always added as a new entry. Any other part is read in
    // microseconds and rewritten when carrier-less. Each of its pairs plays as its shared index,
    // plus kOpFill when the text has a fill and the pair's space equals the period.
    BlockRefusal AddFixedOps(const OpRecord& op, const CarrierlessRewrite& rewrite, Bytes& table) {
        if (op.Text.find('|') != std::string::npos) {
            std::vector<std::string> alternatives;
            SplitStr(op.Text, '|', alternatives);
            if (alternatives.size() != 2)
                return BlockRefusal::Alternatives;
            const Micros first = ParseMicros(alternatives[0], 1);
            if (first.size() != 2)
                return BlockRefusal::Alternatives;
            pairs_.push_back(Pair{std::llabs(first[0]), std::llabs(first[1]), kPairAlternative});
            table.push_back(static_cast<std::uint8_t>(pairs_.size() - 1));
            return BlockRefusal::None;
        }
        Micros values = ParseMicros(op.Text, 1);
        rewrite.Fixed(values);
        const bool fill = op.Text.find_first_of("xX") != std::string::npos;
        for (const Pair& pair : PartToPairs(values, op.Period)) {
            const std::size_t n = FindOrAddPair(pair);
            const bool fillPair = fill && pair.Space == op.Period;
            table.push_back(static_cast<std::uint8_t>((fillPair ? kOpFill : 0) + n));
        }
        return BlockRefusal::None;
    }

    // Pairs of a fixed part's timing; a fill space lasts the frame's period.
    static std::vector<Pair> PartToPairs(Micros values, std::int64_t period) {
        std::vector<Pair> pairs;
        for (std::int64_t& v : values)
            if (v == FillSpaceValue)
                v = -period;
        if (values.empty())
            return pairs;
        if (values.front() <= 0) {
            if (values.size() == 1)
                return {Pair{0, std::llabs(values[0]), kPairSpaceOnly}};
            if (values.size() == 2)
                return {Pair{std::llabs(values[1]), std::llabs(values[0]), kPairSpaceFirst}};
            values.insert(values.begin(), 0);
        }
        for (std::size_t i = 0; i < values.size(); i += 2) {
            if (i + 1 < values.size())
                pairs.push_back(Pair{std::llabs(values[i]), std::llabs(values[i + 1]), 0});
            else
                pairs.push_back(Pair{std::llabs(values[i]), 0, kPairMarkOnly});
        }
        return pairs;
    }

    // Pairs with equal mark, space and flags share one entry, so repeated timings cost one pair.
    std::size_t FindOrAddPair(const Pair& pair) {
        const auto found = std::find(pairs_.begin(), pairs_.end(), pair);
        if (found != pairs_.end())
            return static_cast<std::size_t>(found - pairs_.begin());
        pairs_.push_back(pair);
        return pairs_.size() - 1;
    }

    // Five bytes: the mark as a rounded 16-bit word, then the space truncated to whole block units
    // with the flags from bit 20, in 3 bytes. The space limit is checked in microseconds, before
    // the division.
    static bool AppendPair(const Pair& pair, Bytes& out) {
        const std::int64_t mark = NonZeroLow(Round6(pair.Mark));
        if (mark > MaxWord || pair.Space > kBlockMaxSpace)
            return false;
        std::int64_t space = pair.Space / kBlockUnit | std::int64_t{pair.Flags} << 20;
        space = NonZeroLow(space);
        for (int i = 0; i < 2; ++i)
            out.push_back(static_cast<std::uint8_t>(mark >> (8 * i)));
        for (int i = 0; i < 3; ++i)
            out.push_back(static_cast<std::uint8_t>(space >> (8 * i)));
        return true;
    }

    FormatTree& format_;
    const BlockProtocol& protocol_;
    CodeLayout layout_;
    std::vector<Micros> symbols_;
    std::vector<Pair> pairs_;
};

// Sets the format's values to the key's and lets the encoder compute the fields
// that are formulas; false when the format cannot be encoded.
bool EncodeKey(ProtocolEngine& engine, const BlockKey& key) {
    engine.FrameRepeat = 1;
    engine.SetParameterValues(key.Params, false);
    try {
        return engine.Encode();
    } catch (const EncodeError&) {
        return false;
    } catch (const FormulaError&) {
        return false;
    }
}

// Every key's bytes: the fields that go with every key, in op order.
bool CompileKeyData(ProtocolEngine& engine, FormatTree& format, const CodeLayout& layout,
                    BlockProtocol& protocol) {
    for (BlockKey& key : protocol.Keys) {
        key.Bytes.clear();
        if (!EncodeKey(engine, key))
            return false;
        const std::optional<std::vector<OpRecord>> ops = OpWalk(format, layout, protocol).Run();
        if (!ops)
            return false;
        for (const OpRecord& op : *ops)
            if (op.IsData && op.Source == DataSource::Key)
                AppendFieldBytes(op, layout, key.Bytes);
    }
    return true;
}

} // namespace

const char* BlockRefusalText(BlockRefusal refusal) {
    switch (refusal) {
    case BlockRefusal::None:
        return "compiled";
    case BlockRefusal::Pid0119:
        return "PID0119 has no family-0 block";
    case BlockRefusal::ThreeSymbols:
        return "three symbols";
    case BlockRefusal::TooFewSymbols:
        return "fewer than two symbols";
    case BlockRefusal::SymbolTimings:
        return "symbol timings the block cannot describe";
    case BlockRefusal::Alternatives:
        return "a part with alternatives the block cannot play";
    case BlockRefusal::CarrierTooLow:
        return "carrier too low for the carrier byte";
    case BlockRefusal::BeyondLimits:
        return "beyond the limits of a block";
    case BlockRefusal::BrokenFormat:
        return "format cannot be encoded";
    case BlockRefusal::TooShort:
        return "block of 10 bytes or less";
    }
    return "";
}

// Only bases 5 to 15 are changed: each digit becomes a nibble, lowest digit in the lowest nibble,
// at most 16 digits. Example: base 5, 2 digits, 13 = 2 x 5 + 3 gives 0x23.
std::int64_t ToPackedHex(int digits, int base, std::int64_t value) {
    if (base <= 4 || base >= 16)
        return value;
    std::uint64_t packed = 0;
    auto rest = static_cast<std::uint64_t>(value);
    for (int i = 0; i < digits && i < 16; ++i) {
        packed |= (rest % static_cast<std::uint64_t>(base)) << (4 * i);
        rest /= static_cast<std::uint64_t>(base);
    }
    return static_cast<std::int64_t>(packed);
}

// Outputs are cleared first, so every refusal leaves them empty. The first key is encoded before
// compiling, because the compiler reads the values the encoder wrote and takes the constant fields
// from them.
BlockRefusal ProtocolBlockCompiler::PrepareProtocol(BlockProtocol& protocol) {
    protocol.Block.clear();
    for (BlockKey& key : protocol.Keys)
        key.Bytes.clear();
    if (EqualsIgnoringCase(protocol.Pid, Pid0119))
        return BlockRefusal::Pid0119;
    if (protocol.ProtocolIndex < 0 ||
        static_cast<std::size_t>(protocol.ProtocolIndex) >= ProtocolTable.size() || protocol.Keys.empty())
        return BlockRefusal::BrokenFormat;
    const FormatTree* source = ProtocolTable[static_cast<std::size_t>(protocol.ProtocolIndex)].Tree.get();
    if (source == nullptr || source->RootRecord() == nullptr)
        return BlockRefusal::BrokenFormat;
    if (source->ParamCount() > kBlockParamCount)
        return BlockRefusal::BeyondLimits;
    CloneFormat(*source, format_);
    engine_.SetFormat(&format_);
    if (!EncodeKey(engine_, protocol.Keys.front()))
        return BlockRefusal::BrokenFormat;
    BlockCompiler compiler(format_, protocol);
    Bytes block;
    if (const BlockRefusal refusal = compiler.Compile(block); refusal != BlockRefusal::None)
        return refusal;
    if (block.size() < MinBlockSize)
        return BlockRefusal::TooShort;
    if (!CompileKeyData(engine_, format_, compiler.Layout(), protocol)) {
        for (BlockKey& key : protocol.Keys)
            key.Bytes.clear();
        return BlockRefusal::BrokenFormat;
    }
    protocol.Block = std::move(block);
    return BlockRefusal::None;
}
