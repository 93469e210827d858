#pragma once

#include "widgets/WaveModel.h"

#include <QString>

#include <cstdint>
#include <optional>

class FormatPart;

// What the user does with a waveform view, without the window: zoom steps,
// keys, presses and drags, hovering, label double-clicks and drops. The widget
// turns its events into these calls and carries out the results.

// The zoom index one step in (delta -1) or out (delta +1); none past either end
// of the zoom table.
std::optional<int> StepZoom(int zoom, int delta);

// The scroll bar state the keys work from.
struct WaveScrollState {
    int Zoom = 0;
    int Position = 0;
};

struct WaveKeyCommand {
    enum class Kind {
        NotHandled, // passed on to the view's owner
        Beep,
        ClearData,
        Zoom,     // to Value, around the last mouse x
        ScrollTo, // scroll bar position Value
        Nothing,  // consumed without effect
    };
    Kind Action = Kind::NotHandled;
    int Value = 0;
    bool operator==(const WaveKeyCommand&) const = default;
};

// What a key (a Qt::Key) does to a view of the given width; scroll is the
// linked scroll bar's state, none without a scroll bar.
WaveKeyCommand KeyCommand(int key, const WaveModel& model, int width, std::optional<WaveScrollState> scroll);

// Whether the view's data may be deleted or replaced by the user.
bool AcceptsNewData(const WaveModel& model);

enum class WaveDragMode : std::uint8_t { None, Scroll, CursorA, CursorB };

enum class WavePointer { Default, HandPoint, HSplit };

// The lock icon's hint.
QString LockHint(bool unlocked);

// What a move with the left button down asks the widget to do.
struct WaveDragStep {
    enum class Kind {
        Nothing,
        ScrollTo,      // scroll bar position Value
        StartDataDrag, // begin dragging the data into another view
        MoveCursors,   // the model's cursors moved; copy them to the linked views
    };
    Kind Action = Kind::Nothing;
    int Value = 0;
    bool operator==(const WaveDragStep&) const = default;
};

// The pointer shape and hint of a move without the left button.
struct WaveHover {
    WavePointer Pointer = WavePointer::Default;
    std::optional<QString> Hint; // none: leave the hint as it is
};

// The press, drag and hover state of one view.
class WaveGesture {
public:
    WaveDragMode Mode() const { return mode_; }
    bool ButtonHeld() const { return held_; }
    int PressX() const { return pressX_; }
    int PressY() const { return pressY_; }
    int LastMouseX() const { return lastX_; }

    // A press of any button records where; a left press picks what a drag
    // moves (a cursor within 1 pixel, else the picture) and toggles the lock
    // when it hits the lock icon.
    void Press(WaveModel& model, int x, int y, bool left);
    // A move with the left button down; height is the view's.
    WaveDragStep DragTo(WaveModel& model, int x, int y, int height, bool ctrl, bool dragMoveData);
    // A move without the left button: the pointer shape and hint.
    WaveHover HoverAt(const WaveModel& model, int x, int y);
    void Release();

private:
    WaveDragMode mode_ = WaveDragMode::None;
    std::int64_t startValue_ = 0;
    bool held_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int lastX_ = 0;
};

// Sets the hovered level to the level under x while y lies between the high and
// the low row, else to none.
void TrackHoveredLevel(WaveModel& model, int x, int y, int height);

// The part whose level-1 label lies under a double-click at (x, y): the last
// such label over the level under x, y in the label row; nullptr otherwise.
FormatPart* PartUnderLabel(const WaveModel& model, int x, int y);

enum class WavePartAction { None, EditValue, NextAlternative };
// What a double-click on a part's label does.
WavePartAction PartActionOf(const FormatPart& part);
// A code field's value as the edit box shows it: upper-case hexadecimal with
// as many digits as the field's bits need.
QString FieldValueText(const FormatPart& part);
// Hexadecimal text typed for a code field; none when it is empty or holds
// anything but hexadecimal digits.
std::optional<std::int64_t> ParseFieldValue(const QString& text);
// Selects the next timing alternative of a fixed part, the first again after
// the last.
void NextAlternative(WaveModel& model, const FormatPart& part);

// Whether a view takes the data dropped from another: different tags, and the
// target holds its own data unlocked.
bool AcceptsDrop(const WaveModel& target, int targetTag, const WaveModel& source, int sourceTag);
// Copies the source's data into the target; the source loses its data when it
// is unlocked and holds its own data.
void MoveData(WaveModel& target, WaveModel& source);
