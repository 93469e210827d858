#pragma once

#include "app/shared/DialogPort.h"

#include <QString>
#include <QStringList>

class QWidget;

// The desktop's dialogs for choosing a file to save into or to open, as a
// dialog request, so that window logic runs them through its DialogPort and
// tests answer them with a file of their own.
namespace app {

struct FileDialogRequest : DialogRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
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

// The save dialog of a key-map text file ("URC File (*.txt)"), which asks
// before a file there is replaced.
FileDialogRequest KeyTextSaveRequest();

// Serves a FileDialogRequest with the desktop's file dialog.
bool RunFileDialog(FileDialogRequest& request, QWidget* parent);

} // namespace app
