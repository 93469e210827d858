// Start-up as a user sees it: the built program launched as a process, timed from
// the launch to its main window's first frame on the screen, side by side with a
// plain Qt Widgets program that shows one main window (plain_qt_window, built
// with the same flags). Each iteration launches the plain program, then the
// program, on the same display; after its first frame each is left until it is
// idle and its resident memory read. The counters give the plain program's
// figures and the ratios. The display is the one of the environment; without
// one, an Xvfb of the benchmark's own, free to run on every core when the run
// is pinned to one (the offscreen platform when Xvfb is not there). The program
// runs on its built program folder with a user folder and a runtime folder of
// the benchmark's own, made by an untimed first start.
//
// Apart from it, the loading of the default data alone: the protocol libraries,
// the code library with its search names, the user database index and the key
// names.
#include "LaunchedProgram.h"
#include "app/session/StartupData.h"
#include "app/session/WindowShownReport.h"
#include "app/shared/Settings.h"
#include "data/CodeLibrary.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kShownLimit{30000};
// Idle: no processor time used for this long.
constexpr milliseconds kIdleQuiet{300};
constexpr milliseconds kIdleLimit{5000};

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// While it lives, this process may run on every core, and what it starts
// inherits that: a display server of our own runs beside the programs, as a
// desktop's does, not on the one core a run is pinned to.
class OnEveryCore {
public:
    OnEveryCore() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t every;
        CPU_ZERO(&every);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &every);
        sched_setaffinity(0, sizeof every, &every); // the kernel keeps the cores there are
    }
    ~OnEveryCore() { sched_setaffinity(0, sizeof saved_, &saved_); }
    OnEveryCore(const OnEveryCore&) = delete;
    OnEveryCore& operator=(const OnEveryCore&) = delete;

private:
    cpu_set_t saved_;
};

// Where the windows go: the environment's display, else an Xvfb of our own,
// else the offscreen platform.
struct Display {
    std::unique_ptr<LaunchedProgram> server;
    std::vector<std::string> environment; // the entries the programs get
    std::string description;
};

Display ChooseDisplay() {
    Display display;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray existing = qgetenv("DISPLAY");
    if (!platform.isEmpty() && platform != "xcb") {
        display.description = platform.toStdString();
        return display;
    }
    if (!existing.isEmpty()) {
        display.description = "xcb on " + existing.toStdString();
        return display;
    }
    // -displayfd 2: the server writes the number of the display it took as a line on standard error.
    const OnEveryCore serverCores;
    display.server = std::make_unique<LaunchedProgram>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "2", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        ChangedEnvironment({}));
    if (const auto number = display.server->waitForLine(AllDigits, milliseconds(10000))) {
        display.environment = {"DISPLAY=:" + *number, "QT_QPA_PLATFORM=xcb"};
        display.description = "xcb on Xvfb :" + *number;
        return display;
    }
    display.server.reset();
    display.environment = {"QT_QPA_PLATFORM=offscreen"};
    display.description = "offscreen (no Xvfb)";
    return display;
}

// A program's launch: the time to its first frame and its idle memory.
struct Launch {
    double seconds = 0;
    double idleMegabytes = 0;
};

class Launcher {
public:
    explicit Launcher(const Display& display) {
        // A runtime folder of its own (made private, as the program asks), so that
        // no running instance of the user is reached.
        const std::string runtime = runtime_.path().toStdString();
        std::vector<std::string> changes = display.environment;
        changes.insert(changes.end(),
                       {"QUZ_REPORT_SHOWN=1", "XDG_RUNTIME_DIR=" + runtime,
                        "XDG_DATA_HOME=" + userData_.path().toStdString(), "QT_LOGGING_RULES"});
        environment_ = ChangedEnvironment(changes);
    }

    std::optional<Launch> launch(const std::string& program, std::string& errors) const {
        const auto start = Clock::now();
        LaunchedProgram running(program, {}, environment_);
        const auto shown = running.waitForLine(
            [](const std::string& line) { return line == app::kWindowShownLine; }, kShownLimit);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (!shown) {
            errors = program + " showed no window: " + running.errors();
            return std::nullopt;
        }
        running.waitUntilIdle(kIdleQuiet, kIdleLimit);
        return Launch{elapsed.count(), double(running.residentBytes()) / (1024.0 * 1024.0)};
    }

private:
    QTemporaryDir runtime_;
    QTemporaryDir userData_;
    std::vector<std::string> environment_;
};

std::string BuiltProgram(const char* name) {
    return (testsupport::BuiltAppDir() + QLatin1String(name)).toStdString();
}

void LaunchToMainWindowShown(benchmark::State& state) {
    const Display display = ChooseDisplay();
    const Launcher launcher(display);
    const std::string program = BuiltProgram("quztoolLite");
    const std::string plain = BuiltProgram("plain_qt_window");
    std::string errors;
    // The first starts make the user's folder and fill the system's caches.
    if (!launcher.launch(plain, errors) || !launcher.launch(program, errors)) {
        state.SkipWithError(errors.c_str());
        return;
    }
    Launch programTotal, plainTotal;
    for (auto _ : state) {
        const auto plainRun = launcher.launch(plain, errors);
        const auto programRun = plainRun ? launcher.launch(program, errors) : std::nullopt;
        if (!programRun) {
            state.SkipWithError(errors.c_str());
            return;
        }
        state.SetIterationTime(programRun->seconds);
        programTotal.seconds += programRun->seconds;
        programTotal.idleMegabytes += programRun->idleMegabytes;
        plainTotal.seconds += plainRun->seconds;
        plainTotal.idleMegabytes += plainRun->idleMegabytes;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["plain_qt_ms"] = plainTotal.seconds * 1000.0 / runs;
    state.counters["time_ratio"] = programTotal.seconds / plainTotal.seconds;
    state.counters["idle_MB"] = programTotal.idleMegabytes / runs;
    state.counters["plain_qt_idle_MB"] = plainTotal.idleMegabytes / runs;
    state.counters["memory_ratio"] = programTotal.idleMegabytes / plainTotal.idleMegabytes;
    state.SetLabel(display.description);
}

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
BENCHMARK(LaunchToMainWindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
