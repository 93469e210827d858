// Linked into every test program: before main runs, the user's data and
// configuration folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) point at a temporary
// folder of the test program, removed when it ends. So no test reads a file the
// developer keeps in the real folders, and none writes there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

class TemporaryHome {
public:
    TemporaryHome() {
        if (!dir_.isValid()) {
            std::fprintf(stderr, "no temporary folder for the user's files\n");
            std::abort();
        }
        point("XDG_DATA_HOME", QStringLiteral("share"));
        point("XDG_CONFIG_HOME", QStringLiteral("config"));
    }

private:
    void point(const char* variable, const QString& name) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }

    QTemporaryDir dir_;
};

const TemporaryHome home;

} // namespace
