#pragma once

#include <QDialog>

class QLabel;

// A small modeless window that tells the user to wait while the main thread does a
// long piece of work. It stays on top, without a close button, centred over the
// window it belongs to. The caller gives the text; the built-in texts are those the
// form translation replaces, found by object name ("frmmsg", "Label1").
class WaitBox : public QDialog {
    Q_OBJECT

public:
    explicit WaitBox(QWidget* mainWindow = nullptr);

    // Sets the text and shows the window when it is hidden; the text is painted
    // before the call returns.
    void showMessage(const QString& text);
    // Hides the window when it is shown.
    void hideMessage();

    QString text() const;
    QLabel* label() const { return label_; }

private:
    void centreOverMainWindow();

    QLabel* label_;
};

// The program's one wait box, created at start-up; nullptr until then.
WaitBox* ProgramWaitBox();
void SetProgramWaitBox(WaitBox* box);

// Show and hide the program's wait box; without one they do nothing.
void ShowWaitMsg(const QString& text);
void HideWaitMsg();
