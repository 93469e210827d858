/*
 * Turns keys, mouse presses, drags and hovers over a waveform view into changes of its WaveModel,
 * or into commands the caller carries out. WaveGesture remembers the press point and the drag mode
 * from Press until Release, and DragTo measures each move against that press. The other functions
 * are stateless: they find the format part under a label, parse or format its value, cycle its
 * alternatives, and move data between two views.
 */
#include "widgets/WaveInteraction.h"

#include "ircode/Digits.h"
#include "ircode/FormatTree.h"
#include "platform/Numeric.h"

#include <Qt>

#include <algorithm>
#include <cstdlib>

namespace {

// The lock icon covers (0, 0) to (16, 16).
constexpr int LockIconEdge = 16;
// A cursor is grabbed within this many pixels of its line.
constexpr int CursorReach = 1;
// A drag this close to the top or bottom edge carries the data out of the view.
constexpr int DataDragMargin = 6;
// The row of the code field and fixed part labels.
constexpr int FieldLabelTop = 16;
// Both label-row bounds are inclusive in PartUnderLabel.
constexpr int FieldLabelBottom = 25;
// Hexadecimal digits a typed value may have (it stays a non-negative 64-bit number).
constexpr qsizetype MaxValueDigits = 15;

bool InLockIcon(const WaveModel& model, int x, int y) {
    // Bounds are inclusive, so the icon area is 17 by 17 pixels and counts only while the status
    // icon is shown.
    return model.ShowMoveOnStatus && x <= LockIconEdge && y <= LockIconEdge;
}

bool NearCursor(const WaveModel& model, std::int64_t cursor, int x) {
    // With a reach of 1 a cursor grabs a band three pixels wide, and only while the A/B lines are
    // shown.
    return model.ShowLineAB && std::abs(x - model.Viewport.TimeToX(cursor)) <= CursorReach;
}

} // namespace

std::optional<int> StepZoom(int zoom, int delta) {
    const int next = zoom + delta;
    // Example: zoom 35 with delta 1 gives 36, outside the table, so no zoom.
    if (next < 0 || next > MaxWaveZoom)
        return std::nullopt;
    return next;
}

bool AcceptsNewData(const WaveModel& model) {
    return model.Unlocked && !model.IsFromTreeView;
}

WaveKeyCommand KeyCommand(int key, const WaveModel& model, int width, std::optional<WaveScrollState> scroll) {
    using Kind = WaveKeyCommand::Kind;
    if (key == Qt::Key_Delete)
        return {AcceptsNewData(model) ? Kind::ClearData : Kind::Beep, 0};
    const bool zoomKey = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool scrollKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_PageUp ||
                           key == Qt::Key_PageDown || key == Qt::Key_Home;
    if (!zoomKey && !scrollKey)
        return {Kind::NotHandled, 0};
    if (!scroll)
        return {Kind::Nothing, 0};
    if (zoomKey) {
        const std::optional<int> zoom = StepZoom(scroll->Zoom, key == Qt::Key_Down ? 1 : -1);
        return zoom ? WaveKeyCommand{Kind::Zoom, *zoom} : WaveKeyCommand{Kind::Beep, 0};
    }
    // Example: a view 408 wide pages by 400 pixels; scroll targets are not clamped here.
    const int page = width - 8;
    switch (key) {
    case Qt::Key_Left:
        return {Kind::ScrollTo, scroll->Position - 10};
    case Qt::Key_Right:
        return {Kind::ScrollTo, scroll->Position + 10};
    case Qt::Key_PageUp:
        return {Kind::ScrollTo, scroll->Position - page};
    case Qt::Key_PageDown:
        return {Kind::ScrollTo, scroll->Position + page};
    default:
        return {Kind::ScrollTo, 0};
    }
}

QString LockHint(bool unlocked) {
    return unlocked ? QStringLiteral("数据滚动") : QStringLiteral("数据固定");
}

void WaveGesture::Press(WaveModel& model, int x, int y, bool left) {
    pressX_ = x;
    pressY_ = y;
    if (!left)
        return;
    // Cursor A is tested first, so it wins when both cursors lie within reach.
    if (NearCursor(model, model.CursorA, x)) {
        mode_ = WaveDragMode::CursorA;
        startValue_ = model.CursorA;
    } else if (NearCursor(model, model.CursorB, x)) {
        mode_ = WaveDragMode::CursorB;
        startValue_ = model.CursorB;
    } else {
        mode_ = WaveDragMode::Scroll;
        startValue_ = model.Viewport.Position;
    }
    held_ = true;
    // A press on the lock icon toggles the lock and still starts a scroll drag.
    if (InLockIcon(model, x, y))
        model.Unlocked = !model.Unlocked;
}

WaveDragStep WaveGesture::DragTo(WaveModel& model, int x, int y, int height, bool ctrl, bool dragMoveData) {
    using Kind = WaveDragStep::Kind;
    lastX_ = x;
    switch (mode_) {
    case WaveDragMode::Scroll:
        // Dragging right scrolls left: start 100, press at 50, pointer at 80 gives 70. Data drags
        // start only when the pointer comes within 6 pixels of the top or bottom edge.
        if (!dragMoveData || (y >= DataDragMargin && y <= height - DataDragMargin))
            return {Kind::ScrollTo, static_cast<int>(startValue_) + pressX_ - x};
        return {Kind::StartDataDrag, 0};
    case WaveDragMode::CursorA:
    case WaveDragMode::CursorB: {
        // Example at zoom 0 (scale 1): a cursor at 1000 pressed at x 50 and dragged to 60 moves to
        // 1010; holding Ctrl skips snapping.
        std::int64_t time = startValue_ - platform::RoundHalfEvenToInt64(static_cast<double>(pressX_ - x) /
                                                                         model.Viewport.Scale());
        if (!ctrl)
            time = model.SnapToEdge(time);
        (mode_ == WaveDragMode::CursorA ? model.CursorA : model.CursorB) = time;
        return {Kind::MoveCursors, 0};
    }
    case WaveDragMode::None:
        break;
    }
    return {Kind::Nothing, 0};
}

WaveHover WaveGesture::HoverAt(const WaveModel& model, int x, int y) {
    lastX_ = x;
    WaveHover hover;
    if (NearCursor(model, model.CursorA, x) || NearCursor(model, model.CursorB, x))
        hover.Pointer = WavePointer::HSplit;
    if (model.ShowMoveOnStatus) {
        if (InLockIcon(model, x, y)) {
            // The lock icon's hand pointer replaces the split pointer of a cursor line under it.
            hover.Pointer = WavePointer::HandPoint;
            hover.Hint = LockHint(model.Unlocked);
        } else {
            // The hint is cleared outside the icon only while the status icon is shown.
            hover.Hint = QString();
        }
    }
    return hover;
}

void WaveGesture::Release() {
    mode_ = WaveDragMode::None;
    held_ = false;
}

void TrackHoveredLevel(WaveModel& model, int x, int y, int height) {
    // Only the band strictly between the mark row and the space row tracks a level; elsewhere the
    // level is -1.
    model.HoveredLevel = y > WaveHighLevelY && y < height - WaveLowLevelMargin
                             ? model.LevelIndexAt(model.Viewport.XToTime(x))
                             : -1;
}

FormatPart* PartUnderLabel(const WaveModel& model, int x, int y) {
    if (model.TreeViewData == nullptr || y < FieldLabelTop || y > FieldLabelBottom)
        return nullptr;
    const int level = model.LevelIndexAt(model.Viewport.XToTime(x));
    if (level < 0)
        return nullptr;
    const WaveLabel* found = nullptr;
    for (const WaveLabel& label : model.Labels())
        if (label.Level == 1 && label.Start <= level && level <= label.End)
            found = &label;
    if (found == nullptr)
        return nullptr;
    FormatNode* node = FindPartNode(found->Ordinal, model.TreeViewData->Nodes());
    return node == nullptr ? nullptr : node->PartRecord();
}

WavePartAction PartActionOf(const FormatPart& part) {
    if (part.IsData() != 0) {
        // A data part is editable only as an unlinked parameter of a kind other than
        // NeverParameterKind.
        const bool editable =
            part.IsParameter() != 0 && part.IsUnlinked() && part.Kind() != FormatPart::NeverParameterKind;
        return editable ? WavePartAction::EditValue : WavePartAction::None;
    }
    return part.TimingOrDigits().find('|') != std::string::npos ? WavePartAction::NextAlternative
                                                                : WavePartAction::None;
}

QString FieldValueText(const FormatPart& part) {
    // A part without a digit count is formatted with 0 bits' worth of digits.
    return QString::fromStdString(IntToHexForBits(part.DigitCount().value_or(0), false, part.Value()));
}

std::optional<std::int64_t> ParseFieldValue(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    const std::string bytes = digits.toStdString();
    if (!IsValidInBase(bytes, 16))
        return std::nullopt;
    // Leading zeros do not count: "000ABC" has 3 significant digits, and an all-zero text has 0
    // because find_first_not_of returns npos and the min clamps it to the size.
    const auto firstSignificant = std::min(bytes.find_first_not_of('0'), bytes.size());
    if (static_cast<qsizetype>(bytes.size() - firstSignificant) > MaxValueDigits)
        return std::nullopt;
    return BaseToInt(bytes, 16);
}

void NextAlternative(WaveModel& model, const FormatPart& part) {
    const std::string timing = part.TimingOrDigits();
    const auto alternatives = std::count(timing.begin(), timing.end(), '|') + 1;
    const int next = model.AlternativeIndex() + 1;
    // Example: "a|b|c" has 3 alternatives, so from index 2 the next one wraps to 0.
    model.SetAlternativeIndex(static_cast<std::uint8_t>(next < alternatives ? next : 0));
}

bool AcceptsDrop(const WaveModel& target, int targetTag, const WaveModel& source, int sourceTag) {
    // A drop needs a different model, a different tag and a target that takes new data.
    return &target != &source && targetTag != sourceTag && AcceptsNewData(target);
}

void MoveData(WaveModel& target, WaveModel& source) {
    if (&target == &source)
        return;
    target.CopyFrom(source);
    // A source that is locked or from the tree view keeps its data, so the move acts as a copy.
    if (AcceptsNewData(source))
        source.Clear();
}
