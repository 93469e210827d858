#pragma once

#include <QString>
#include <QStringView>

// Data paths are written the way the program has always named them: with
// backslashes and in whatever letter case ("data\sys02.lib", "Data\Language.sil").
// On a file system that tells letter cases apart they are resolved here. The
// user's own folders are found here too, from the environment.
namespace platform {

// The real path of `relative` under the folder `baseDir`: "\" and "/" both
// separate components; each component names the existing entry that matches it
// without regard to letter case (an exact match first); components that do not
// exist keep the given case, so a new file is created as named.
QString ResolvePath(const QString& baseDir, QStringView relative);

// The paths of the XDG base directory variables (XDG_DATA_HOME, XDG_RUNTIME_DIR,
// ... and the entries of XDG_DATA_DIRS and XDG_CONFIG_DIRS) are used only when
// absolute; the XDG rules have any other ignored, as if unset, since a relative
// path would name another folder in every working folder.

// Takes the paths not to be used out of the process's environment, so that Qt,
// the libraries and the programs started from here fall back as if they were
// unset (Qt 6.4 takes a relative path as it stands). For the start of main,
// before any thread runs.
void DropUnusableXdgPaths();

// The user's login name, or the user id when the user has none.
QString UserName();

// The user's own folder of the program, ending in "/": "quztool" in the user's
// data folder ($XDG_DATA_HOME when absolute, else ~/.local/share). Not created here.
QString UserDataFolder();

// The user's runtime folder, for sockets and locks: $XDG_RUNTIME_DIR when absolute,
// else "runtime-<user>" in the temporary folder, made for the user alone when missing.
// Empty when none can be had; nothing is said about who may enter it.
QString RuntimeFolder();

// The user's runtime folder when it belongs to the user alone (owner the user,
// no access for group or others), else empty.
QString PrivateRuntimeFolder();

} // namespace platform
