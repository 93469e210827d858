#include "app/shared/ShellPort.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace app {

bool DesktopShell::openUrl(const QString& url) {
    // An address without a scheme ("www.example.com") is taken as a web address.
    const QUrl target = QUrl::fromUserInput(url);
    return target.isValid() && QDesktopServices::openUrl(target);
}

bool DesktopShell::openFile(const QString& path) {
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() &&
           QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath());
}

} // namespace app
