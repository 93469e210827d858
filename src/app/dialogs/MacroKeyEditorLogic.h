#pragma once

#include "data/CodeSet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The macro key editor: up to six steps of a macro key, each a key code that
// already sits on a device page, with a pause in milliseconds. Step s is kept
// in page s's key table at the macro key's index and again at that index +
// KeyCount (the shift-layer entry). The editor works on a private copy of the
// steps and writes them into the code set only on OK.
namespace app {

inline constexpr int kMacroStepCount = 6;
inline constexpr std::int16_t kDefaultMacroPause = 500; // ms

class MacroKeyEditorLogic {
public:
    // A line of the key list: its text and the entry of the page's key table
    // it stands for (a key's index, or KeyCount + index for a shift entry).
    struct KeyItem {
        QString name;
        int entry = -1;
        bool operator==(const KeyItem&) const = default;
    };
    // Columns of the step table.
    enum StepColumn { NumberColumn, NameColumn, PauseColumn };

    // Key `key` of the model's key list is a macro key.
    static bool IsMacroKey(const CodeSet& codes, int key);

    // `macroKey` is the key's index in the model's key list.
    MacroKeyEditorLogic(CodeSet& codes, int macroKey);

    // Tabs of the model's pages with tab 0 chosen, its key list and the steps.
    void LoadMacroKey();

    const QStringList& tabs() const { return tabs_; }
    int page() const { return page_; }
    // Chooses another page and lists its keys.
    void TabChanged(int page);
    const std::vector<KeyItem>& keyList() const { return keys_; }

    const std::array<ColumnCode, kMacroStepCount>& steps() const { return steps_; }
    // The six rows of the step table: number, name, pause.
    std::vector<QStringList> stepRows() const;

    // The current step, 0..5; -1 when the table has no current row.
    int currentStep() const { return current_; }
    void setCurrentStep(int step);

    // Puts the key of list row `listRow` into the current step and moves on.
    bool CanPutKey(int listRow) const;
    void PutKey(int listRow);
    bool CanMoveUp() const;
    void MoveUp();
    bool CanMoveDown() const;
    void MoveDown();
    // A pause typed into the table; a text that is not a number 0..65535
    // leaves the step as it was. False when nothing was stored.
    bool EditPause(int step, const QString& text);
    void ClearSteps();
    // Writes the steps into the code set, coded steps packed onto the first pages.
    void Store();

private:
    // The page's table holds the macro key's entry (and, with `shift`, its
    // shift-layer entry).
    bool holdsEntry(int page, bool shift) const;
    void fillKeyList();

    CodeSet& codes_;
    int macroKey_;
    QStringList tabs_;
    int page_ = 0;
    std::vector<KeyItem> keys_;
    std::array<ColumnCode, kMacroStepCount> steps_;
    int current_ = 0;
};

} // namespace app
