/*
 * Runs the local test service over a temporary folder of update files. A test switches cases by
 * copying one case folder's files into that folder.
 */
#include "app/support/LocalUpdateService.h"

#include "UpdateFiles.h"
#include "online/UpdateClient.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

namespace apptest {

LocalUpdateService::LocalUpdateService() {
    listening_ = service.listen();
    settings.service = service.url();
    testservice::ServeUpdateFiles(service, served_.path(),
                                  testsupport::BuiltAppDir() + QStringLiteral("data"));
}

bool LocalUpdateService::serveCase(const QString& name) {
    const QDir fixture(testservice::UpdateCaseFolder(name));
    QDir served(served_.path());
    // The previous case's files are removed first, so nothing of it is served after a switch, even
    // when the new case has no index.
    for (const QString& file : served.entryList(QDir::Files))
        served.remove(file);
    // A case without up.txt leaves the served folder empty and reports false.
    if (!fixture.exists(QStringLiteral("up.txt")))
        return false;
    for (const QString& file : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(file), served.filePath(file));
    return true;
}

std::size_t LocalUpdateService::requests(const QString& file) const {
    // Requests are matched on the update service path followed by the file name.
    return service.requestsFor(online::kUpdateServicePath + file).size();
}

} // namespace apptest
