/*
 * Finds an update case's folder and the build's data folder from build-time paths, and serves both
 * under kUpdateFilesPath; the case folder is added first, so its files win.
 */
#include "UpdateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace testservice {

QString UpdateCaseFolder(const QString& name) {
    if (QFileInfo(name).isDir())
        return QDir(name).absolutePath();
    return QStringLiteral(QUZ_UPDATE_FIXTURES "/") + name;
}

QString BuiltDataFolder() {
    return QStringLiteral(QUZ_BUILT_DATA);
}

void ServeUpdateFiles(TestService& service, const QString& folder, const QString& dataFolder) {
    service.serveFolder(kUpdateFilesPath, folder);
    service.serveFolder(kUpdateFilesPath, dataFolder);
}

} // namespace testservice
