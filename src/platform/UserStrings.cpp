#include "platform/UserStrings.h"

#include "platform/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {
namespace {

// The stored values; an unreadable or damaged store reads as empty.
QJsonObject Load(const QString& storePath) {
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The stored name that matches `name` without regard to letter case.
QString StoredName(const QJsonObject& values, QStringView name) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

} // namespace

QString ReadUserString(const QString& storePath, QStringView name) {
    const QJsonObject values = Load(storePath);
    const QString stored = StoredName(values, name);
    return stored.isEmpty() ? QString() : values.value(stored).toString();
}

bool WriteUserString(const QString& storePath, QStringView name, const QString& value) {
    if (!QDir().mkpath(QFileInfo(storePath).absolutePath()))
        return false;
    QJsonObject values = Load(storePath);
    const QString stored = StoredName(values, name);
    values.insert(stored.isEmpty() ? name.toString() : stored, value);

    const QByteArray json = QJsonDocument(values).toJson();
    // The store may hold a login: only its owner may read it.
    return WriteFileBytes(storePath, ByteSpan(json), FileAccess::OwnerOnly).ok();
}

} // namespace platform
