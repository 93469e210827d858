#pragma once

#include "platform/BinaryIO.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// An infrared protocol format is a three-level tree: a root that describes the
// protocol as a whole, the frames sent in order below it, and the parts of each
// frame below them. Every node carries one fixed-size record; the records are
// stored byte for byte in the protocol library files, so their layout is a file
// format. The tree has a tab-indented text form that holds the node texts.

// A fixed-layout record kept as its raw bytes. Reserved bytes and the bytes
// behind a string's length are never touched by the typed accessors, so a record
// read from a file and written back is byte-identical apart from the fields set.
template <std::size_t N> class FormatRecordBytes {
public:
    static constexpr std::size_t Size = N;

    std::array<std::uint8_t, N> Bytes{};

    bool operator==(const FormatRecordBytes&) const = default;

    // Reads the record from the reader; on a short input the record is zeroed
    // and the reader fails.
    bool Read(platform::ByteReader& reader) { return reader.readBytes(Bytes.data(), N); }
    void Write(platform::ByteWriter& writer) const { writer.bytes(Bytes.data(), N); }

protected:
    template <typename T, std::size_t Offset> T get() const {
        static_assert(Offset + sizeof(T) <= N);
        return platform::GetLE<T>(Bytes.data() + Offset);
    }
    template <typename T, std::size_t Offset> void put(T value) {
        static_assert(Offset + sizeof(T) <= N);
        platform::PutLE<T>(Bytes.data() + Offset, value);
    }
    // A length-prefixed string of `Capacity` bytes at `Offset` (Capacity + 1 bytes).
    template <std::size_t Offset, std::size_t Capacity> std::string getStr() const {
        static_assert(Offset + Capacity + 1 <= N);
        return platform::GetShortStr(Bytes.data() + Offset, Capacity);
    }
    // Cuts a text longer than the capacity at a code page 936 character boundary.
    template <std::size_t Offset, std::size_t Capacity> void putStr(std::string_view text) {
        static_assert(Offset + Capacity + 1 <= N);
        platform::PutShortStr(Bytes.data() + Offset, Capacity, text);
    }
};

// The record of the root node: the protocol as a whole.
class FormatRoot : public FormatRecordBytes<442> {
public:
    static constexpr int SymbolListSlots = 16;

    std::string ProtocolId() const { return getStr<1, 7>(); } // "PID" and four digits
    void SetProtocolId(std::string_view v) { putStr<1, 7>(v); }
    std::string Name() const { return getStr<9, 30>(); }
    void SetName(std::string_view v) { putStr<9, 30>(v); }
    // Above 1000 the protocol is sent on a carrier.
    std::uint32_t CarrierHz() const { return get<std::uint32_t, 40>(); }
    void SetCarrierHz(std::uint32_t v) { put<std::uint32_t, 40>(v); }
    // Microseconds per unit of the symbol lists and the frames' last-bit patterns.
    std::uint16_t TimeUnit() const { return get<std::uint16_t, 44>(); }
    void SetTimeUnit(std::uint16_t v) { put<std::uint16_t, 44>(v); }
    // Timing list of the symbol of digit `index` (0..15); empty outside that range.
    std::string SymbolTiming(int index) const;
    // The same text as a view into the record, valid while the record lives
    // unchanged.
    std::string_view SymbolTimingView(int index) const;
    void SetSymbolTiming(int index, std::string_view v);
    // True when symbol list `index` holds more than blanks.
    bool HasSymbolTiming(int index) const;
    // The symbol lists from list 0 up to the first one that is blank.
    std::vector<std::string> LeadingSymbolTimings() const;
    // Zero: digits of a code field go out most significant first.
    std::uint32_t LsbFirst() const { return get<std::uint32_t, 382>(); }
    void SetLsbFirst(std::uint32_t v) { put<std::uint32_t, 382>(v); }
    std::string ChipText() const { return getStr<387, 54>(); }
    void SetChipText(std::string_view v) { putStr<387, 54>(v); }
};

// The record of a frame node.
class FormatFrame : public FormatRecordBytes<98> {
public:
    std::int32_t Id() const { return get<std::int32_t, 0>(); }
    void SetId(std::int32_t v) { put<std::int32_t, 0>(v); }
    std::string Name() const { return getStr<4, 12>(); }
    void SetName(std::string_view v) { putStr<4, 12>(v); }
    // Id of a frame whose parts this frame repeats unchanged, or -1.
    std::int32_t SameAsFrame() const { return get<std::int32_t, 17>(); }
    void SetSameAsFrame(std::int32_t v) { put<std::int32_t, 17>(v); }
    // Id of a frame whose parts this frame repeats inverted, or -1.
    std::int32_t InverseOfFrame() const { return get<std::int32_t, 21>(); }
    void SetInverseOfFrame(std::int32_t v) { put<std::int32_t, 21>(v); }
    // Timing lists in time units sent for the last bit of the frame's last part.
    std::string LastZeroTiming() const { return getStr<25, 30>(); }
    void SetLastZeroTiming(std::string_view v) { putStr<25, 30>(v); }
    std::string LastOneTiming() const { return getStr<56, 30>(); }
    void SetLastOneTiming(std::string_view v) { putStr<56, 30>(v); }
    // Microseconds taken by the frame, written by the encoder and the decoders.
    std::int32_t Duration() const { return get<std::int32_t, 87>(); }
    void SetDuration(std::int32_t v) { put<std::int32_t, 87>(v); }
    // Non-zero: the last bit uses the ordinary symbols, not the patterns above.
    std::uint8_t PlainLastBit() const { return get<std::uint8_t, 91>(); }
    void SetPlainLastBit(std::uint8_t v) { put<std::uint8_t, 91>(v); }
    // Frame period in microseconds, the target of the fill values.
    std::int32_t Period() const { return get<std::int32_t, 92>(); }
    void SetPeriod(std::int32_t v) { put<std::int32_t, 92>(v); }
    std::uint8_t IsRepeat() const { return get<std::uint8_t, 97>(); }
    void SetIsRepeat(std::uint8_t v) { put<std::uint8_t, 97>(v); }
};

// The record of a part node: a fixed part or a code field.
class FormatPart : public FormatRecordBytes<136> {
public:
    // Kinds the engine gives a meaning to.
    static constexpr std::uint8_t OptionalParameterKind = 4;
    static constexpr std::uint8_t NeverParameterKind = 6;

    // Part ids compare as unsigned numbers.
    std::uint32_t Id() const { return get<std::uint32_t, 0>(); }
    void SetId(std::uint32_t v) { put<std::uint32_t, 0>(v); }
    std::string Name() const { return getStr<4, 10>(); }
    void SetName(std::string_view v) { putStr<4, 10>(v); }
    // A fixed part's timing list in microseconds, or a code field's digit count.
    std::string TimingOrDigits() const { return getStr<15, 30>(); }
    void SetTimingOrDigits(std::string_view v) { putStr<15, 30>(v); }
    std::uint8_t IsData() const { return get<std::uint8_t, 46>(); }
    void SetIsData(std::uint8_t v) { put<std::uint8_t, 46>(v); }
    // Id of a part whose value this part repeats unchanged, or -1.
    std::int32_t SameAsPart() const { return get<std::int32_t, 47>(); }
    void SetSameAsPart(std::int32_t v) { put<std::int32_t, 47>(v); }
    // Id of a part whose value this part repeats inverted, or -1.
    std::int32_t InverseOfPart() const { return get<std::int32_t, 51>(); }
    void SetInverseOfPart(std::int32_t v) { put<std::int32_t, 51>(v); }
    // "a-b" or "a": which digits of the value are sent (0 = least significant).
    std::string DigitRange() const { return getStr<55, 5>(); }
    void SetDigitRange(std::string_view v) { putStr<55, 5>(v); }
    std::uint8_t Kind() const { return get<std::uint8_t, 61>(); }
    void SetKind(std::uint8_t v) { put<std::uint8_t, 61>(v); }
    std::int64_t Value() const { return get<std::int64_t, 62>(); }
    void SetValue(std::int64_t v) { put<std::int64_t, 62>(v); }
    std::uint8_t IsParameter() const { return get<std::uint8_t, 70>(); }
    void SetIsParameter(std::uint8_t v) { put<std::uint8_t, 70>(v); }
    std::string Formula() const { return getStr<71, 60>(); }
    void SetFormula(std::string_view v) { putStr<71, 60>(v); }
    // Microseconds taken by the part, fills included; written by the encoder.
    std::int32_t Duration() const { return get<std::int32_t, 132>(); }
    void SetDuration(std::int32_t v) { put<std::int32_t, 132>(v); }

    // True for a part that takes its content from no other part.
    bool IsUnlinked() const { return SameAsPart() == -1 && InverseOfPart() == -1; }
    // True when the part is a parameter of its format: an unlinked code field
    // marked as parameter, of no kind that excludes it; optional parameters only
    // when they are asked for.
    bool IsParameterOfFormat(bool IncludeKind4) const;
    // True when Formula or DigitRange holds more than blanks.
    bool HasFormula() const;
    bool HasDigitRange() const;
    // The digit count of a code field: the decimal number in TimingOrDigits.
    std::optional<int> DigitCount() const;
};

// One node of a format tree. Level 0 carries a FormatRoot, level 1 a
// FormatFrame and level 2 a FormatPart.
//
// Ownership: the tree owns its nodes and every node owns the record attached to
// it (a copy made by SetData), so a record lives exactly as long as its node and
// can never dangle. Code that writes into records (the encoder and decoders
// write Value and Duration) writes into the tree's own copies; code that needs a
// private, changeable format makes a copy of the whole tree.
class FormatNode {
public:
    FormatNode(const FormatNode&) = delete;
    FormatNode& operator=(const FormatNode&) = delete;

    std::uint8_t Level() const { return level_; }
    FormatNode* Parent() const { return parent_; }
    std::string Text; // the node's line of the text form, code page 936

    std::size_t Count() const { return children_.size(); }
    // Child by index; nullptr outside the range.
    FormatNode* Nodes(std::size_t index) const;
    bool IsLastChild() const;

    // Attaches a copy of the record, replacing any record attached before.
    void SetData(const FormatRoot& record) { data_ = record; }
    void SetData(const FormatFrame& record) { data_ = record; }
    void SetData(const FormatPart& record) { data_ = record; }
    void ClearData() { data_ = std::monostate{}; }
    bool HasData() const { return !std::holds_alternative<std::monostate>(data_); }

    // The attached record of that kind; nullptr when the node has none of it.
    FormatRoot* RootRecord() { return std::get_if<FormatRoot>(&data_); }
    const FormatRoot* RootRecord() const { return std::get_if<FormatRoot>(&data_); }
    FormatFrame* FrameRecord() { return std::get_if<FormatFrame>(&data_); }
    const FormatFrame* FrameRecord() const { return std::get_if<FormatFrame>(&data_); }
    FormatPart* PartRecord() { return std::get_if<FormatPart>(&data_); }
    const FormatPart* PartRecord() const { return std::get_if<FormatPart>(&data_); }

private:
    friend class FormatTree;
    FormatNode(std::uint8_t level, FormatNode* parent, std::string text)
        : Text(std::move(text)), level_(level), parent_(parent) {}

    std::uint8_t level_;
    FormatNode* parent_;
    std::vector<std::unique_ptr<FormatNode>> children_;
    std::variant<std::monostate, FormatRoot, FormatFrame, FormatPart> data_;
};

// Parameter names and waveform labels keep at most this many bytes of a name.
inline constexpr std::size_t kParamNameCapacity = 12;

// One entry of a format's parameter list.
struct FormatParam {
    std::uint8_t PartId = 0; // low byte of the part's Id
    std::string Name;        // the part's Name, at most 12 bytes
    std::int64_t Value = 0;
    std::uint8_t Width = 0;   // digit count of the part, or a decoding's width in bits
    std::uint8_t IsKind4 = 0; // 1 for an optional parameter
};

// A frame of a frame sequence with its repetition number.
struct SequencedFrame {
    FormatNode* Node = nullptr;
    std::uint8_t Repetition = 0;
};

// A format tree. Copying makes a deep copy with records of its own.
class FormatTree {
public:
    // The most repeat frames that one repeat group sends.
    static constexpr int MaxRepeatFrames = 10;

    FormatTree();
    FormatTree(const FormatTree& other);
    FormatTree& operator=(const FormatTree& other);
    FormatTree(FormatTree&&) noexcept = default;
    FormatTree& operator=(FormatTree&&) noexcept = default;
    ~FormatTree();

    FormatNode& Root() { return *root_; }
    const FormatNode& Root() const { return *root_; }
    // The root record; nullptr until one is attached.
    FormatRoot* RootRecord() { return root_->RootRecord(); }
    const FormatRoot* RootRecord() const { return root_->RootRecord(); }

    // Appends a node with the text to the parent's children, one level below it.
    FormatNode& AddNode(FormatNode& parent, std::string text);
    // Removes every frame and part; the root keeps its text and record.
    void Clear();

    // The text form: one line a node in depth-first order, the node's level in
    // TABs, its text, CR LF. Loading counts leading TABs and spaces as levels,
    // ignores lines deeper than level 2, and stops at a part line that comes
    // before any frame line.
    void LoadFromStream(std::string_view text);
    std::string SaveToStream() const;

    // Every node in tree order: root, first frame, its parts, second frame, ...
    // This is the order in which records are stored and attached.
    std::vector<FormatNode*> NodesInTreeOrder() const;
    // Reads one record per node in tree order and attaches it; false (with the
    // reader failed) when the input ends early.
    bool ReadRecordsInTreeOrder(platform::ByteReader& reader);
    // Writes the record of every node in tree order (zeros for a node without one).
    void WriteRecordsInTreeOrder(platform::ByteWriter& writer) const;

    // The number of nodes: the root, the frames and their parts.
    int NodeCount() const;
    // The format's parameters in tree order; optional ones only with IncludeKind4.
    void CollectParams(bool IncludeKind4, std::vector<FormatParam>& params) const;
    int ParamCount() const;

    // Non-empty symbol lists among all 16.
    int SymbolListCount() const;
    // Bits a code symbol carries: 1, 2 or 4.
    int BitsPerSymbol() const;
    // True when no leading symbol list starts with a space.
    bool IsMarkFirst() const;
    // True when the format has a fixed encoded length: the leading symbol lists
    // have equal lengths, start with a mark, and the format has one frame or two
    // repeat frames.
    bool TimingListsConsistent() const;
    // The space that a format whose first part is a code field may begin with,
    // in tenths of a microsecond; LeadSpace is untouched when there is none.
    bool FirstNegativeTiming(std::int32_t& LeadSpace) const;
    // The mark every encoding of the format begins with, in tenths of a
    // microsecond, when a fixed part sends it: the first part of the first
    // frame, neither linked nor with alternatives, whose timing begins with
    // marks that a space of the same part ends. Mark is untouched otherwise.
    bool FirstFixedMark(std::int32_t& Mark) const;

private:
    std::unique_ptr<FormatNode> root_;
};

// Bits a code symbol carries with that many symbol lists: 1 with up to three
// (the third is an alternate 1), 2 with four, 4 with more.
int BitsPerSymbolOf(int symbolLists);

// The link of a frame or part: the id it follows and whether it inverts.
struct FormatLink {
    std::int32_t Id;
    bool Inverse;
};
// Both ids -1: no link; otherwise the same-as id when it is not negative, else
// the inverse-of id.
std::optional<FormatLink> FollowedLink(std::int32_t sameAs, std::int32_t inverseOf);

// The first frame whose Id equals the id; nullptr when none.
FormatNode* FindFormatFrame(std::int32_t id, FormatTree& format);
// The first part with the id in the last frame that has one; nullptr for a
// negative id or when none.
FormatNode* FindFormatPart(std::int64_t id, FormatTree& format);

// The frames in sending order with their repetition numbers. With RepeatCount 0
// every frame goes once; otherwise the repeat frames (at most the first ten)
// are sent RepeatCount times as a group at the place of the first of them.
void BuildFrameSequence(FormatTree& format, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                        std::vector<SequencedFrame>& sequence);

// A private copy of a format with every node listed in tree order, each owning a
// copy of its record. The waveform generator and the image builders change
// these records without touching the protocol table's format.
class FormatTreeCopy {
public:
    FormatTreeCopy() = default;
    explicit FormatTreeCopy(const FormatTree& source) { Assign(source); }
    FormatTreeCopy(const FormatTreeCopy&) = delete;
    FormatTreeCopy& operator=(const FormatTreeCopy&) = delete;
    FormatTreeCopy(FormatTreeCopy&&) noexcept = default;
    FormatTreeCopy& operator=(FormatTreeCopy&&) noexcept = default;

    // Replaces the content with a copy of the format, records included.
    void Assign(const FormatTree& source);
    // Leaves the copy without any node.
    void Clear();

    // All nodes in tree order; empty for a cleared copy.
    std::span<FormatNode* const> Nodes() const { return nodes_; }
    // The root node; nullptr for a cleared copy.
    FormatNode* RootNode() const { return nodes_.empty() ? nullptr : nodes_.front(); }
    // The copied tree. Its records may be changed through the mutable form (the
    // pulse generator writes values and durations into them); nodes must not be
    // added or removed, or Nodes() would no longer list them.
    const FormatTree& Tree() const { return tree_; }
    FormatTree& Tree() { return tree_; }

private:
    FormatTree tree_;
    std::vector<FormatNode*> nodes_;
};

// The first frame node (level 1) whose record starts with the id, in node order.
FormatNode* FindFrameNode(std::int32_t id, std::span<FormatNode* const> nodes);
// The first part node (level 2) whose record Id equals the id, in node order;
// nullptr for a negative id.
FormatNode* FindPartNode(std::int64_t id, std::span<FormatNode* const> nodes);

// BuildFrameSequence over the frame children of a tree copy's root; with
// RepeatCount 0 HasTail keeps what the caller set.
void BuildNodeFrameSequence(FormatNode* root, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                            std::vector<SequencedFrame>& sequence);
