#pragma once

#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"
#include "ircode/PulseGenerator.h"
#include "widgets/WaveGeometry.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a waveform view shows, without the window: levels (marks positive,
// spaces zero or negative, in tenths of a microsecond), their labels, the header
// data, the two measuring cursors and the viewport. A view that shows a format
// takes its levels and labels from the pulse generator over a tree copy of it.
class WaveModel {
public:
    WaveModel();
    WaveModel(const WaveModel&) = delete;
    WaveModel& operator=(const WaveModel&) = delete;

    WaveViewport Viewport;

    // When set, Rebuild expands TreeViewData (not owned; may be null).
    bool IsFromTreeView = false;
    FormatTreeCopy* TreeViewData = nullptr;

    // Measuring cursors A and B; shown with ShowLineAB.
    std::int64_t CursorA = 1000;
    std::int64_t CursorB = 20000;
    bool ShowLineAB = false;
    // The level under the mouse, -1 for none.
    int HoveredLevel = -1;
    // The view keeps no focus state, so a focus frame is never drawn.
    bool ShowFocus = false;
    bool DrawScope = false;
    std::int32_t ScopeStart = 0;
    std::int32_t ScopeEnd = 0;
    QString Title;
    // Whether the data may be deleted or replaced; shown by the lock icon when
    // ShowMoveOnStatus is set.
    bool Unlocked = true;
    bool ShowMoveOnStatus = true;
    std::uint32_t UserValue = 0;

    // Header data.
    int SequenceNumber = 0;
    std::string ProtocolIdText; // code page 936, at most 7 bytes
    std::string ProtocolName;   // code page 936, at most 18 bytes
    int Carrier = -1;           // Hz; -1 unknown
    std::uint8_t FrameRepeat = 0;

    std::span<const std::int32_t> Levels() const { return levels_; }
    std::span<const WaveLabel> Labels() const { return labels_; }
    // The sum of the durations of all levels.
    std::int64_t TotalTime() const { return totalTime_; }
    // Symbols of the format shown (the pulse generator's count).
    int SymbolCount() const { return symbolCount_; }

    // Empties levels and labels and resets the header data.
    void Clear();
    void AddLevel(std::int64_t microseconds);
    void AddLabel(std::int32_t first, std::int32_t last, std::int64_t value, std::string_view name,
                  std::uint8_t bits, std::uint8_t id, std::uint8_t level);
    // Regenerates levels and labels from TreeViewData when IsFromTreeView is
    // set; nothing for a zero-size view. Errors in the format leave the view
    // empty.
    void Rebuild(int width, int height);
    // Clears the model and copies the data, labels, header and user value of the other.
    void CopyFrom(const WaveModel& other);
    // No levels, or (showing a format) no tree of at least 3 nodes.
    bool IsEmpty() const;
    // Takes the header data from the root of the tree shown.
    void RefreshHeader();

    int LevelIndexAt(std::int64_t time) const { return ::LevelIndexAt(levels_, time); }
    std::int64_t SnapToEdge(std::int64_t time) const { return ::SnapToEdge(levels_, time); }
    // The number of levels between the cursors (from before the first level
    // when A is at 0).
    int LevelsBetweenCursors() const;

    // Which alternative of a fixed part with alternatives the expansion sends.
    std::uint8_t AlternativeIndex() const { return generator_.AlternativeIndex(); }
    void SetAlternativeIndex(std::uint8_t index) { generator_.SetAlternativeIndex(index); }

private:
    std::vector<std::int32_t> levels_;
    std::vector<WaveLabel> labels_;
    std::int64_t totalTime_ = 0;
    int symbolCount_ = 0;
    PulseGenerator generator_;
};
