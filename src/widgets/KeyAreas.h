#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The keys of the search picture apart from painting: their spots, captions,
// codes and ticks, the active key, the list of keys the user confirmed, the
// layout grid the spots snap to and the steps of the flash animation.

// The code a key holds: a format (a position in the protocol table, -1 for no
// code) and its first ValueCount values.
struct KeyCode {
    std::int32_t FormatIndex = -1;
    std::int32_t ValueCount = 0; // 0..8
    std::array<std::int32_t, 8> Values{};

    bool HasCode() const { return FormatIndex >= 0; }
    bool operator==(const KeyCode&) const = default;
};

// One key spot: its centre in control pixels, whether it carries a tick, its
// caption, the caller's key number and its code.
struct KeyArea {
    QPoint Center;
    bool Checked = false;
    QString Caption;
    std::int32_t KeyValue = 0;
    KeyCode Code;
};

// A key the user confirmed.
struct CheckedKey {
    QString Caption;
    std::int32_t KeyValue = 0;
    KeyCode Code;

    bool operator==(const CheckedKey&) const = default;
};

// The layout grid: four columns over the control's width and rows 38 pixels
// apart, the first at 37.
inline constexpr int kGridColumns = 4;
inline constexpr int kGridRows = 37;
inline constexpr int kGridRowHeight = 38;
inline constexpr int kGridFirstRow = 37;
// A dragged spot closer than this to a grid line snaps to it.
inline constexpr int kSnapDistance = 6;
// The size of a key box when there is no key image.
inline constexpr int kPlainKeyHalfWidth = 34;
inline constexpr int kPlainKeyHalfHeight = 29;

int GridColumnX(int controlWidth, int column);
int GridRowY(int row);
// The default spot of key `index`: four keys a row.
QPoint KeyGridPos(int index, int controlWidth);
// The height that shows `keyCount` keys at their default spots.
int HeightForKeys(int keyCount);

// The box of a key centred on `center`: the key image's size around it, or
// 68 x 58 pixels without an image (an empty `keyImage`). Right and bottom are
// the far borders themselves: a point is inside with every border included.
QRect KeyBox(QPoint center, QSize keyImage);

// Where a dragged spot goes: its start moved by how far the mouse went since
// the press, kept within the control and, with `snap`, pulled to a grid column
// and a grid row closer than kSnapDistance.
QPoint DraggedSpot(QPoint spotAtPress, QPoint pressPoint, QPoint mousePoint, QSize control, bool snap);

// The flash animation of the active key: six growing steps, then a plain
// picture. What a tick of its timer does.
struct FlashTick {
    enum class Action { Stop, DrawArcs };
    Action What = Action::Stop;
    int Radius = 0; // of the middle arc; the others are 4 pixels wider and narrower
};
inline constexpr int kFlashSteps = 6;
// The tick after `step` ticks drew arcs, for an active key that holds a code or not.
FlashTick NextFlashTick(int step, bool activeHasCode);

class KeyAreaModel {
public:
    int KeyCount() const { return static_cast<int>(keys_.size()); }
    bool HasKey(int index) const { return index >= 0 && index < KeyCount(); }
    // The key; index must be valid.
    const KeyArea& Key(int index) const { return keys_[static_cast<std::size_t>(index)]; }

    // Appends a key without a code and without a tick.
    void AddKey(std::int32_t keyValue, QPoint center, const QString& caption);
    // Removes every key; the active index keeps its value.
    void ClearKeys() { keys_.clear(); }
    void MoveKey(int index, QPoint center);

    // Out of range: an empty caption, key value 0, a code with format index -1,
    // no tick; the setters ignore an index out of range.
    QString KeyCaption(int index) const;
    std::int32_t KeyValue(int index) const;
    KeyCode GetKeyCode(int index) const;
    void SetKeyCode(int index, const KeyCode& code);
    void ClearAllCodes();
    bool KeyChecked(int index) const;
    // True when the tick changed.
    bool SetKeyChecked(int index, bool value);
    // The first key with that caption, ignoring letter case, or -1.
    int IndexOfCaption(const QString& caption) const;

    // -1 when no key is active.
    int Active() const { return active_; }
    bool HasActiveKey() const { return HasKey(active_); }
    // Makes `index` active, or none when it is past the last key; true when the
    // active index changed.
    bool SetActive(int index);
    QString ActiveCaption() const;
    bool ActiveHasCode() const { return HasActiveKey() && Key(active_).Code.HasCode(); }

    // The first key in list order whose box holds the point, or -1.
    int KeyAt(QPoint point, QSize keyImage) const;

    // The confirmed keys, kept while the keys are rebuilt.
    int CheckedCount() const { return static_cast<int>(checked_.size()); }
    // Entry `index`; an empty entry with format index -1 out of range.
    CheckedKey CheckedKeyAt(int index) const;
    // Adds the active key unless an entry has its caption (ignoring letter case).
    void AddActiveToChecked();
    // Removes the first entry with the active key's caption.
    void RemoveActiveFromChecked();
    // Every key's tick := whether the key is in the list: the first entry with
    // the key's caption and format decides, by the key's values.
    void RefreshCheckMarks();
    // Empties the list and clears every tick.
    void ClearCheckedList();

private:
    int indexOfChecked(const QString& caption) const;
    bool inCheckedList(const KeyArea& key) const;

    std::vector<KeyArea> keys_;
    std::vector<CheckedKey> checked_;
    int active_ = -1;
};
