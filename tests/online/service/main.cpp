// The share service for trying the program by hand:
//   share_service [--port N] [--fixtures FOLDER] [--update CASE [--data FOLDER]]
//                 [--serve PREFIX=FOLDER]...
// serves the share operations from the fixture folder on 127.0.0.1 (port 8580
// when none is given) until it is stopped, the update service's files of an
// update case with the data files its index names from the data folder (this
// build's bin/data unless given), and the files of each folder under its
// prefix. It is a proxy for itself too. scripts/share-service.sh builds and
// starts it, with the data files a case needs.
#include "ShareOperations.h"
#include "TestService.h"
#include "UpdateFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("A local share service for trying the program."));
    options.addHelpOption();
    options.addOption({QStringLiteral("port"), QStringLiteral("The port on 127.0.0.1 (8580)."),
                       QStringLiteral("N"), QStringLiteral("8580")});
    options.addOption({QStringLiteral("fixtures"),
                       QStringLiteral("The fixture folder of the share operations."),
                       QStringLiteral("FOLDER"), testservice::DefaultShareFixtureFolder()});
    options.addOption({QStringLiteral("update"),
                       QStringLiteral("Serves the update service's files of CASE (a case of "
                                      "tests/online/fixtures/update, or a folder)."),
                       QStringLiteral("CASE")});
    options.addOption({QStringLiteral("data"),
                       QStringLiteral("The data files an update case does not hold come from FOLDER."),
                       QStringLiteral("FOLDER"), testservice::BuiltDataFolder()});
    options.addOption({QStringLiteral("serve"),
                       QStringLiteral("Serves the files of FOLDER under the path PREFIX."),
                       QStringLiteral("PREFIX=FOLDER")});
    options.process(app);

    testservice::ShareFixtures fixtures;
    QString error;
    if (!testservice::LoadShareFixtures(options.value(QStringLiteral("fixtures")), fixtures, error)) {
        std::fprintf(stderr, "share_service: %s\n", qPrintable(error));
        return 2;
    }
    testservice::TestService service;
    testservice::ShareOperations share(service, std::move(fixtures));
    QString updateFolder;
    if (options.isSet(QStringLiteral("update"))) {
        updateFolder = testservice::UpdateCaseFolder(options.value(QStringLiteral("update")));
        if (!QFileInfo::exists(updateFolder + QStringLiteral("/up.txt"))) {
            std::fprintf(stderr, "share_service: %s holds no update index up.txt\n",
                         qPrintable(updateFolder));
            return 2;
        }
        testservice::ServeUpdateFiles(service, updateFolder, options.value(QStringLiteral("data")));
    }
    for (const QString& served : options.values(QStringLiteral("serve")))
        service.serveFolder(served.section(u'=', 0, 0), served.section(u'=', 1));
    // The path only: a query may hold a password.
    QObject::connect(&service, &testservice::TestService::requestTaken,
                     [](const testservice::ServiceRequest& r) {
                         std::printf("%s %s%s\n", r.method.constData(), qPrintable(r.path),
                                     r.proxied ? " (through the proxy)" : "");
                         std::fflush(stdout);
                     });
    const quint16 port = static_cast<quint16>(options.value(QStringLiteral("port")).toUInt());
    if (!service.listen(port)) {
        std::fprintf(stderr, "share_service: port %u on 127.0.0.1 is not free\n", unsigned(port));
        return 2;
    }
    const QString url = service.url().toString();
    std::printf("Share service at %s\n"
                "Point the program at it with config.ini [Config] ServiceUrl=%s\n"
                "It is a proxy as well: direct=0, proxySvr=127.0.0.1, proxtPort=%u\n",
                qPrintable(url), qPrintable(url), unsigned(service.port()));
    if (!updateFolder.isEmpty())
        std::printf("Update files of %s under %s, with the data files it lacks from %s\n",
                    qPrintable(updateFolder), qPrintable(testservice::kUpdateFilesPath),
                    qPrintable(options.value(QStringLiteral("data"))));
    std::fflush(stdout);
    return app.exec();
}
