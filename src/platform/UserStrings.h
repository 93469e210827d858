#pragma once

#include <QString>
#include <QStringView>

// Named string values kept per user, for the few settings that belong to the
// user alone (the remembered service login). The store is one file, readable by
// the user only.
namespace platform {

// The value stored under `name` (letter case ignored); empty when the store or
// the value does not exist, or the store is larger than kMaxSettingsFileSize.
// Reading never creates the store.
QString ReadUserString(const QString& storePath, QStringView name);

// Stores `value` under `name`, creating the store and its folder when missing.
// False when the store cannot be read (or is too large) or cannot be written;
// it is then unchanged.
bool WriteUserString(const QString& storePath, QStringView name, const QString& value);

} // namespace platform
