/*
 * Holds the search picture's keys and confirmed list, and computes their layout. The grid
 * functions give default spots and the picture height, KeyBox gives the hit box that KeyAt tests,
 * DraggedSpot turns a drag into a new spot, and NextFlashTick tells the flash timer what each tick
 * does. Keys and confirmed entries live in two vectors that are linked only by caption. Adding or
 * removing entries leaves every tick as it is; ticks follow the list only when RefreshCheckMarks
 * runs.
 */
#include "widgets/KeyAreas.h"

#include <algorithm>
#include <cstdlib>

// The result is a column's middle: the width less a 5-pixel margin on each side, cut into four.
// For width 330, 320 / 4 = 80, so column 1 is 80 + 40 + 5 = 125.
int GridColumnX(int controlWidth, int column) {
    return (controlWidth - 10) / 4 * column + (controlWidth - 10) / 8 + 5;
}

int GridRowY(int row) {
    return kGridRowHeight * row + kGridFirstRow;
}

// Keys fill rows left to right: at width 330, index 5 is column 1, row 1, at (125, 75).
QPoint KeyGridPos(int index, int controlWidth) {
    return {GridColumnX(controlWidth, index % kGridColumns), GridRowY(index / kGridColumns)};
}

int HeightForKeys(int keyCount) {
    // Rows round up and a negative count counts as none: 5 keys give 2 * 38 + 37 = 113, and no
    // keys give 37.
    const int rows = (std::max(keyCount, 0) + kGridColumns - 1) / kGridColumns;
    return rows * kGridRowHeight + kGridFirstRow;
}

QRect KeyBox(QPoint center, QSize keyImage) {
    // Both forms pass the far corner itself, so contains() accepts border points: a 50 x 40 image
    // at (100, 100) covers x 75..125 and y 80..120.
    if (keyImage.isEmpty())
        return QRect(QPoint(center.x() - kPlainKeyHalfWidth, center.y() - kPlainKeyHalfHeight),
                     QPoint(center.x() + kPlainKeyHalfWidth, center.y() + kPlainKeyHalfHeight));
    const QPoint topLeft(center.x() - keyImage.width() / 2, center.y() - keyImage.height() / 2);
    return QRect(topLeft, topLeft + QPoint(keyImage.width(), keyImage.height()));
}

namespace {

// The first grid line, in increasing order, closer than kSnapDistance to
// `value`; the search ends at the first line past it.
template <typename Line> int Snapped(int value, int lineCount, Line line) {
    // Lines must be increasing. A line past `value` is still tested before the loop stops, so with
    // rows at 37 and 75 the value 70 snaps to 75, while 60 stays 60.
    for (int i = 0; i < lineCount; ++i) {
        const int at = line(i);
        if (std::abs(at - value) < kSnapDistance)
            return at;
        if (at > value)
            break;
    }
    return value;
}

} // namespace

QPoint DraggedSpot(QPoint spotAtPress, QPoint pressPoint, QPoint mousePoint, QSize control, bool snap) {
    // The upper bound is kept at least 0 because std::clamp needs low <= high.
    int x = std::clamp(spotAtPress.x() + mousePoint.x() - pressPoint.x(), 0, std::max(control.width(), 0));
    int y = std::clamp(spotAtPress.y() + mousePoint.y() - pressPoint.y(), 0, std::max(control.height(), 0));
    if (snap) {
        x = Snapped(x, kGridColumns, [&](int i) { return GridColumnX(control.width(), i); });
        y = Snapped(y, kGridRows, GridRowY);
    }
    return {x, y};
}

FlashTick NextFlashTick(int step, bool activeHasCode) {
    static constexpr int kRadii[kFlashSteps] = {2, 4, 8, 12, 16, 20};
    // Steps outside 0..5, or an active key without a code, give the default Stop; step 2 gives
    // radius 8.
    if (!activeHasCode || step < 0 || step >= kFlashSteps)
        return {};
    return {FlashTick::Action::DrawArcs, kRadii[step]};
}

void KeyAreaModel::AddKey(std::int32_t keyValue, QPoint center, const QString& caption) {
    KeyArea key;
    key.Center = center;
    key.Caption = caption;
    key.KeyValue = keyValue;
    keys_.push_back(std::move(key));
}

void KeyAreaModel::MoveKey(int index, QPoint center) {
    if (HasKey(index))
        keys_[static_cast<std::size_t>(index)].Center = center;
}

QString KeyAreaModel::KeyCaption(int index) const {
    return HasKey(index) ? Key(index).Caption : QString();
}

std::int32_t KeyAreaModel::KeyValue(int index) const {
    return HasKey(index) ? Key(index).KeyValue : 0;
}

KeyCode KeyAreaModel::GetKeyCode(int index) const {
    return HasKey(index) ? Key(index).Code : KeyCode{};
}

void KeyAreaModel::SetKeyCode(int index, const KeyCode& code) {
    if (HasKey(index))
        keys_[static_cast<std::size_t>(index)].Code = code;
}

void KeyAreaModel::ClearAllCodes() {
    // Resetting the format alone makes HasCode false; ValueCount and Values keep their contents.
    for (KeyArea& key : keys_)
        key.Code.FormatIndex = -1;
}

bool KeyAreaModel::KeyChecked(int index) const {
    return HasKey(index) && Key(index).Checked;
}

bool KeyAreaModel::SetKeyChecked(int index, bool value) {
    // Returns false both for a bad index and for an unchanged tick, so callers redraw only on a
    // real change.
    if (!HasKey(index) || Key(index).Checked == value)
        return false;
    keys_[static_cast<std::size_t>(index)].Checked = value;
    return true;
}

int KeyAreaModel::IndexOfCaption(const QString& caption) const {
    for (int i = 0; i < KeyCount(); ++i)
        if (Key(i).Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool KeyAreaModel::SetActive(int index) {
    if (index == active_)
        return false;
    // The requested index is compared before it is mapped, and a negative index is stored as
    // given; HasActiveKey treats it as no key.
    active_ = index >= KeyCount() ? -1 : index;
    return true;
}

QString KeyAreaModel::ActiveCaption() const {
    return KeyCaption(active_);
}

int KeyAreaModel::KeyAt(QPoint point, QSize keyImage) const {
    for (int i = 0; i < KeyCount(); ++i)
        if (KeyBox(Key(i).Center, keyImage).contains(point))
            return i;
    return -1;
}

CheckedKey KeyAreaModel::CheckedKeyAt(int index) const {
    if (index < 0 || index >= CheckedCount())
        return {};
    return checked_[static_cast<std::size_t>(index)];
}

int KeyAreaModel::indexOfChecked(const QString& caption) const {
    for (int i = 0; i < CheckedCount(); ++i)
        if (checked_[static_cast<std::size_t>(i)].Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void KeyAreaModel::AddActiveToChecked() {
    if (!HasActiveKey())
        return;
    const KeyArea& key = Key(active_);
    // The entry is a copy taken now, so a later SetKeyCode leaves it as it is. A key whose caption
    // is already listed is not added, even with another code.
    if (indexOfChecked(key.Caption) < 0)
        checked_.push_back({key.Caption, key.KeyValue, key.Code});
}

void KeyAreaModel::RemoveActiveFromChecked() {
    if (!HasActiveKey())
        return;
    if (const int at = indexOfChecked(Key(active_).Caption); at >= 0)
        checked_.erase(checked_.begin() + at);
}

bool KeyAreaModel::inCheckedList(const KeyArea& key) const {
    // Only the first entry matching caption and format decides; the entry's own ValueCount is not
    // compared.
    const auto entry = std::find_if(checked_.begin(), checked_.end(), [&](const CheckedKey& c) {
        return c.Caption.compare(key.Caption, Qt::CaseInsensitive) == 0 &&
               c.Code.FormatIndex == key.Code.FormatIndex;
    });
    if (entry == checked_.end())
        return false;
    // A count outside 0..8 compares no more values than a code holds.
    const auto count = static_cast<std::size_t>(std::clamp(key.Code.ValueCount, 0, 8));
    return std::equal(key.Code.Values.begin(), key.Code.Values.begin() + static_cast<std::ptrdiff_t>(count),
                      entry->Code.Values.begin());
}

void KeyAreaModel::RefreshCheckMarks() {
    for (KeyArea& key : keys_)
        key.Checked = inCheckedList(key);
}

void KeyAreaModel::ClearCheckedList() {
    checked_.clear();
    for (KeyArea& key : keys_)
        key.Checked = false;
}
