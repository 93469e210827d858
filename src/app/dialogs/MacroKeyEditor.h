#pragma once

#include "app/dialogs/MacroKeyEditorLogic.h"
#include "app/dialogs/MainWindowRequests.h"

#include <QDialog>

class QListWidget;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace app {

// The view of the macro key editor ("Mac Key Setting"): the device pages as
// tabs over the list of their keys with a code, the six steps with their
// pauses, buttons that put the chosen key into the current step, move the
// step up or down and clear all steps. Ok stores the steps; Cancel and Escape
// store nothing.
class MacroKeyEditor : public QDialog {
public:
    MacroKeyEditor(CodeSet& codes, int macroKey, QWidget* parent = nullptr);
    ~MacroKeyEditor() override;

    MacroKeyEditorLogic& logic() { return logic_; }

private:
    void showKeyList();
    void showSteps();
    void updateActions();
    void putKey();
    void pauseEdited(int row, int column);

    MacroKeyEditorLogic logic_;
    QTabBar* tabs_;
    QListWidget* keyList_;
    QTableWidget* steps_;
    QToolButton* put_;
    QToolButton* up_;
    QToolButton* down_;
    bool showing_ = false; // the table is being filled, not edited
};

// Serves an EditMacroKeyRequest over the code set: shows the editor for a
// macro key of the model's key list and returns whether it closed with Ok;
// for any other key it shows nothing and returns false.
bool RunMacroKeyEditor(EditMacroKeyRequest& request, QWidget* parent, CodeSet& codes);

} // namespace app
