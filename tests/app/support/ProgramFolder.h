#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace apptest {

// A program folder of its own for a test: the generated data files of the built
// program folder (data/ and help/) copied into a temporary folder; with
// `withProgram` the program quztoolLite too (linked when the file system allows
// it, else copied).
//
// The user's folders are temporary as well: while the object lives,
// XDG_DATA_HOME and XDG_CONFIG_HOME point into a home folder of its own, so the
// program run in the test's process keeps the user's files there (a program
// started from the test is given HOME = home() instead). AppPath and
// UserDataPath are put back when the object goes.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withProgram = false);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    bool ok() const { return ok_; }
    QString path() const { return dir_.path(); }
    QString program() const { return dir_.filePath(QStringLiteral("quztoolLite")); }
    // A file under data/.
    QString dataFile(const QString& name) const { return dir_.filePath(QStringLiteral("data/") + name); }

    // The user's home folder: the data folder is home() + "/.local/share".
    QString home() const { return home_.path(); }
    // The user's folder of the program, ending in "/".
    QString userFolder() const;
    // A file under the user's folder ("config.ini", "data/print.ini").
    QString userFile(const QString& relative) const { return userFolder() + relative; }

    // Every file and folder under the program folder with its size and time of
    // change, one a line, sorted.
    QStringList listing() const;

    // Empties the program folder and fills it again from the build, as a new
    // build folder would be; the user's folders stay. False when that failed.
    bool rebuild();

private:
    bool fill();

    QTemporaryDir dir_;
    QTemporaryDir home_;
    bool withProgram_;
    bool ok_ = false;
    std::vector<std::pair<const char*, QByteArray>> savedEnvironment_;
    QString savedAppPath_;
    QString savedUserDataPath_;
};

} // namespace apptest
