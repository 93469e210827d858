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

} // namespace testsupport
