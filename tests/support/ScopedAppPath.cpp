/*
 * Saves the global AppPath and UserDataPath in the initializer, overwrites them with slash-ended
 * folders, and restores both in the destructor; "tmp/t" becomes "tmp/t/", while "tmp/t/" is kept.
 */
#include "support/ScopedAppPath.h"

#include "data/AppGlobals.h"

namespace testsupport {
namespace {

QString WithSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

ScopedAppPath::ScopedAppPath(const QString& folder, const QString& userFolder)
    : savedApp_(AppPath), savedUser_(UserDataPath) {
    AppPath = WithSeparator(folder);
    UserDataPath = WithSeparator(userFolder.isEmpty() ? folder : userFolder);
}

ScopedAppPath::~ScopedAppPath() {
    AppPath = savedApp_;
    UserDataPath = savedUser_;
}

} // namespace testsupport
