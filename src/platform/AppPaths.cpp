/*
 * Resolves the program's backslash-style relative paths against real folders without regard to
 * letter case, and finds the user's folders from the XDG variables. ResolvePath walks the
 * components and asks ExistingName for each until one is missing, after which the rest keep their
 * given case. The XDG helpers accept only values starting with '/'. DropUnusableXdgPaths edits the
 * environment so that later readers see only such values. RuntimeFolder falls back on a folder in
 * the temporary folder, and PrivateRuntimeFolder adds an ownership and permission check on top of
 * it.
 */
#include "platform/AppPaths.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

// The name of the entry of `dir` that matches `name`, or `name` when none does.
QString ExistingName(const QString& dir, const QString& name, bool& found) {
    // The exact name is tried first, so a folder holding both "Data" and "data" resolves to the
    // one given. Otherwise the entries are scanned sorted by name, and the first case-insensitive
    // match wins. `dir` is concatenated directly with the name, so it must end in '/', as
    // ResolvePath ensures.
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

bool IsUsableXdgPath(QByteArrayView path) {
    // An empty value fails this test too, so unset, empty and relative values are treated alike.
    return path.startsWith('/');
}

// The folder an XDG base directory variable names, or empty when it names none
// to use: unset, empty or relative.
QString XdgBaseFolder(const char* variable) {
    const QByteArray value = qgetenv(variable);
    return IsUsableXdgPath(value) ? QFile::decodeName(value) : QString();
}

} // namespace

// Example: base ".../quztool" and "Data\Language.sil" where "data" exists give
// ".../quztool/data/Language.sil", matched inside "data". SkipEmptyParts drops doubled and leading
// separators, so a leading "\" never makes the path absolute.
QString ResolvePath(const QString& baseDir, QStringView relative) {
    QString path = baseDir;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    bool exists = true;
    const QString slashed = relative.toString().replace(u'\\', u'/');
    const QStringList parts = slashed.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts[i];
        // Once a component is not found, later ones are not looked up, since their folder cannot
        // exist. "." and ".." are kept as given.
        if (exists && name != u"." && name != u"..")
            name = ExistingName(path, name, exists);
        path += name;
        if (i + 1 < parts.size())
            path += u'/';
    }
    return path;
}

void DropUnusableXdgPaths() {
    for (const char* folder :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        if (qEnvironmentVariableIsSet(folder) && XdgBaseFolder(folder).isEmpty())
            qunsetenv(folder);
    }
    for (const char* list : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        if (!qEnvironmentVariableIsSet(list))
            continue;
        const QByteArray value = qgetenv(list);
        // Example: "/usr/share:rel::/opt" becomes "/usr/share:/opt". A list with no usable entry
        // is unset, and an unchanged list is not rewritten.
        QByteArrayList entries = value.split(':');
        entries.removeIf([](const QByteArray& entry) { return !IsUsableXdgPath(entry); });
        const QByteArray usable = entries.join(':');
        if (usable.isEmpty())
            qunsetenv(list);
        else if (usable != value)
            qputenv(list, usable);
    }
}

QString UserName() {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> strings{};
    // If the lookup fails or finds no entry (found stays null), the numeric effective user id is
    // used instead.
    if (getpwuid_r(geteuid(), &entry, strings.data(), strings.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_name);
    return QString::number(geteuid());
}

QString UserDataFolder() {
    QString data = XdgBaseFolder("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/quztool/");
}

QString RuntimeFolder() {
    // Qt takes a relative XDG_RUNTIME_DIR as it stands, so it is asked only for a
    // usable one; without one the folder is the one Qt falls back on.
    if (!XdgBaseFolder("XDG_RUNTIME_DIR").isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + UserName();
    // A newly made folder is created owner-only (0700). An existing one (EEXIST) is accepted as it
    // is, and its owner and mode are checked only by PrivateRuntimeFolder.
    if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

QString PrivateRuntimeFolder() {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    struct stat info {};
    // lstat does not follow a symlink, so a link in place of the folder fails S_ISDIR and yields
    // empty.
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}

} // namespace platform
