// Start-up of the program to its first window on the default data set: the
// settings and data files loaded, the windows made and the main window shown
// with the default model (offscreen, on an emulated bus without devices). Each
// run starts from a fresh copy of the program folder's data files. Apart from
// it, the loading of the default data alone: the protocol libraries, the code
// library with its search names, the user database index and the key names.
#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "app/session/StartupData.h"
#include "app/shared/Settings.h"
#include "data/CodeLibrary.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "platform/EmulatedHidBus.h"
#include "support/ScopedAppPath.h"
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

void LoadDefaultData(benchmark::State& state) {
    QTemporaryDir folder;
    if (!CopyDataFiles(folder.path())) {
        state.SkipWithError("the data files could not be copied");
        return;
    }
    const testsupport::ScopedAppPath appPath(folder.path());
    const std::string ignored = app::ConfigSettings().ignoreChars();
    for (auto _ : state) {
        if (!app::LoadStartupData().isEmpty()) {
            state.SkipWithError("the default data did not load");
            break;
        }
        BuildSearchNames(ignored, RemoteDb);
    }
    state.counters["models"] = static_cast<double>(RemoteDb.Models.size());
    state.counters["codes"] = static_cast<double>(CodeNumberList.size());
}

} // namespace

BENCHMARK(LoadDefaultData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
