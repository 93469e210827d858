/*
 * Implements the data side of WaveModel: levels are kept in tenths of a microsecond with a running
 * sum of their absolute durations, and labels point at level indices. Levels arrive either one by
 * one through AddLevel and AddLabel, or, when IsFromTreeView is set, from Rebuild, which expands
 * TreeViewData with the pulse generator. RefreshHeader fills the header from the tree's root
 * record. Clear leaves FrameRepeat, UserValue and the symbol count alone; CopyFrom copies
 * FrameRepeat and UserValue itself.
 */
#include "widgets/WaveModel.h"

#include "ircode/Formula.h"
#include "platform/TextCodec.h"

#include <cstdlib>

namespace {

// Byte limits that RefreshHeader cuts the root's protocol id and name to with CutCp936.
constexpr std::size_t ProtocolIdCapacity = 7;
constexpr std::size_t ProtocolNameCapacity = 18;

} // namespace

WaveModel::WaveModel() {
    // Reserves capacity only, so appends seldom reallocate; neither size limits how much can be
    // stored.
    levels_.reserve(100);
    labels_.reserve(1024);
}

void WaveModel::Clear() {
    levels_.clear();
    labels_.clear();
    totalTime_ = 0;
    SequenceNumber = 0;
    ProtocolIdText.clear();
    ProtocolName.clear();
    Carrier = -1;
}

void WaveModel::AddLevel(std::int64_t microseconds) {
    // The sign is kept, so a mark stays positive: 560 µs is stored as 5600 and a space of -560 µs
    // as -5600, and either adds 5600 to the total.
    const auto level = static_cast<std::int32_t>(microseconds * 10);
    levels_.push_back(level);
    totalTime_ += std::llabs(level);
    HoveredLevel = -1;
}

void WaveModel::AddLabel(std::int32_t first, std::int32_t last, std::int64_t value, std::string_view name,
                         std::uint8_t bits, std::uint8_t id, std::uint8_t level) {
    // Fields go in as Start = first, End = last, then level, id (the ordinal CodeValueText
    // compares), the name cut to kParamNameCapacity bytes, value and bits.
    labels_.push_back(
        WaveLabel{first, last, level, id, platform::CutCp936(name, kParamNameCapacity), value, bits});
}

void WaveModel::Rebuild(int width, int height) {
    // A zero-size view or one not showing a tree returns before Clear, so its current levels stay.
    if (width == 0 || height == 0 || !IsFromTreeView)
        return;
    Clear();
    // A tree of two nodes or fewer leaves the model cleared and empty.
    if (TreeViewData == nullptr || TreeViewData->Nodes().size() <= 2)
        return;
    try {
        generator_.Expand(*TreeViewData);
    } catch (const EncodeError&) {
        // After either format error the generator is emptied, so the loop below adds no levels and
        // no labels.
        generator_.Clear();
    } catch (const FormulaError&) {
        generator_.Clear();
    }
    symbolCount_ = generator_.SymbolCount();
    for (const std::int32_t level : generator_.Levels()) {
        levels_.push_back(level);
        totalTime_ += std::llabs(level);
    }
    labels_.assign(generator_.Labels().begin(), generator_.Labels().end());
    HoveredLevel = -1;
}

// Viewport, cursors, lock state, tree pointer and symbol count stay the target's own.
void WaveModel::CopyFrom(const WaveModel& other) {
    Clear();
    levels_ = other.levels_;
    labels_ = other.labels_;
    totalTime_ = other.totalTime_;
    SequenceNumber = other.SequenceNumber;
    ProtocolIdText = other.ProtocolIdText;
    ProtocolName = other.ProtocolName;
    Carrier = other.Carrier;
    FrameRepeat = other.FrameRepeat;
    UserValue = other.UserValue;
}

bool WaveModel::IsEmpty() const {
    if (!IsFromTreeView)
        return levels_.empty();
    // A tree view counts as non-empty once its tree has three nodes, even when expansion produced
    // no levels.
    return TreeViewData == nullptr || TreeViewData->Nodes().size() < 3;
}

void WaveModel::RefreshHeader() {
    // DrawWave calls this on every redraw; SequenceNumber is set back to 0 each time the header is
    // taken.
    if (TreeViewData == nullptr || IsEmpty())
        return;
    const FormatRoot* root = TreeViewData->RootNode()->RootRecord();
    if (root == nullptr)
        return;
    ProtocolIdText = platform::CutCp936(root->ProtocolId(), ProtocolIdCapacity);
    ProtocolName = platform::CutCp936(root->Name(), ProtocolNameCapacity);
    Carrier = static_cast<int>(root->CarrierHz());
    SequenceNumber = 0;
}

int WaveModel::LevelsBetweenCursors() const {
    // Example: with A at 0 and B inside level 2 the result is |-1 - 2| = 3.
    const int a = CursorA == 0 ? -1 : LevelIndexAt(CursorA);
    return std::abs(a - LevelIndexAt(CursorB));
}
