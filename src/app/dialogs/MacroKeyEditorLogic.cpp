/*
 * Holds a working copy of the kMacroStepCount steps of one macro key and edits it. Steps are
 * loaded from the macro key's entry on each page, and keys are put into the current step from the
 * current page's list. Steps can be moved and cleared and take pauses, and Store writes them back.
 * Loading reads step s from page s, but Store packs coded steps onto consecutive pages. current_
 * is -1 or a valid step index, and keys_ always describes page_.
 */
#include "app/dialogs/MacroKeyEditorLogic.h"

#include "data/RemoteModels.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <utility>

namespace app {
namespace {

// The highest pause a step takes; Delay has 16 bits and is read as unsigned.
constexpr int kMaxPause = 0xFFFF;

QString Text(const std::string& cp936) {
    return platform::FromCp936(cp936);
}

ColumnCode EmptyStep() {
    ColumnCode step;
    // An empty step carries only the default pause; stepRows shows it with no name.
    step.Delay = kDefaultMacroPause;
    return step;
}

bool HasCode(const ColumnCode& entry) {
    return entry.FormatIndex >= 0;
}

// A step written into a slot of a page: the step's code, label and pause; the
// slot keeps its own key number and code, so the step stays with the macro key
// wherever entries are found by their key number, and the set-up flag the main
// window keeps.
void PutStep(ColumnCode& slot, const ColumnCode& step) {
    ColumnCode stored = step;
    stored.KeyNumber = slot.KeyNumber;
    stored.KeyCode = slot.KeyCode;
    stored.MacroSet = slot.MacroSet;
    slot = std::move(stored);
}

} // namespace

bool MacroKeyEditorLogic::IsMacroKey(const CodeSet& codes, int key) {
    // A negative or out-of-range key simply counts as not a macro key.
    return key >= 0 && std::size_t(key) < codes.KeyList.size() &&
           codes.KeyList[std::size_t(key)].PageAssign == kPageAssignMacro;
}

MacroKeyEditorLogic::MacroKeyEditorLogic(CodeSet& codes, int macroKey) : codes_(codes), macroKey_(macroKey) {
    steps_.fill(EmptyStep());
}

bool MacroKeyEditorLogic::holdsEntry(int page, bool shift) const {
    // A page is usable only below both PageCount and kCodeSetPages.
    if (macroKey_ < 0 || page < 0 || page >= codes_.PageCount || page >= kCodeSetPages)
        return false;
    // A key's shifted entry sits KeyCount places after its plain one: with KeyCount 40, macro key
    // 5 has its shifted entry at 45.
    const std::size_t entry = std::size_t(macroKey_) + (shift ? codes_.KeyCount : 0);
    return entry < codes_.Keys[std::size_t(page)].size();
}

void MacroKeyEditorLogic::LoadMacroKey() {
    tabs_.clear();
    for (int p = 0; p < codes_.PageCount && p < kCodeSetPages; ++p)
        tabs_.append(Text(codes_.PageNames[std::size_t(p)]));
    // Starts on the first page; the view sets its tab from page() afterwards.
    TabChanged(0);
    for (int s = 0; s < kMacroStepCount; ++s)
        steps_[std::size_t(s)] =
            holdsEntry(s, false) ? codes_.Keys[std::size_t(s)][std::size_t(macroKey_)] : EmptyStep();
    // Loading makes the first step current, so a key can be put as soon as one is chosen.
    current_ = 0;
}

void MacroKeyEditorLogic::TabChanged(int page) {
    page_ = page;
    fillKeyList();
}

void MacroKeyEditorLogic::fillKeyList() {
    keys_.clear();
    if (page_ < 0 || page_ >= codes_.PageCount || page_ >= kCodeSetPages)
        return;
    const std::vector<ColumnCode>& table = codes_.Keys[std::size_t(page_)];
    // An entry counts only when it exists in the page's table and has a code.
    const auto coded = [&](std::size_t entry) { return entry < table.size() && HasCode(table[entry]); };
    for (std::size_t i = 0; i < codes_.KeyList.size(); ++i)
        if (codes_.KeyList[i].Visible && coded(i))
            keys_.push_back({Text(codes_.KeyList[i].Name), int(i)});
    // Shifted keys follow all plain keys and are listed only for code sets with shift.
    if (!codes_.HasShift)
        return;
    for (std::size_t i = 0; i < codes_.KeyList.size(); ++i) {
        const std::size_t shift = codes_.KeyCount + i;
        if (codes_.KeyList[i].Visible && coded(shift))
            keys_.push_back({Text(table[shift].Caption), int(shift)});
    }
}

std::vector<QStringList> MacroKeyEditorLogic::stepRows() const {
    std::vector<QStringList> rows;
    for (int s = 0; s < kMacroStepCount; ++s) {
        const ColumnCode& step = steps_[std::size_t(s)];
        QString name;
        int pause = kDefaultMacroPause;
        if (HasCode(step)) {
            // A coded step without a caption gets a fixed placeholder name, while an empty step
            // shows no name and the default pause.
            name = step.Caption.empty() ? QStringLiteral("Unkonw") : Text(step.Caption);
            // Delay is read as unsigned, so a stored 0xFFFF shows as 65535, not -1.
            pause = std::uint16_t(step.Delay);
        }
        rows.push_back({QString::number(s + 1), name, QString::number(pause)});
    }
    return rows;
}

void MacroKeyEditorLogic::setCurrentStep(int step) {
    // A row outside the steps leaves no step current, which disables putting and both moves.
    current_ = step >= 0 && step < kMacroStepCount ? step : -1;
}

bool MacroKeyEditorLogic::CanPutKey(int listRow) const {
    return listRow >= 0 && std::size_t(listRow) < keys_.size() && current_ >= 0;
}

void MacroKeyEditorLogic::PutKey(int listRow) {
    if (!CanPutKey(listRow))
        return;
    const std::vector<ColumnCode>& table = codes_.Keys[std::size_t(page_)];
    const auto entry = std::size_t(keys_[std::size_t(listRow)].entry);
    if (entry >= table.size())
        return;
    ColumnCode& step = steps_[std::size_t(current_)];
    // The whole entry is copied, then labelled with its page name and caption joined by a
    // backslash and cut to kKeyTextCapacity in code page 936; its pause resets to the default.
    step = table[entry];
    step.Caption = platform::CutCp936(codes_.PageNames[std::size_t(page_)] + "\\" + table[entry].Caption,
                                      kKeyTextCapacity);
    step.Delay = kDefaultMacroPause;
    // The current step advances so that successive puts fill successive steps; on the last step it
    // stays, and the next put overwrites that step.
    current_ = std::min(current_ + 1, kMacroStepCount - 1);
}

bool MacroKeyEditorLogic::CanMoveUp() const {
    return current_ > 0;
}

void MacroKeyEditorLogic::MoveUp() {
    if (!CanMoveUp())
        return;
    // The selection moves with the step, so repeated clicks carry the same step further.
    std::swap(steps_[std::size_t(current_)], steps_[std::size_t(current_ - 1)]);
    --current_;
}

bool MacroKeyEditorLogic::CanMoveDown() const {
    return current_ >= 0 && current_ < kMacroStepCount - 1;
}

void MacroKeyEditorLogic::MoveDown() {
    if (!CanMoveDown())
        return;
    std::swap(steps_[std::size_t(current_)], steps_[std::size_t(current_ + 1)]);
    ++current_;
}

bool MacroKeyEditorLogic::EditPause(int step, const QString& text) {
    if (step < 0 || step >= kMacroStepCount)
        return false;
    // Decimal digits only, no sign, and no more than the table shows.
    const QString digits = text.trimmed();
    // Text longer than five digits is refused before toInt, so the number cannot overflow; "70000"
    // passes this check and is refused by the limit below.
    if (digits.isEmpty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const int pause = digits.toInt();
    if (pause > kMaxPause)
        return false;
    // Stored through uint16, so 65535 lands in the signed Delay as -1 and reads back as 65535.
    steps_[std::size_t(step)].Delay = std::int16_t(std::uint16_t(pause));
    return true;
}

void MacroKeyEditorLogic::ClearSteps() {
    // current_ is kept, so the selection stays where it was.
    steps_.fill(EmptyStep());
}

void MacroKeyEditorLogic::Store() {
    // target is the page the next step goes to, and it advances only past coded steps. With the
    // steps coded, empty, coded, empty and so on, the codes land on pages 0 and 1: the empty step
    // writes page 1 before the second code replaces it, and the later empty steps all write page
    // 2.
    int target = 0;
    for (const ColumnCode& step : steps_) {
        if (holdsEntry(target, false)) {
            std::vector<ColumnCode>& table = codes_.Keys[std::size_t(target)];
            PutStep(table[std::size_t(macroKey_)], step);
            // Where the page also holds a shifted slot for the key, that slot gets the same step.
            if (holdsEntry(target, true))
                PutStep(table[std::size_t(macroKey_) + codes_.KeyCount], step);
        }
        if (HasCode(step))
            ++target;
    }
}

} // namespace app
