/*
 * Builds paths from compile-time QUZ_ macros; only the app folder can change at run time, through
 * QUZ_APP_DIR, where an empty value also means the built-in default.
 */
#include "support/TestPaths.h"

#include <QByteArray>

namespace testsupport {

QString BuiltAppDir() {
    QString dir = QString::fromLocal8Bit(qgetenv("QUZ_APP_DIR"));
    if (dir.isEmpty())
        dir = QStringLiteral(QUZ_APP_DIR_DEFAULT);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString FixtureCodeLibraryDir() {
    return QStringLiteral(QUZ_FIXTURE_DIR "codes/");
}

std::string SourcePath(const std::string& relative) {
    return std::string(QUZ_SOURCE_DIR "/") + relative;
}

QString SourceQPath(const QString& relative) {
    return QStringLiteral(QUZ_SOURCE_DIR "/") + relative;
}

} // namespace testsupport
