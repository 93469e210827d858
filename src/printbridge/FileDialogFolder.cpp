/*
 * Holds the folder file dialogs start in; choose hands it to the dialog, and PrintDialogFolder
 * gives one instance for the whole process.
 */
#include "printbridge/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

FileDialogFolder::FileDialogFolder() : FileDialogFolder(QDir::homePath()) {}

FileDialogFolder::FileDialogFolder(QString first) : folder_(std::move(first)) {}

QString FileDialogFolder::choose(const Dialog& dialog) {
    QString chosen = dialog(folder_);
    // A cancelled dialog returns empty and leaves the folder as it was.
    if (!chosen.isEmpty())
        folder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

FileDialogFolder& PrintDialogFolder() {
    static FileDialogFolder folder;
    return folder;
}
