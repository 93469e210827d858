#pragma once

#include "platform/FileBytes.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// Saving a whole data file of the user's (the user database) without ever
// losing what was there before: the file is saved atomically
// (platform::WriteFileBytes), and a file that no longer reads as valid is kept
// under a name of its own before the first save replaces it.

// Whether the file at a path reads as a valid file of its kind.
using FileCheck = std::function<bool(const QString& path)>;

// The name a damaged file is kept under: "<path>.bad-<yyyyMMdd-HHmmss>", with
// "-2", "-3", ... added when that name is taken.
QString DamagedFileName(const QString& path, const QDateTime& when);

// Copies the file to its damaged-file name (a save of its own). Returns that
// name, or an empty text when the copy could not be made.
QString KeepDamagedFile(const QString& path);

// Replaces the file at `path` with `bytes`, all or nothing: a failed write
// (full disk, crash) leaves the previous file byte for byte as it was. When the
// file there now is not valid by `isValid` (or cannot be read), its bytes are
// first kept with KeepDamagedFile and the user is told once where; when they
// cannot be kept, nothing is written. A file there of more than `maxSize`
// bytes counts as damaged. The result says why nothing was written.
platform::FileWriteResult SaveKeepingDamagedFile(const QString& path, std::span<const std::uint8_t> bytes,
                                                 const FileCheck& isValid, std::uint64_t maxSize);

// The message for a file of the user's that could not be written, naming the
// file and why.
QString FileNotWrittenText(const QString& path, const QString& reason);
