/*
 * Builds file dialog requests that start in a remembered folder, and serves them with a
 * QFileDialog that writes the chosen file and filter back into the request. MakeFileDialogRequest
 * reads the last folder for the request's FileFolder from ConfigSettings. When the user accepts,
 * RunFileDialog calls RememberChosenFolder, which stores the chosen file's folder under that same
 * FileFolder.
 */
#include "app/shared/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace app {

FileDialogRequest MakeFileDialogRequest(FileDialogRequest::Kind kind, FileFolder files) {
    FileDialogRequest request;
    request.kind = kind;
    request.files = files;
    const QString last = ConfigSettings().lastFolder(files);
    // A stored folder that no longer exists falls back to the home folder rather than a missing
    // directory.
    request.folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
    return request;
}

FileDialogRequest KeyTextSaveRequest() {
    FileDialogRequest request = MakeFileDialogRequest(FileDialogRequest::Kind::Save, FileFolder::KeyText);
    request.filters = {QStringLiteral("URC File (*.txt)")};
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    return request;
}

bool RunFileDialog(FileDialogRequest& request, QWidget* parent) {
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The option is inverted: DontConfirmOverwrite is set when the request does not ask for
    // confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter not in the list, which becomes 0 and is then raised to 1.
    // Choosing the second filter gives 1 + 1 = 2.
    request.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (request.filterIndex < 1)
        request.filterIndex = 1;
    RememberChosenFolder(request);
    return true;
}

void RememberChosenFolder(const FileDialogRequest& request) {
    // A folder that cannot be kept only means the next dialog opens elsewhere.
    ConfigSettings().setLastFolder(request.files, QFileInfo(request.fileName).absolutePath());
}

} // namespace app
