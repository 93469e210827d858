/*
 * Implements the three-level format tree of a root, its frames and their parts, with the records
 * attached to its nodes. A tree is built from tab-indented text by LoadFromStream and written back
 * by SaveToStream. The binary records are read and written in the same depth-first order that
 * NodesInTreeOrder yields, so the text has to be loaded before the records are read. On top of
 * this the file derives parameters, symbol-timing facts and the frame sequence with repeats, and
 * looks up frames and parts by id in a tree or in a TTreeViewCopy node list.
 */
#include "core/NewWaveGeshi.h"

#include "core/treeFunc.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>

namespace {

// Parameter names are cut by CutCp936 to this capacity.
constexpr std::size_t ParamNameCapacity = 12;

// The lines of a text; CR, LF or CR LF end a line, and a last line needs no end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // For a CR LF b LF c this gives a, b and c; a text ending in LF adds no empty last line, while
    // two LFs in a row give an empty line between them.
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

// Preorder: a node, then each child's subtree. This is the record order of the binary read and
// write and of the TTreeViewCopy node list.
void CollectDepthFirst(TMyTeeMode* node, std::vector<TMyTeeMode*>& out) {
    out.push_back(node);
    for (std::size_t i = 0; i < node->Count(); ++i)
        CollectDepthFirst(node->Nodes(i), out);
}

void SaveDepthFirst(const TMyTeeMode& node, std::string& out) {
    // One tab per level and CR LF after each line, which LoadFromStream reads back as the same
    // levels.
    out.append(node.Level(), '\t');
    out += node.Text;
    out += "\r\n";
    for (std::size_t i = 0; i < node.Count(); ++i)
        SaveDepthFirst(*node.Nodes(i), out);
}

// A comma-separated timing list; `ok` tells whether it parsed.
UserStrArray ParseTiming(std::string_view text, bool& ok) {
    UserStrArray list;
    ParseIntList(text, ',', ok, list);
    return list;
}

bool IsRepeatFrame(const TMyTeeMode* frame) {
    const TFormatFrame* record = frame->FrameRecord();
    return record != nullptr && record->IsRepeat() != 0;
}

// The frame walk shared by the tree and the tree-view copy. The repeat table has
// room for the frames one group sends; further repeat frames are left out.
void BuildSequenceOverFrames(const TMyTeeMode& root, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                             TMyTreeViewList& sequence) {
    sequence.clear();
    HasRepeat = false;
    // Without repeats every frame appears once with 0 as its second value, and HasTail is left as
    // the caller set it.
    if (RepeatCount == 0) {
        for (std::size_t i = 0; i < root.Count(); ++i)
            sequence.push_back({root.Nodes(i), 0});
        return;
    }
    HasTail = false;
    std::vector<TMyTeeMode*> group;
    std::size_t lastRepeatIndex = 0;
    // First pass: collect the repeat frames into one group, stopping at the first repeat frame
    // beyond MaxRepeatFrames, so lastRepeatIndex is that of the last frame kept.
    for (std::size_t i = 0; i < root.Count(); ++i) {
        if (!IsRepeatFrame(root.Nodes(i)))
            continue;
        if (group.size() == static_cast<std::size_t>(TMyTeeView::MaxRepeatFrames))
            break;
        group.push_back(root.Nodes(i));
        lastRepeatIndex = i;
    }
    HasRepeat = !group.empty();
    // HasTail means some frame, of either kind, follows the last kept repeat frame.
    HasTail = HasRepeat && lastRepeatIndex + 1 < root.Count();

    bool groupSent = false;
    // Second pass: other frames stay in place carrying RepeatCount, the first repeat frame is
    // replaced by the whole group RepeatCount times with the pass number, and later repeat frames
    // are dropped. For frames A, R1, R2, B and RepeatCount 2 this gives A/2, R1/0, R2/0, R1/1,
    // R2/1, B/2.
    for (std::size_t i = 0; i < root.Count(); ++i) {
        TMyTeeMode* frame = root.Nodes(i);
        if (!IsRepeatFrame(frame)) {
            sequence.push_back({frame, RepeatCount});
            continue;
        }
        if (groupSent)
            continue;
        groupSent = true;
        for (int r = 0; r < RepeatCount; ++r)
            for (TMyTeeMode* member : group)
                sequence.push_back({member, static_cast<std::uint8_t>(r)});
    }
}

// A node without its record still takes Record::Size zeros, so every later record stays at the
// offset ReadRecordsInTreeOrder expects.
template <typename Record> void WriteOrZeros(const Record* record, platform::ByteWriter& writer) {
    if (record != nullptr)
        record->Write(writer);
    else
        writer.zeros(Record::Size);
}

// The record is attached even when the read fails; the caller checks the reader afterwards.
template <typename Record> void ReadAndAttach(TMyTeeMode& node, platform::ByteReader& reader) {
    Record record;
    record.Read(reader);
    node.SetData(record);
}

void CopySubtree(const TMyTeeMode& from, TMyTeeMode& to, TMyTeeView& tree) {
    // Only the first record present, in the order root, frame, part, is copied.
    if (const auto* r = from.RootRecord())
        to.SetData(*r);
    else if (const auto* f = from.FrameRecord())
        to.SetData(*f);
    else if (const auto* p = from.PartRecord())
        to.SetData(*p);
    for (std::size_t i = 0; i < from.Count(); ++i) {
        const TMyTeeMode& child = *from.Nodes(i);
        // Children are built by AddNode so that their levels and parents belong to the target
        // tree.
        CopySubtree(child, tree.AddNode(to, child.Text), tree);
    }
}

} // namespace

std::string TFormatRoot::SymbolTiming(int index) const {
    if (index < 0 || index >= SymbolListSlots)
        return {};
    // Slot `index` starts at byte 46 + 21 x index and is read with a size of 20, so slot 2 starts
    // at byte 88; an index out of range gives an empty string.
    return platform::GetShortStr(Bytes.data() + 46 + 21 * index, 20);
}

void TFormatRoot::SetSymbolTiming(int index, std::string_view v) {
    if (index < 0 || index >= SymbolListSlots)
        return;
    platform::PutShortStr(Bytes.data() + 46 + 21 * index, 20, v);
}

bool TFormatRoot::HasSymbolTiming(int index) const {
    return !TrimBlanks(SymbolTiming(index)).empty();
}

std::vector<std::string> TFormatRoot::LeadingSymbolTimings() const {
    std::vector<std::string> lists;
    // Stops at the first blank slot, so filled slots after a gap are not listed; SymbolListCount
    // counts those too.
    for (int i = 0; i < SymbolListSlots && HasSymbolTiming(i); ++i)
        lists.push_back(SymbolTiming(i));
    return lists;
}

bool TFormatPart::IsParameterOfFormat(bool IncludeKind4) const {
    // A part counts only when it holds data, is unlinked, is marked as a parameter and is not of
    // NeverParameterKind; OptionalParameterKind also needs IncludeKind4.
    if (IsData() == 0 || !IsUnlinked() || IsParameter() == 0 || Kind() == NeverParameterKind)
        return false;
    return IncludeKind4 || Kind() != OptionalParameterKind;
}

bool TFormatPart::HasFormula() const {
    return !TrimBlanks(Formula()).empty();
}

bool TFormatPart::HasDigitRange() const {
    return !TrimBlanks(DigitRange()).empty();
}

std::optional<int> TFormatPart::DigitCount() const {
    const std::string text = TimingOrDigits();
    const std::string_view digits = TrimBlanks(text);
    int count = 0;
    // The whole trimmed text must be a number: 12 gives 12, while 12a or a blank text gives no
    // value.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return count;
}

TMyTeeMode* TMyTeeMode::Nodes(std::size_t index) const {
    // An index out of range yields nullptr, which FirstNegativeTiming relies on when a frame or
    // part is missing.
    return index < children_.size() ? children_[index].get() : nullptr;
}

bool TMyTeeMode::IsLastChild() const {
    return parent_ != nullptr && parent_->children_.back().get() == this;
}

TMyTeeView::TMyTeeView() : root_(new TMyTeeMode(0, nullptr, {})) {}

TMyTeeView::TMyTeeView(const TMyTeeView& other) : TMyTeeView() {
    *this = other;
}

TMyTeeView& TMyTeeView::operator=(const TMyTeeView& other) {
    if (this == &other)
        return *this;
    // The guard above matters here: resetting root_ frees the old tree, which on self-assignment
    // would be the source.
    root_.reset(new TMyTeeMode(0, nullptr, other.root_->Text));
    CopySubtree(*other.root_, *root_, *this);
    return *this;
}

TMyTeeView::~TMyTeeView() = default;

TMyTeeMode& TMyTeeView::AddNode(TMyTeeMode& parent, std::string text) {
    // Children are held by pointer, so the returned reference stays valid when later siblings grow
    // the vector.
    parent.children_.emplace_back(
        new TMyTeeMode(static_cast<std::uint8_t>(parent.level_ + 1), &parent, std::move(text)));
    return *parent.children_.back();
}

void TMyTeeView::Clear() {
    // Only the children go; the root node keeps its text and record.
    root_->children_.clear();
}

void TMyTeeView::LoadFromStream(std::string_view text) {
    Clear();
    TMyTeeMode* frame = nullptr;
    for (std::string_view line : SplitLines(text)) {
        // The level is the number of leading tabs or spaces, and lines deeper than level 2 are
        // skipped.
        const std::size_t level = std::min(line.find_first_not_of("\t "), line.size());
        std::string nodeText(line.substr(level));
        if (level == 0) {
            root_->Text = std::move(nodeText);
        } else if (level == 1) {
            frame = &AddNode(*root_, std::move(nodeText));
        } else if (level == 2) {
            if (frame == nullptr)
                return; // a part before any frame ends the text
            AddNode(*frame, std::move(nodeText));
        }
    }
}

std::string TMyTeeView::SaveToStream() const {
    std::string out;
    SaveDepthFirst(*root_, out);
    return out;
}

std::vector<TMyTeeMode*> TMyTeeView::NodesInTreeOrder() const {
    std::vector<TMyTeeMode*> nodes;
    CollectDepthFirst(root_.get(), nodes);
    return nodes;
}

bool TMyTeeView::ReadRecordsInTreeOrder(platform::ByteReader& reader) {
    for (TMyTeeMode* node : NodesInTreeOrder()) {
        if (node->Level() == 0)
            ReadAndAttach<TFormatRoot>(*node, reader);
        else if (node->Level() == 1)
            ReadAndAttach<TFormatFrame>(*node, reader);
        else
            ReadAndAttach<TFormatPart>(*node, reader);
        // Stops at the first failed read; earlier nodes keep their newly read records.
        if (!reader.ok())
            return false;
    }
    return true;
}

void TMyTeeView::WriteRecordsInTreeOrder(platform::ByteWriter& writer) const {
    for (const TMyTeeMode* node : NodesInTreeOrder()) {
        if (node->Level() == 0)
            WriteOrZeros(node->RootRecord(), writer);
        else if (node->Level() == 1)
            WriteOrZeros(node->FrameRecord(), writer);
        else
            WriteOrZeros(node->PartRecord(), writer);
    }
}

int TMyTeeView::NodeCount() const {
    // Counts the root, its frames and their parts only: two frames with 3 and 1 parts give 1 + 4 +
    // 2 = 7.
    int count = 1;
    for (std::size_t i = 0; i < root_->Count(); ++i)
        count += static_cast<int>(root_->Nodes(i)->Count()) + 1;
    return count;
}

void TMyTeeView::CollectParams(bool IncludeKind4, TTrueParaArray& params) const {
    params.clear();
    for (const TMyTeeMode* node : NodesInTreeOrder()) {
        // Only part nodes are considered. Width falls back to 0 when the digit text is not a
        // number, and IsKind4 marks the optional kind, which appears only with IncludeKind4.
        const TFormatPart* part = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (part == nullptr || !part->IsParameterOfFormat(IncludeKind4))
            continue;
        const bool optional = part->Kind() == TFormatPart::OptionalParameterKind;
        TTruePara entry;
        entry.PartId = static_cast<std::uint8_t>(part->Id());
        entry.Name = platform::CutCp936(part->Name(), ParamNameCapacity);
        entry.Width = static_cast<std::uint8_t>(part->DigitCount().value_or(0));
        entry.IsKind4 = optional ? 1 : 0;
        params.push_back(std::move(entry));
    }
}

int TMyTeeView::ParamCount() const {
    TTrueParaArray params;
    CollectParams(false, params);
    return static_cast<int>(params.size());
}

int TMyTeeView::SymbolListCount() const {
    const TFormatRoot* root = RootRecord();
    if (root == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < TFormatRoot::SymbolListSlots; ++i)
        if (root->HasSymbolTiming(i))
            ++count;
    return count;
}

int TMyTeeView::BitsPerSymbol() const {
    int count = SymbolListCount();
    // Filled slot counts map as follows: 0 to 3 give 1 bit, 4 gives 2 bits, and 5 or more give 4
    // bits.
    if (count == 3)
        count = 2;
    if (count <= 2)
        return 1;
    return count <= 4 ? 2 : 4;
}

bool TMyTeeView::IsMarkFirst() const {
    const TFormatRoot* root = RootRecord();
    if (root == nullptr)
        return true;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        // The first item decides, also when a later item fails to parse.
        bool ok = false;
        const UserStrArray list = ParseTiming(text, ok);
        if (!list.empty() && list.front() < 0)
            return false;
    }
    return true;
}

bool TMyTeeView::TimingListsConsistent() const {
    const TFormatRoot* root = RootRecord();
    if (root == nullptr)
        return false;
    std::optional<std::size_t> length;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        // A list that fails to parse counts with the entries the failed parse leaves.
        bool ok = false;
        const UserStrArray list = ParseTiming(text, ok);
        if (!length)
            length = list.size();
        // Every leading list must have the length of the first and must not start with a negative
        // entry.
        if (list.size() != *length || (!list.empty() && list.front() < 0))
            return false;
    }
    const TMyTeeMode& frames = Root();
    // Beyond the lists, the tree needs exactly one frame or exactly two repeat frames; a tree
    // without frames fails.
    if (frames.Count() == 1)
        return true;
    return frames.Count() == 2 && IsRepeatFrame(frames.Nodes(0)) && IsRepeatFrame(frames.Nodes(1));
}

bool TMyTeeView::FirstNegativeTiming(std::int32_t& LeadSpace) const {
    const TFormatRoot* root = RootRecord();
    const TMyTeeMode* firstFrame = Root().Nodes(0);
    const TMyTeeMode* firstPart = firstFrame != nullptr ? firstFrame->Nodes(0) : nullptr;
    const TFormatPart* part = firstPart != nullptr ? firstPart->PartRecord() : nullptr;
    // Needs a root record and a first part of the first frame that holds data; LeadSpace is left
    // unchanged whenever false is returned.
    if (root == nullptr || part == nullptr || part->IsData() == 0)
        return false;
    for (const std::string& text : root->LeadingSymbolTimings()) {
        bool ok = false;
        const UserStrArray list = ParseTiming(text, ok);
        if (ok && !list.empty() && list.front() < 0) {
            // Tenths of a microsecond; kept to 32 bits like every duration.
            LeadSpace = static_cast<std::int32_t>(std::int64_t{list.front()} * root->TimeUnit() * 10);
            return true;
        }
    }
    return false;
}

TMyTeeMode* FindFormatFrame(std::int32_t id, TMyTeeView& view) {
    TMyTeeMode& root = view.Root();
    for (std::size_t i = 0; i < root.Count(); ++i) {
        const TFormatFrame* record = root.Nodes(i)->FrameRecord();
        if (record != nullptr && record->Id() == id)
            return root.Nodes(i);
    }
    return nullptr;
}

TMyTeeMode* FindFormatPart(std::int64_t id, TMyTeeView& view) {
    if (id < 0)
        return nullptr;
    TMyTeeMode* found = nullptr;
    TMyTeeMode& root = view.Root();
    for (std::size_t f = 0; f < root.Count(); ++f) {
        const TMyTeeMode* frame = root.Nodes(f);
        // The break leaves only this frame, so when an id repeats across frames the match in the
        // last such frame is returned, whereas FindPartNode returns the first.
        for (std::size_t p = 0; p < frame->Count(); ++p) {
            const TFormatPart* record = frame->Nodes(p)->PartRecord();
            if (record != nullptr && record->Id() == id) {
                found = frame->Nodes(p);
                break;
            }
        }
    }
    return found;
}

void BuildFrameSequence(TMyTeeView& view, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                        TMyTreeViewList& sequence) {
    // The shared walk leaves HasTail alone without repeats, so it is cleared here;
    // BuildNodeFrameSequence does not clear it.
    if (RepeatCount == 0)
        HasTail = false;
    BuildSequenceOverFrames(view.Root(), RepeatCount, HasRepeat, HasTail, sequence);
}

void TTreeViewCopy::Assign(const TMyTeeView& source) {
    tree_ = source;
    // The node pointers point into tree_, so they are taken after the copy and retaken on every
    // Assign.
    nodes_ = tree_.NodesInTreeOrder();
}

void TTreeViewCopy::Clear() {
    // Both are reset together so that nodes_ holds no pointers into the freed nodes.
    tree_ = TMyTeeView();
    nodes_.clear();
}

TMyTeeMode* FindFrameNode(std::int32_t id, std::span<TMyTeeMode* const> nodes) {
    for (TMyTeeMode* node : nodes) {
        // Only level-1 nodes count, so a part with the same id is not taken for a frame.
        const TFormatFrame* record = node->Level() == 1 ? node->FrameRecord() : nullptr;
        if (record != nullptr && record->Id() == id)
            return node;
    }
    return nullptr;
}

TMyTeeMode* FindPartNode(std::int64_t id, std::span<TMyTeeMode* const> nodes) {
    if (id < 0)
        return nullptr;
    for (TMyTeeMode* node : nodes) {
        const TFormatPart* record = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (record != nullptr && record->Id() == id)
            return node;
    }
    return nullptr;
}

void BuildNodeFrameSequence(TMyTeeMode* root, std::uint8_t RepeatCount, bool& HasRepeat, bool& HasTail,
                            TMyTreeNodeList& sequence) {
    // A null root gives an empty sequence and HasRepeat false, and leaves HasTail untouched.
    if (root == nullptr) {
        sequence.clear();
        HasRepeat = false;
        return;
    }
    BuildSequenceOverFrames(*root, RepeatCount, HasRepeat, HasTail, sequence);
}
