#pragma once

#include <QString>
#include <QStringView>

// Data paths are written the way the program has always named them: with
// backslashes and in whatever letter case ("data\sys02.lib", "Data\Language.sil").
// On a file system that tells letter cases apart they are resolved here.
namespace platform {

// The real path of `relative` under the folder `baseDir`: "\" and "/" both
// separate components; each component names the existing entry that matches it
// without regard to letter case (an exact match first); components that do not
// exist keep the given case, so a new file is created as named.
QString ResolvePath(const QString& baseDir, QStringView relative);

// The user's own folder of the program, ending in "/": "quztool" in the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share). Not created here.
QString UserDataFolder();

} // namespace platform
