#include "app/support/ProgramFolder.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

namespace apptest {

ProgramFolder::ProgramFolder(bool withProgram) {
    const QDir built(testsupport::BuiltAppDir());
    const QString data = built.filePath(QStringLiteral("data"));
    ok_ = dir_.isValid() && QDir(dir_.path()).mkdir(QStringLiteral("data"));
    for (QDirIterator it(data, QDir::Files); ok_ && it.hasNext();) {
        it.next();
        ok_ = QFile::copy(it.filePath(), dataFile(it.fileName()));
    }
    if (ok_ && withProgram) {
        const QString program = built.filePath(QStringLiteral("quztoolLite"));
        ok_ = link(QFile::encodeName(program).constData(), QFile::encodeName(this->program()).constData()) ==
                  0 ||
              QFile::copy(program, this->program());
    }
}

} // namespace apptest
