/*
 * Sets up a temporary program folder holding the built data and help trees and, when asked, the
 * program itself, plus a temporary home that the XDG data and config variables point at. The
 * constructor saves those variables and the AppPath and UserDataPath globals, and the destructor
 * puts them back, so a test's changes to them are undone. listing() gives a sorted snapshot of the
 * folder for comparison, and rebuild() empties the folder and fills it again.
 */
#include "app/support/ProgramFolder.h"

#include "data/AppGlobals.h"
#include "support/TestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace apptest {
namespace {

// Where the user's folders point while a program folder lives, under its home.
const std::pair<const char*, const char*> kUserFolders[] = {
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CONFIG_HOME", ".config"},
};

// Copies the files of `from` and its sub folders into `to`.
bool CopyTree(const QString& from, const QString& to) {
    const QDir source(from);
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        // The target keeps the file's path relative to the source root, e.g. from/a/b.txt goes to
        // to/a/b.txt.
        const QString target = to + u'/' + source.relativeFilePath(file);
        // The first failed folder or copy ends the copy with false, leaving a partial tree.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

ProgramFolder::ProgramFolder(bool withProgram)
    : withProgram_(withProgram), savedAppPath_(AppPath), savedUserDataPath_(UserDataPath) {
    // Old values are saved before the home check, so the destructor restores them even when no
    // home was made.
    for (const auto& [variable, folder] : kUserFolders)
        savedEnvironment_.emplace_back(variable, qgetenv(variable));
    // Without a temporary home no variable is changed and fill() never runs.
    if (!home_.isValid())
        return;
    for (const auto& [variable, folder] : kUserFolders)
        qputenv(variable, QFile::encodeName(home_.filePath(QString::fromLatin1(folder))));
    ok_ = fill();
}

ProgramFolder::~ProgramFolder() {
    // Restores the environment and both globals as they were at construction.
    for (const auto& [variable, value] : savedEnvironment_)
        qputenv(variable, value);
    AppPath = savedAppPath_;
    UserDataPath = savedUserDataPath_;
}

bool ProgramFolder::fill() {
    const QDir built(testsupport::BuiltAppDir());
    // QDir::mkdir refuses a folder that already exists, so fill succeeds only on an emptied
    // folder, which is why rebuild clears it first.
    if (!dir_.isValid() || !QDir(dir_.path()).mkdir(QStringLiteral("data")))
        return false;
    for (const char* folder : {"data", "help"})
        if (!CopyTree(built.filePath(QString::fromLatin1(folder)),
                      dir_.filePath(QString::fromLatin1(folder))))
            return false;
    // A folder built without the program still holds data and help.
    if (!withProgram_)
        return true;
    const QString program = built.filePath(QStringLiteral("quztoolLite"));
    // A hard link is tried first (link returns 0 on success), with a copy as fallback when linking
    // fails, e.g. across file systems.
    return link(QFile::encodeName(program).constData(), QFile::encodeName(this->program()).constData()) ==
               0 ||
           QFile::copy(program, this->program());
}

QString ProgramFolder::userFolder() const {
    // Lies under the folder that XDG_DATA_HOME points at for the object's life.
    return home_.filePath(QStringLiteral(".local/share/quztool/"));
}

QStringList ProgramFolder::listing() const {
    QStringList lines;
    const QDir root(dir_.path());
    // Hidden entries and folders are listed too, each as relative path, size (-1 for a folder) and
    // modification time in milliseconds.
    for (QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(root.relativeFilePath(entry.filePath()))
                         .arg(entry.isDir() ? -1 : entry.size())
                         .arg(entry.lastModified().toMSecsSinceEpoch()));
    }
    // Sorting removes the iterator's order from the result, so two listings compare line by line.
    lines.sort();
    return lines;
}

bool ProgramFolder::rebuild() {
    QDir root(dir_.path());
    // Only top-level entries are walked, and folders are removed recursively. The first failure
    // returns false and leaves ok_ unchanged.
    for (const QString& entry : root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = root.filePath(entry);
        if (!(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path)))
            return false;
    }
    // ok_ follows the refill, so it reflects the latest fill.
    ok_ = fill();
    return ok_;
}

} // namespace apptest
