#include "app/support/LocalUpdateService.h"

#include "online/UpdateClient.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace apptest {
namespace {

// The data files an index names, from its "filename" lines.
QStringList NamedFiles(const QByteArray& index) {
    static const QRegularExpression line(QStringLiteral(R"(^filename\d+=(.+?)\r?$)"),
                                         QRegularExpression::MultilineOption);
    QStringList names;
    for (auto match = line.globalMatch(QString::fromLatin1(index)); match.hasNext();)
        names.push_back(match.next().captured(1));
    return names;
}

} // namespace

LocalUpdateService::LocalUpdateService() {
    listening_ = service.listen();
    settings.service = service.url();
    service.serveFolder(online::kUpdateServicePath, served_.path());
}

bool LocalUpdateService::serveCase(const QString& name) {
    const QDir fixture(testsupport::SourceQPath(QStringLiteral("tests/online/fixtures/update/") + name));
    QDir served(served_.path());
    for (const QString& file : served.entryList(QDir::Files))
        served.remove(file);
    QFile index(fixture.filePath(QStringLiteral("up.txt")));
    if (!index.open(QIODevice::ReadOnly))
        return false;
    for (const QString& file : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(file), served.filePath(file));
    const QDir data(testsupport::BuiltAppDir() + QStringLiteral("data"));
    for (const QString& file : NamedFiles(index.readAll()))
        if (!served.exists(file))
            QFile::copy(data.filePath(file), served.filePath(file));
    return true;
}

std::size_t LocalUpdateService::requests(const QString& file) const {
    return service.requestsFor(online::kUpdateServicePath + file).size();
}

} // namespace apptest
