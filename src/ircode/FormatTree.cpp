/*
 * Holds a protocol format as a tree of nodes: a root, its frames, and the parts of each frame. The
 * nodes and their texts come from a tab-indented text form. Fixed-size records are then read from
 * and written to a byte stream in the same depth-first order, so the text must be loaded before
 * the records are read. Copies are deep, including the records. The queries read the root's symbol
 * timing lists and the first frame's first part. The frame-sequence builders expand repeat frames
 * into one group that is sent RepeatCount times.
 */
#include "ircode/FormatTree.h"

#include "ircode/Durations.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The lines of a text; CR, LF or CR LF end a line, and a last line needs no end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // Example: "a\r\nb\n\nc" gives "a", "b", "" and "c". An empty text gives no lines, and a
    // trailing line end adds no empty line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Pre-order: each node comes before its children. This is the same order SaveDepthFirst writes, so
// record order matches text order.
void CollectDepthFirst(FormatNode* node, std::vector<FormatNode*>& out) {
    out.push_back(node);
    for (std::size_t i = 0; i < node->Count(); ++i)
        CollectDepthFirst(node->Nodes(i), out);
}

void SaveDepthFirst(const FormatNode& node, std::string& out) {
    // The root has level 0, so its line gets no TAB.
    out.append(node.Level(), '\t');
    out += node.Text;
    out += "\r\n";
    for (std::size_t i = 0; i < node.Count(); ++i)
        SaveDepthFirst(*node.Nodes(i), out);
}

// A comma-separated timing list; `ok` tells whether it parsed.
DurationList ParseTiming(std::string_view text, bool& ok) {
    DurationList list;
    ParseIntList(text, ',', ok, list);
    return list;
}

// A frame with no frame record counts as a non-repeat frame.
bool IsRepeatFrame(const FormatNode* frame) {
    const FormatFrame* record = frame->FrameRecord();
    return record != nullptr && record->IsRepeat() != 0;
}

// The frame walk shared by the tree and the tree copy. The repeat table has
// room for the frames one group sends; further repeat frames are left out.
void BuildSequenceOverFrames(const FormatNode& root, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                             std::vector<SequencedFrame>& sequence) {
    // HasTail is left as the caller set it on the RepeatCount 0 path.
    sequence.clear();
    HasRepeat = false;
    if (RepeatCount == 0) {
        for (std::size_t i = 0; i < root.Count(); ++i)
            sequence.push_back({root.Nodes(i), 0});
        return;
    }
    HasTail = false;
    std::vector<FormatNode*> group;
    // First pass: the repeat frames in order, up to MaxRepeatFrames. The break ends the scan, so
    // lastRepeatIndex points at the last frame that got into the group.
    std::size_t lastRepeatIndex = 0;
    for (std::size_t i = 0; i < root.Count(); ++i) {
        if (!IsRepeatFrame(root.Nodes(i)))
            continue;
        if (group.size() == static_cast<std::size_t>(FormatTree::MaxRepeatFrames))
            break;
        group.push_back(root.Nodes(i));
        lastRepeatIndex = i;
    }
    HasRepeat = !group.empty();
    // A frame after the last grouped repeat frame makes a tail; so does an eleventh repeat frame
    // that was left out.
    HasTail = HasRepeat && lastRepeatIndex + 1 < root.Count();

    // Example: frames A, R1, B, R2, C with RepeatCount 2 give A(2), R1(0), R2(0), R1(1), R2(1),
    // B(2), C(2), with HasRepeat and HasTail true. Non-repeat frames carry RepeatCount as their
    // repetition number.
    bool groupSent = false;
    for (std::size_t i = 0; i < root.Count(); ++i) {
        FormatNode* frame = root.Nodes(i);
        if (!IsRepeatFrame(frame)) {
            sequence.push_back({frame, RepeatCount});
            continue;
        }
        // Repeat frames after the first were already sent with the group, and any beyond the cap
        // are dropped.
        if (groupSent)
            continue;
        groupSent = true;
        for (int r = 0; r < RepeatCount; ++r)
            for (FormatNode* member : group)
                sequence.push_back({member, static_cast<std::uint8_t>(r)});
    }
}

// Zeros of the record's full size keep the stream aligned, so reading back assigns each later
// record to the right node.
template <typename Record> void WriteOrZeros(const Record* record, platform::ByteWriter& writer) {
    if (record != nullptr)
        record->Write(writer);
    else
        writer.zeros(Record::Size);
}

// The record is attached even when the read fails; the caller checks the reader afterwards.
template <typename Record> void ReadAndAttach(FormatNode& node, platform::ByteReader& reader) {
    Record record;
    record.Read(reader);
    node.SetData(record);
}

// Records are copied by value. Children are made with AddNode, so their levels and parent pointers
// belong to the target tree.
void CopySubtree(const FormatNode& from, FormatNode& to, FormatTree& tree) {
    if (const auto* r = from.RootRecord())
        to.SetData(*r);
    else if (const auto* f = from.FrameRecord())
        to.SetData(*f);
    else if (const auto* p = from.PartRecord())
        to.SetData(*p);
    for (std::size_t i = 0; i < from.Count(); ++i) {
        const FormatNode& child = *from.Nodes(i);
        CopySubtree(child, tree.AddNode(to, child.Text), tree);
    }
}

} // namespace

std::string FormatRoot::SymbolTiming(int index) const {
    return std::string(SymbolTimingView(index));
}

std::string_view FormatRoot::SymbolTimingView(int index) const {
    if (index < 0 || index >= SymbolListSlots)
        return {};
    // Slot index starts at byte 46 + 21 * index and holds a length byte and then 20 text bytes;
    // index 2 starts at 88, and slot 15 ends at 381, just before LsbFirst. The length is clamped
    // to 20, so a larger length byte cannot reach past the slot.
    const std::uint8_t* field = Bytes.data() + 46 + 21 * index;
    return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], 20)};
}

void FormatRoot::SetSymbolTiming(int index, std::string_view v) {
    if (index < 0 || index >= SymbolListSlots)
        return;
    // An index outside 0..15 is ignored without notice.
    platform::PutShortStr(Bytes.data() + 46 + 21 * index, 20, v);
}

bool FormatRoot::HasSymbolTiming(int index) const {
    return !IsBlank(SymbolTimingView(index));
}

// Stops at the first blank slot. With slots 0, 1 and 3 filled this returns two lists, while
// SymbolListCount returns 3.
std::vector<std::string> FormatRoot::LeadingSymbolTimings() const {
    std::vector<std::string> lists;
    for (int i = 0; i < SymbolListSlots; ++i) {
        std::string timing = SymbolTiming(i);
        if (IsBlank(timing))
            break;
        lists.push_back(std::move(timing));
    }
    return lists;
}

bool FormatPart::IsParameterOfFormat(bool IncludeKind4) const {
    if (IsData() == 0 || !IsUnlinked() || IsParameter() == 0 || Kind() == NeverParameterKind)
        return false;
    return IncludeKind4 || Kind() != OptionalParameterKind;
}

bool FormatPart::HasFormula() const {
    return !TrimBlanks(Formula()).empty();
}

bool FormatPart::HasDigitRange() const {
    return !TrimBlanks(DigitRange()).empty();
}

std::optional<int> FormatPart::DigitCount() const {
    // The string is kept in a local because digits is a view into it.
    const std::string text = TimingOrDigits();
    const std::string_view digits = TrimBlanks(text);
    int count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // The whole trimmed text must be one decimal number: "8" gives 8, while "8a", "" and a value
    // beyond int give nullopt.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return count;
}

FormatNode* FormatNode::Nodes(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

bool FormatNode::IsLastChild() const {
    // The root has no parent and gives false.
    return parent_ != nullptr && parent_->children_.back().get() == this;
}

FormatTree::FormatTree() : root_(new FormatNode(0, nullptr, {})) {}

FormatTree::FormatTree(const FormatTree& other) : FormatTree() {
    *this = other;
}

FormatTree& FormatTree::operator=(const FormatTree& other) {
    if (this == &other)
        return *this;
    // The self-assignment check is needed because the reset frees this tree's nodes before
    // CopySubtree reads the source.
    root_.reset(new FormatNode(0, nullptr, other.root_->Text));
    CopySubtree(*other.root_, *root_, *this);
    return *this;
}

FormatTree::~FormatTree() = default;

FormatNode& FormatTree::AddNode(FormatNode& parent, std::string text) {
    parent.children_.emplace_back(
        new FormatNode(static_cast<std::uint8_t>(parent.level_ + 1), &parent, std::move(text)));
    return *parent.children_.back();
}

void FormatTree::Clear() {
    // The unique_ptr children free every frame and part below them.
    root_->children_.clear();
}

void FormatTree::LoadFromStream(std::string_view text) {
    Clear();
    FormatNode* frame = nullptr;
    for (std::string_view line : SplitLines(text)) {
        // Counts TABs and spaces alike, so "\t \tX" is level 3 and is dropped.
        const std::size_t level = std::min(line.find_first_not_of("\t "), line.size());
        std::string nodeText(line.substr(level));
        if (level == 0) {
            root_->Text = std::move(nodeText);
        } else if (level == 1) {
            // The last frame line is remembered so that the part lines that follow attach to it. A
            // later level-0 line replaces the root text.
            frame = &AddNode(*root_, std::move(nodeText));
        } else if (level == 2) {
            if (frame == nullptr)
                return; // a part before any frame ends the text
            AddNode(*frame, std::move(nodeText));
        }
    }
}

std::string FormatTree::SaveToStream() const {
    std::string out;
    SaveDepthFirst(*root_, out);
    return out;
}

std::vector<FormatNode*> FormatTree::NodesInTreeOrder() const {
    std::vector<FormatNode*> nodes;
    CollectDepthFirst(root_.get(), nodes);
    return nodes;
}

bool FormatTree::ReadRecordsInTreeOrder(platform::ByteReader& reader) {
    // The node list is taken before any reading, so the loaded tree shape decides how many records
    // are read.
    for (FormatNode* node : NodesInTreeOrder()) {
        if (node->Level() == 0)
            ReadAndAttach<FormatRoot>(*node, reader);
        else if (node->Level() == 1)
            ReadAndAttach<FormatFrame>(*node, reader);
        else
            ReadAndAttach<FormatPart>(*node, reader);
        // Nodes after the failing one keep whatever records they had before.
        if (!reader.ok())
            return false;
    }
    return true;
}

void FormatTree::WriteRecordsInTreeOrder(platform::ByteWriter& writer) const {
    for (const FormatNode* node : NodesInTreeOrder()) {
        if (node->Level() == 0)
            WriteOrZeros(node->RootRecord(), writer);
        else if (node->Level() == 1)
            WriteOrZeros(node->FrameRecord(), writer);
        else
            WriteOrZeros(node->PartRecord(), writer);
    }
}

int FormatTree::NodeCount() const {
    // Counts the root, the frames and their direct children; deeper nodes are not counted.
    int count = 1;
    for (std::size_t i = 0; i < root_->Count(); ++i)
        count += static_cast<int>(root_->Nodes(i)->Count()) + 1;
    return count;
}

void FormatTree::CollectParams(bool IncludeKind4, std::vector<FormatParam>& params) const {
    params.clear();
    for (const FormatNode* node : NodesInTreeOrder()) {
        const FormatPart* part = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (part == nullptr || !part->IsParameterOfFormat(IncludeKind4))
            continue;
        const bool optional = part->Kind() == FormatPart::OptionalParameterKind;
        FormatParam entry;
        // Only the low byte of the Id is kept; Id 300 becomes 44.
        entry.PartId = static_cast<std::uint8_t>(part->Id());
        entry.Name = platform::CutCp936(part->Name(), kParamNameCapacity);
        // Width is 0 when TimingOrDigits is not a plain number. Value stays 0 here.
        entry.Width = static_cast<std::uint8_t>(part->DigitCount().value_or(0));
        entry.IsKind4 = optional ? 1 : 0;
        params.push_back(std::move(entry));
    }
}

int FormatTree::ParamCount() const {
    std::vector<FormatParam> params;
    // Kind-4 optional parameters are not counted.
    CollectParams(false, params);
    return static_cast<int>(params.size());
}

int FormatTree::SymbolListCount() const {
    const FormatRoot* root = RootRecord();
    if (root == nullptr)
        return 0;
    int count = 0;
    // Scans all 16 slots, so lists after a blank slot count too, unlike LeadingSymbolTimings.
    for (int i = 0; i < FormatRoot::SymbolListSlots; ++i)
        if (root->HasSymbolTiming(i))
            ++count;
    return count;
}

int BitsPerSymbolOf(int symbolLists) {
    // Examples: 0 to 3 lists give 1 bit, 4 give 2 bits, and 5 to 16 give 4 bits.
    if (symbolLists <= 3)
        return 1;
    return symbolLists == 4 ? 2 : 4;
}

int FormatTree::BitsPerSymbol() const {
    return BitsPerSymbolOf(SymbolListCount());
}

bool FormatTree::IsMarkFirst() const {
    const FormatRoot* root = RootRecord();
    if (root == nullptr)
        return true;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        // The first item decides, also when a later item fails to parse.
        bool ok = false;
        const DurationList list = ParseTiming(text, ok);
        // A negative first entry means the list opens with a space. The ok flag is ignored here.
        if (!list.empty() && list.front() < 0)
            return false;
    }
    return true;
}

bool FormatTree::TimingListsConsistent() const {
    const FormatRoot* root = RootRecord();
    if (root == nullptr)
        return false;
    // The first leading list sets the length that every later list must match. For example, "9,-4"
    // and "9,-12" agree, but "9,-4,9" does not.
    std::optional<std::size_t> length;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        // A list that fails to parse counts with the entries the failed parse leaves.
        bool ok = false;
        const DurationList list = ParseTiming(text, ok);
        if (!length)
            length = list.size();
        if (list.size() != *length || (!list.empty() && list.front() < 0))
            return false;
    }
    const FormatNode& frames = Root();
    if (frames.Count() == 1)
        return true;
    // Zero frames, or two frames that are not both repeat frames, give false.
    return frames.Count() == 2 && IsRepeatFrame(frames.Nodes(0)) && IsRepeatFrame(frames.Nodes(1));
}

bool FormatTree::FirstNegativeTiming(std::int32_t& LeadSpace) const {
    const FormatRoot* root = RootRecord();
    // Nodes returns nullptr on an empty list, so this chain stays null-safe.
    const FormatNode* firstFrame = Root().Nodes(0);
    const FormatNode* firstPart = firstFrame != nullptr ? firstFrame->Nodes(0) : nullptr;
    const FormatPart* part = firstPart != nullptr ? firstPart->PartRecord() : nullptr;
    if (root == nullptr || part == nullptr || part->IsData() == 0)
        return false;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        bool ok = false;
        const DurationList list = ParseTiming(text, ok);
        // Only a fully parsed list counts, and the first qualifying leading list wins. For
        // example, "-5,3" with TimeUnit 560 gives -5 * 560 * 10 = -28000. The 64-bit product keeps
        // the multiplication from overflowing before the cast.
        if (ok && !list.empty() && list.front() < 0) {
            // Tenths of a microsecond; kept to 32 bits like every duration.
            LeadSpace = static_cast<std::int32_t>(std::int64_t{list.front()} * root->TimeUnit() * 10);
            return true;
        }
    }
    return false;
}

bool FormatTree::FirstFixedMark(std::int32_t& Mark) const {
    if (Root().Count() == 0)
        return false;
    const FormatNode& frame = *Root().Nodes(0);
    const FormatFrame* frameRecord = frame.FrameRecord();
    // The frame needs a record and at least one part, and it must not follow another frame.
    if (frameRecord == nullptr || frame.Count() == 0 ||
        FollowedLink(frameRecord->SameAsFrame(), frameRecord->InverseOfFrame()))
        return false;
    const FormatPart* part = frame.Nodes(0)->PartRecord();
    if (part == nullptr || part->IsData() != 0 || FollowedLink(part->SameAsPart(), part->InverseOfPart()))
        return false;
    const std::string timing = part->TimingOrDigits();
    // The timing holds '|', which marks alternatives, so there is no single start.
    if (timing.find('|') != std::string::npos)
        return false;
    bool ok = false;
    const DurationList values = ParseTiming(timing, ok);
    std::int64_t mark = 0;
    std::size_t i = 0;
    // Adds up the leading positive values, which are marks. For example, "9000,-4500,560" gives
    // mark 9000 with i = 1, so Mark becomes 90000. A fill value among these marks rejects the
    // part.
    for (; ok && i < values.size() && values[i] > 0; ++i) {
        if (values[i] == FillMarkValue)
            return false;
        mark += values[i];
    }
    constexpr std::int64_t longest = std::numeric_limits<std::int32_t>::max() / 10;
    // A first value that is not positive gives mark 0. Reaching the end of the list means no space
    // ends the marks. The longest limit keeps mark * 10 within 32 bits.
    if (!ok || mark == 0 || mark > longest || i == values.size())
        return false;
    Mark = static_cast<std::int32_t>(mark * 10);
    return true;
}

std::optional<FormatLink> FollowedLink(std::int32_t sameAs, std::int32_t inverseOf) {
    if (sameAs == -1 && inverseOf == -1)
        return std::nullopt;
    // Example: (3, 5) gives {3, false} and (-1, 5) gives {5, true}.
    return sameAs < 0 ? FormatLink{inverseOf, true} : FormatLink{sameAs, false};
}

FormatNode* FindFormatFrame(std::int32_t id, FormatTree& format) {
    FormatNode& root = format.Root();
    for (std::size_t i = 0; i < root.Count(); ++i) {
        const FormatFrame* record = root.Nodes(i)->FrameRecord();
        if (record != nullptr && record->Id() == id)
            return root.Nodes(i);
    }
    return nullptr;
}

FormatNode* FindFormatPart(std::int64_t id, FormatTree& format) {
    if (id < 0)
        return nullptr;
    FormatNode* found = nullptr;
    FormatNode& root = format.Root();
    // The break leaves only the inner loop, so later frames are still searched and a later match
    // replaces an earlier one. The uint32 Id widens to int64, so ids above INT32_MAX can match.
    for (std::size_t f = 0; f < root.Count(); ++f) {
        const FormatNode* frame = root.Nodes(f);
        for (std::size_t p = 0; p < frame->Count(); ++p) {
            const FormatPart* record = frame->Nodes(p)->PartRecord();
            if (record != nullptr && record->Id() == id) {
                found = frame->Nodes(p);
                break;
            }
        }
    }
    return found;
}

void BuildFrameSequence(FormatTree& format, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                        std::vector<SequencedFrame>& sequence) {
    // BuildSequenceOverFrames does not touch HasTail on this path, so it is cleared here;
    // BuildNodeFrameSequence leaves it alone.
    if (RepeatCount == 0)
        HasTail = false;
    BuildSequenceOverFrames(format.Root(), RepeatCount, HasRepeat, HasTail, sequence);
}

void FormatTreeCopy::Assign(const FormatTree& source) {
    tree_ = source;
    // The list must be rebuilt because the assignment replaced every node. The pointers stay valid
    // when the copy is moved, because the nodes live on the heap.
    nodes_ = tree_.NodesInTreeOrder();
}

void FormatTreeCopy::Clear() {
    // tree_ still has an empty root, but nodes_ is empty, so RootNode returns nullptr.
    tree_ = FormatTree();
    nodes_.clear();
}

FormatNode* FindFrameNode(std::int32_t id, std::span<FormatNode* const> nodes) {
    for (FormatNode* node : nodes) {
        const FormatFrame* record = node->Level() == 1 ? node->FrameRecord() : nullptr;
        if (record != nullptr && record->Id() == id)
            return node;
    }
    return nullptr;
}

FormatNode* FindPartNode(std::int64_t id, std::span<FormatNode* const> nodes) {
    // Unlike FindFormatPart, this returns the first match in node order.
    if (id < 0)
        return nullptr;
    for (FormatNode* node : nodes) {
        const FormatPart* record = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (record != nullptr && record->Id() == id)
            return node;
    }
    return nullptr;
}

void BuildNodeFrameSequence(FormatNode* root, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                            std::vector<SequencedFrame>& sequence) {
    // A null root, such as a cleared copy's RootNode, gives an empty sequence and leaves HasTail
    // unchanged.
    if (root == nullptr) {
        sequence.clear();
        HasRepeat = false;
        return;
    }
    BuildSequenceOverFrames(*root, RepeatCount, HasRepeat, HasTail, sequence);
}
