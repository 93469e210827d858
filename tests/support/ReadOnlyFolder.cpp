/*
 * Clears every write bit on the folder, then drops root's override capabilities, then judges
 * success by trying to create and delete a probe file, so active_ reflects what the thread can
 * really do. The destructor undoes both in reverse order, giving the capabilities back before the
 * saved permissions are restored.
 */
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>

namespace testsupport {
namespace {

constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

bool CanMakeFileIn(const QString& folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

} // namespace

ScopedReadOnlyFolder::ScopedReadOnlyFolder(QString folder)
    : folder_(std::move(folder)), savedPermissions_(QFile::permissions(folder_)) {
    QFile::setPermissions(folder_, savedPermissions_ & ~kWriteBits);
    withoutOverrides_.emplace();
    active_ = !CanMakeFileIn(folder_);
}

ScopedReadOnlyFolder::~ScopedReadOnlyFolder() {
    withoutOverrides_.reset();
    QFile::setPermissions(folder_, savedPermissions_);
}

} // namespace testsupport
