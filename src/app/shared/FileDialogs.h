#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Settings.h"

#include <QString>
#include <QStringList>

class QWidget;

// The desktop's dialogs for choosing a file to save into or to open, as a
// dialog request, so that window logic runs them through its DialogPort and
// tests answer them with a file of their own. A dialog opens in the folder last
// used for its kind of file, else in the user's home; never in the program's
// working folder.
namespace app {

struct FileDialogRequest : DialogRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
    // The kind of file, whose folder the dialog opens in and remembers.
    FileFolder files = FileFolder::KeyText;
    // The folder the dialog opens in.
    QString folder;
    // The filters in their order, each a name with its patterns
    // ("URC File (*.txt)"); two filters may share a pattern.
    QStringList filters;
    // Added to a name typed without an extension ("txt").
    QString defaultSuffix;
    // Save: the user confirms before a file there is replaced.
    bool confirmOverwrite = false;
    // The name offered; after OK, the chosen file.
    QString fileName;
    // After OK, the chosen filter, 1 for the first.
    int filterIndex = 1;
};

// A dialog for files of the kind `files`, opening in the folder last used for
// them when it still exists, else in the user's home.
FileDialogRequest MakeFileDialogRequest(FileDialogRequest::Kind kind, FileFolder files);

// The save dialog of a key-map text file ("URC File (*.txt)"), which asks
// before a file there is replaced.
FileDialogRequest KeyTextSaveRequest();

// The chosen file's folder becomes the one the next dialog for its kind of
// file opens in, in this run and the next.
void RememberChosenFolder(const FileDialogRequest& request);

// Serves a FileDialogRequest with the desktop's file dialog, and remembers the
// folder of the file chosen.
bool RunFileDialog(FileDialogRequest& request, QWidget* parent);

} // namespace app
