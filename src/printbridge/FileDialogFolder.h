#pragma once

#include <QString>

#include <functional>

// Where the print module's file dialogs start. The program runs in its own
// folder, which it never writes into: the first dialog of a session starts in
// the user's home folder, each later one in the folder of the last file chosen.
class FileDialogFolder {
public:
    // Shows a file dialog that starts in `folder`; the file chosen, or empty
    // when the dialog was cancelled.
    using Dialog = std::function<QString(const QString& folder)>;

    FileDialogFolder(); // the user's home folder
    explicit FileDialogFolder(QString first);

    const QString& folder() const { return folder_; }
    // Runs `dialog` in the folder, which becomes that of the file chosen.
    QString choose(const Dialog& dialog);

private:
    QString folder_;
};

// The folder the preview's and the designer's dialogs share in a session.
FileDialogFolder& PrintDialogFolder();
