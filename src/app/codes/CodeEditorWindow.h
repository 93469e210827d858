#pragma once

#include "app/codes/CodeEditorLogic.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QStatusBar;
class QTableView;

namespace app {

// The view of the code editor: the tool bar with its actions, the device
// type, brand and model, and the grid of key slots.
class CodeEditorWindow : public QDialog, private CodeEditorView {
public:
    CodeEditorWindow(AppContext context, CodeEditorPorts ports, CodeEditRequest& request, bool advancedButton,
                     QWidget* parent = nullptr);

    CodeEditorLogic& logic() { return logic_; }
    // Enables the actions as the logic allows now.
    void updateActions();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    // Closing (the window's close button, Escape) asks about unsaved changes first.
    void reject() override;
    // Every way of closing ends here: learning is switched off first.
    void done(int result) override;

private:
    void showHeader(const QString& device, const QString& brand, const QString& model) override;
    void setCaption(const QString& caption) override;
    void showAdvancedButton(bool visible) override;
    void showParamColumns(const std::vector<int>& digits) override;
    void setCurrentRow(int row) override;
    void closeWindow() override;
    void showLearning(bool on) override;
    void showStatus(const QString& text) override;

    QAction* addAction(const char* name, const QString& text, const QKeySequence& shortcut,
                       void (CodeEditorLogic::*handler)());

    CodeEditorLogic logic_;
    QComboBox* device_;
    QLineEdit* brand_;
    QLineEdit* model_;
    QTableView* grid_;
    QAction* save_;
    QAction* addToDatabase_;
    QAction* exportFile_;
    QAction* moveUp_;
    QAction* moveDown_;
    QAction* delete_;
    QAction* learning_;
    QAction* advanced_;
    QStatusBar* status_;
    bool shown_ = false;
};

// Serves a CodeEditRequest: shows the editor modally over `parent`; the
// "Advance" switch of config.ini shows its advanced button.
bool RunCodeEditor(CodeEditRequest& request, QWidget* parent, CodeEditorPorts ports);

} // namespace app
