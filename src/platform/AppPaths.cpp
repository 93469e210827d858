#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// The name of the entry of `dir` that matches `name`, or `name` when none does.
QString ExistingName(const QString& dir, const QString& name, bool& found) {
    if (QFileInfo::exists(dir + name)) {
        found = true;
        return name;
    }
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            found = true;
            return entry;
        }
    }
    found = false;
    return name;
}

} // namespace

QString ResolvePath(const QString& baseDir, QStringView relative) {
    QString path = baseDir;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    bool exists = true;
    const QString slashed = relative.toString().replace(u'\\', u'/');
    const QStringList parts = slashed.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts[i];
        if (exists && name != u"." && name != u"..")
            name = ExistingName(path, name, exists);
        path += name;
        if (i + 1 < parts.size())
            path += u'/';
    }
    return path;
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quztool/");
}

} // namespace platform
