/*
 * Compiles one library format into its chip table and the code data of each of its keys.
 * CompileFormatAndCodes copies the format into work.Tree and expands it with the first key's
 * values to compile the table. MakeCodeData then re-expands the same tree for each key, and a
 * KeyWriter turns the expanded tree into data bytes followed by gap bytes. `work` holds the tree
 * and generator shared by every expansion, so each key's values overwrite the previous ones. Every
 * key must yield the same code length. Protocol 0119 skips all of this and has its data made by
 * MakePid0119Data.
 */
#include "image/KeyCodeData.h"

#include "data/ProtocolLibrary.h"
#include "image/AlternatingCode.h"
#include "image/LinkedPart.h"
#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/Formula.h"
#include "ircode/ProtocolEngine.h"

#include <QByteArray>

#include <cstdlib>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An 'x' or 'X' in a part's timing text marks a gap whose time goes into the code data.
bool HasGapFill(std::string_view text) {
    return text.find_first_of("xX") != std::string_view::npos;
}

// Case-insensitive match against the Pid0119 constant.
bool IsPid0119(std::string_view pid) {
    return QByteArray(pid.data(), static_cast<qsizetype>(pid.size())).toUpper() == QByteArray(Pid0119.data());
}

// Writes the code data of one key into `out`: data bytes, then gap bytes.
class KeyWriter {
public:
    KeyWriter(const FormatTreeCopy& tree, int gapBase, bool alternating, int symbolCount, int bitsPerSymbol)
        : nodes_(tree.Nodes()), gapBase_(gapBase), alternating_(alternating), symbolCount_(symbolCount),
          bits_(alternating ? 1 : bitsPerSymbol), msbFirst_(tree.RootNode()->RootRecord()->LsbFirst() == 0) {}

    bool Write(Bytes& out) {
        // The writer is reused for every key, so each call starts with empty buffers.
        data_.clear();
        gaps_.clear();
        gapParts_ = 0;
        const FormatNode* root = nodes_.front();
        for (std::size_t f = 0; f < root->Count(); ++f) {
            const FormatNode* frame = root->Nodes(f);
            const FormatFrame* record = frame->FrameRecord();
            if (record == nullptr)
                return false;
            // A frame that is the same as, or the inverse of, another frame writes that frame's
            // parts, and does so without gap bytes.
            const auto link = FollowedLink(record->SameAsFrame(), record->InverseOfFrame());
            const FormatNode* source = frame;
            if (link) {
                source = FindFrameNode(link->Id, nodes_);
                if (source == nullptr)
                    return false;
            }
            if (!WriteFrame(*source, !link.has_value()))
                return false;
        }
        // Every failure returns before `out` is touched, so a failed key appends nothing.
        if (gapParts_ > kMaxGapParts)
            return false;
        // All data bytes of all frames come before any gap bytes.
        out.insert(out.end(), data_.begin(), data_.end());
        out.insert(out.end(), gaps_.begin(), gaps_.end());
        return true;
    }

private:
    // The parts of one frame; gap bytes only for a frame that is not linked.
    bool WriteFrame(const FormatNode& frame, bool withGaps) {
        // Counts digits of every data part, including optional parameters that write no bytes,
        // because alternating encoding depends on this position.
        int position = 0;
        for (std::size_t p = 0; p < frame.Count(); ++p) {
            const FormatPart* part = frame.Nodes(p)->PartRecord();
            if (part == nullptr)
                return false;
            // A part is resolved to the record that holds its content, which may be another part
            // it repeats.
            const FormatPart* source = ContentOfPart(*part, nodes_).Record;
            if (source == nullptr)
                return false;
            if (source->IsData() != 0) {
                const std::optional<int> digits = source->DigitCount();
                if (!digits)
                    return false;
                if (source->Kind() != FormatPart::OptionalParameterKind)
                    WriteField(*part, *source, *digits, position);
                position += *digits;
            } else if (withGaps && HasGapFill(source->TimingOrDigits())) {
                WriteGap(*source);
            }
        }
        return true;
    }

    // A code field, or a part repeating one (then with its digit range and inversion).
    void WriteField(const FormatPart& part, const FormatPart& source, int sourceDigits, int position) {
        std::int64_t value = source.Value();
        int digits = sourceDigits;
        // A part is linked when its content comes from a different part record.
        const bool linked = &part != &source;
        if (linked && part.HasDigitRange())
            value = ExtractBitField(part.DigitRange(), sourceDigits, symbolCount_, value, digits);
        value = ReverseDigits(digits, symbolCount_, !msbFirst_, value);
        if (linked)
            value = InvertBits64(digits * bits_, part.InverseOfPart() >= 0, value);
        // The byte count is rounded up from bits. For example, 12 digits of 2 bits give 3 bytes,
        // and 13 alternating digits give 2.
        int byteCount = (digits * bits_ + 7) / 8;
        if (alternating_)
            value = EncodeAlternating(digits, position, byteCount, value);
        // Little-endian; bytes past the 64-bit value are written as 0.
        for (int i = 0; i < byteCount; ++i)
            data_.push_back(i < 8 ? static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i))
                                  : 0);
    }

    // A gap part: its time beyond the gap base and the durations before its
    // last item, in ticks.
    void WriteGap(const FormatPart& source) {
        bool ok = false;
        DurationList items;
        ParseIntList(source.TimingOrDigits(), ',', ok, items);
        // A timing that does not parse, or is empty, writes nothing and is not counted toward
        // kMaxGapParts.
        if (!ok || items.empty())
            return;
        ++gapParts_;
        std::int64_t g = source.Duration() - gapBase_ - SumAbs(items, LastIndex(items) - 1);
        // The time is converted to ticks at three per microsecond unit.
        g *= 3;
        // The gap is written as the low two bytes of -g, then byte 2 of |g|. For example, g = 3000
        // gives 48 F4 00.
        const std::uint64_t negated = static_cast<std::uint64_t>(-g);
        const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(g));
        gaps_.push_back(static_cast<std::uint8_t>(negated));
        gaps_.push_back(static_cast<std::uint8_t>(negated >> 8));
        gaps_.push_back(static_cast<std::uint8_t>(magnitude >> 16));
    }

    // A view into the tree's node list, so the tree must outlive the writer.
    std::span<FormatNode* const> nodes_;
    int gapBase_;
    bool alternating_;
    int symbolCount_;
    int bits_;
    bool msbFirst_;
    Bytes data_;
    Bytes gaps_;
    int gapParts_ = 0;
};

// Writes the values into the tree and lets the generator write every part's
// duration for them; false when the expansion fails.
bool ExpandWithValues(CodeDataWork& work, const KeyParamEntry& entry) {
    // The key's values go into the shared tree before expansion. Encoding and formula errors both
    // count as a failed expansion.
    ApplyKeyParams(work.Tree, entry.Values);
    try {
        return work.Generator.Expand(work.Tree);
    } catch (const EncodeError&) {
        return false;
    } catch (const FormulaError&) {
        return false;
    }
}

} // namespace

bool MakeCodeData(int gapBase, bool alternating, int symbolCount, std::span<const KeyParamEntry> params,
                  std::span<const std::uint8_t> prefixedTable, std::vector<std::uint8_t>& codes,
                  CodeDataWork& work) {
    codes.clear();
    // Byte 5 of the prefixed table gives the bits per symbol, so the table needs at least 6 bytes.
    if (prefixedTable.size() < 6 || work.Tree.RootNode() == nullptr ||
        work.Tree.RootNode()->RootRecord() == nullptr)
        return false;
    KeyWriter writer(work.Tree, gapBase, alternating, symbolCount, prefixedTable[5]);
    std::size_t codeLength = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::size_t start = codes.size();
        // Each key's values are expanded into the tree and its code appended, in the order of
        // `params`.
        if (!ExpandWithValues(work, params[i]) || !writer.Write(codes)) {
            codes.clear();
            return false;
        }
        const std::size_t length = codes.size() - start;
        if (i == 0)
            codeLength = length;
        else if (length != codeLength) {
            codes.clear();
            return false;
        }
    }
    return true;
}

bool CompileFormatAndCodes(int formatIndex, std::span<const KeyParamEntry> params,
                           std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& codes,
                           CodeDataWork& work) {
    codes.clear();
    if (formatIndex < 0 || static_cast<std::size_t>(formatIndex) >= ProtocolTable.size() || params.empty())
        return false;
    const FormatTree* format = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree.get();
    if (format == nullptr || format->RootRecord() == nullptr)
        return false;
    const std::string pid = format->RootRecord()->ProtocolId();
    // Protocol 0119 gets its table and codes from MakePid0119Data, which is treated as never
    // failing.
    if (IsPid0119(pid)) {
        MakePid0119Data(pid, params, table, codes);
        return true;
    }
    // The format is copied into work.Tree, leaving the library's tree unchanged.
    if (!FormatToTreeCopy(*format, work.Tree))
        return false;
    FormatRoot& root = *work.Tree.RootNode()->RootRecord();
    // A format with symbol 3 timing but no symbol 2 timing is alternating. Symbol 2 then borrows
    // symbol 3's timing before compiling.
    const bool alternating = !root.HasSymbolTiming(2) && root.HasSymbolTiming(3);
    if (alternating)
        root.SetSymbolTiming(2, root.SymbolTiming(3));
    // The table is compiled from the tree as expanded with the first key's values.
    if (!ExpandWithValues(work, params.front()))
        return false;
    int gapBase = 0;
    int symbolCount = 0;
    Bytes compiled;
    if (CompileFormatTable(work.Tree, ChipSpaceCorrection, ChipMarkCorrection, compiled, gapBase,
                           symbolCount) < 0)
        return false;
    table.clear();
    // The length byte is one less than the compiled size. For example, 20 compiled bytes give a
    // length byte of 19 and a 21-byte table.
    table.push_back(static_cast<std::uint8_t>(compiled.size() - 1));
    table.insert(table.end(), compiled.begin(), compiled.end());
    return MakeCodeData(gapBase, alternating, symbolCount, params, table, codes, work);
}
