#include "platform/UserStrings.h"

#include "platform/FileBytes.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace platform {
namespace {

// The stored values: none for a missing or damaged store; nothing at all for
// a store that cannot be read or is larger than any store of ours, which a
// write must not replace.
std::optional<QJsonObject> Load(const QString& storePath) {
    if (!QFileInfo::exists(storePath))
        return QJsonObject();
    const std::optional<Bytes> bytes = ReadFileBytes(storePath, kMaxSettingsFileSize);
    if (!bytes)
        return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                           static_cast<qsizetype>(bytes->size())))
        .object();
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
    const QJsonObject values = Load(storePath).value_or(QJsonObject());
    const QString stored = StoredName(values, name);
    return stored.isEmpty() ? QString() : values.value(stored).toString();
}

bool WriteUserString(const QString& storePath, QStringView name, const QString& value) {
    if (!QDir().mkpath(QFileInfo(storePath).absolutePath()))
        return false;
    std::optional<QJsonObject> loaded = Load(storePath);
    if (!loaded)
        return false;
    QJsonObject& values = *loaded;
    const QString stored = StoredName(values, name);
    values.insert(stored.isEmpty() ? name.toString() : stored, value);

    const QByteArray json = QJsonDocument(values).toJson();
    // The store may hold a login: only its owner may read it.
    return WriteFileBytes(storePath, ByteSpan(json), FileAccess::OwnerOnly).ok();
}

} // namespace platform
