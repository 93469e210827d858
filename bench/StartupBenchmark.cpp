// Start-up of the program to its first window on the default data set: the
// settings and data files loaded, the windows made and the main window shown
// with the default model (offscreen, on an emulated bus without devices). Each
// run starts from a fresh copy of the program folder's data files.
#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "platform/EmulatedHidBus.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

bool CopyDataFiles(const QString& to) {
    if (!QDir(to).mkdir(QStringLiteral("data")))
        return false;
    for (QDirIterator it(testsupport::BuiltAppDir() + QStringLiteral("data"), QDir::Files); it.hasNext();) {
        it.next();
        if (!QFile::copy(it.filePath(), to + QStringLiteral("/data/") + it.fileName()))
            return false;
    }
    return true;
}

void StartToFirstWindow(benchmark::State& state) {
    platform::ScopedHidBus bus;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        if (!CopyDataFiles(folder.path())) {
            state.SkipWithError("the data files could not be copied");
            break;
        }
        state.ResumeTiming();
        auto session = app::ProgramSession::Start(folder.path(), {});
        if (!session) {
            state.SkipWithError("the program did not start");
            break;
        }
        session->ShowFirst();
        QApplication::processEvents(); // the first paint
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
