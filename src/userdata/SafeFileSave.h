#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// Saving a whole data file of the user's (the user database, the download
// history) without ever losing what was there before: the new content goes to
// a temporary file that replaces the old one only once it is complete, and a
// file that no longer reads as valid is kept under a name of its own before the
// first save replaces it.

// Whether the bytes of a file read as a valid file of its kind.
using FileCheck = std::function<bool(std::span<const std::uint8_t>)>;

// The name a damaged file is kept under: "<path>.bad-<yyyyMMdd-HHmmss>", with
// "-2", "-3", ... added when that name is taken.
QString DamagedFileName(const QString& path, const QDateTime& when);

// Copies the file to its damaged-file name. Returns that name, or an empty
// text when the copy could not be made.
QString KeepDamagedFile(const QString& path);

// Replaces the file at `path` with `bytes`, all or nothing: a failed write
// (full disk, crash) leaves the previous file byte for byte as it was. When the
// file there now is not valid by `isValid` (or cannot be read), its bytes are
// first kept with KeepDamagedFile and the user is told once where; when they
// cannot be kept, nothing is written. A file there of more than `maxSize`
// bytes counts as damaged. False when nothing was written.
bool SaveKeepingDamagedFile(const QString& path, std::span<const std::uint8_t> bytes,
                            const FileCheck& isValid, std::uint64_t maxSize);
