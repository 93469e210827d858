#pragma once

#include <QString>
#include <QTemporaryDir>

namespace apptest {

// A program folder of its own for a test: the generated data files of the built
// program folder copied into a temporary folder, where the program may write
// its settings and user files; with `withProgram` the program quztoolLite too
// (linked when the file system allows it, else copied).
class ProgramFolder {
public:
    explicit ProgramFolder(bool withProgram = false);

    bool ok() const { return ok_; }
    QString path() const { return dir_.path(); }
    QString program() const { return dir_.filePath(QStringLiteral("quztoolLite")); }
    // A file under data/.
    QString dataFile(const QString& name) const { return dir_.filePath(QStringLiteral("data/") + name); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

} // namespace apptest
