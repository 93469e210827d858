// Writes the splash picture "Start.JPG" and the about box's picture "about.jpg"
// into the given folder (the program folder's help/images), with the product
// title and the version given.
//   gen_start_pictures <version> <output folder>

#include "RgbPicture.h"
#include "StartPictures.h"

#include <QDir>
#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_start_pictures <version> <output folder>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString title = QStringLiteral("quztoolLite");
    const QString version = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path())) {
        std::cerr << argv[2] << ": cannot be made\n";
        return 1;
    }
    const bool written = tools::WriteJpegPicture(tools::DrawSplashPicture(title, version),
                                                 out.filePath(QStringLiteral("Start.JPG")));
    return written && tools::WriteJpegPicture(tools::DrawAboutPicture(title, version),
                                              out.filePath(QStringLiteral("about.jpg")))
               ? 0
               : 1;
}
