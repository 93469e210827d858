// Typing into the code database browser's model filter with automatic search,
// key by key, in the real window (offscreen) on the large generated library
// (100,000 models, 10,000 brands, a user database of 2,000 entries). A key is
// timed from the key event to the end of the repaint it caused: the Search of
// the page (brand filter, first brand, grid) with the item models reset, the
// selections set and the window painted. A frame is 16.7 ms.
//  - TypeFactoryModel: the first characters of a model name typed one by one
//    on the factory page, then the filter emptied (untimed) and typed again;
//  - DeleteFactoryModel: the same name taken away again one character a key;
//  - TypeMyDatabaseModel: typing on the My Database page.
// The counter worst_ms is the slowest single key of the run.
#include "LoadedLargeLibrary.h"
#include "app/browser/CodeBrowserWindow.h"
#include "app/support/FakePorts.h"
#include "app/support/OfflineShare.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace {

const std::string kIgnored = " -.";
constexpr std::size_t kTypedLength = 6;

struct LoadedLibrary : LoadedLargeLibrary {
    std::string ignoreChars = kIgnored;
};

LoadedLibrary& Library() {
    static LoadedLibrary library{LoadLargeLibrary(kIgnored)};
    return library;
}

// The browser over the large library, shown, with automatic search on. Each
// benchmark makes its own, so that no window outlives the application.
struct Browser {
    Browser() : app(folder.path()) {
        LoadedLibrary& library = Library();
        context.remoteDb = &library.factory;
        context.myDatabaseIndex = &library.myDatabase;
        context.ignoreChars = &library.ignoreChars;
        context.codeSet = &codes;
        window = std::make_unique<app::CodeBrowserWindow>(
            context, app::CodeBrowserLogic::Ports{texts, prompts, dialogs, waitBox},
            app::CodeBrowserWindow::ShareParts{offline.share, offline.login});
        window->logic().setAutoSearch(true);
        window->resize(660, 520);
        window->show();
        QApplication::processEvents();
    }
    QLineEdit* modelFilter(app::BrowserPage page) {
        return window->findChild<QLineEdit*>(page == app::BrowserPage::Factory ? QStringLiteral("Edit2")
                                                                               : QStringLiteral("Edit4"));
    }

    // A program folder of its own, for the config.ini the browser reads.
    QTemporaryDir folder;
    testsupport::ScopedAppPath app;
    CodeSet codes;
    app::AppContext context;
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    apptest::FakeWaitBox waitBox;
    apptest::OfflineShare offline;
    std::unique_ptr<app::CodeBrowserWindow> window;
};

// One key into the edit and the repaint it caused; its wall time in seconds.
template <typename Key> double Press(QLineEdit* edit, Key key) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(edit, key);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

void Empty(QLineEdit* edit) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QApplication::processEvents();
}

void TypeChars(QLineEdit* edit, const std::string& chars) {
    QTest::keyClicks(edit, QString::fromLatin1(chars));
    QApplication::processEvents();
}

void Report(benchmark::State& state, Browser& browser, double worst, const std::string& typed,
            app::BrowserPage page) {
    state.counters["worst_ms"] = worst * 1000.0;
    state.SetLabel("M=" + typed + ", " + std::to_string(browser.window->logic().brands(page).rowCount()) +
                   " brands at the end");
}

// Types the first letters and digits of `name` key by key, starting again from
// an empty filter each time the text is complete.
void TypeModel(benchmark::State& state, app::BrowserPage page, const std::string& name) {
    Browser browser;
    browser.window->logic().PageControl1Change(int(page));
    QLineEdit* edit = browser.modelFilter(page);
    std::string typed;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && typed.size() < kTypedLength)
            typed.push_back(c);
    Empty(edit);
    std::size_t next = 0;
    double worst = 0;
    for (auto _ : state) {
        if (next == typed.size()) {
            Empty(edit);
            next = 0;
        }
        const double seconds = Press(edit, typed[next++]);
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    Report(state, browser, worst, typed, page);
}

void TypeFactoryModel(benchmark::State& state) {
    TypeModel(state, app::BrowserPage::Factory, Library().factory.SearchNames[54321]);
}

void TypeMyDatabaseModel(benchmark::State& state) {
    TypeModel(state, app::BrowserPage::MyDatabase, Library().myDatabase.Models[1234].Name);
}

void DeleteFactoryModel(benchmark::State& state) {
    Browser browser;
    browser.window->logic().PageControl1Change(int(app::BrowserPage::Factory));
    QLineEdit* edit = browser.modelFilter(app::BrowserPage::Factory);
    const std::string typed = Library().factory.SearchNames[54321].substr(0, kTypedLength);
    Empty(edit);
    TypeChars(edit, typed);
    double worst = 0;
    for (auto _ : state) {
        if (edit->text().isEmpty())
            TypeChars(edit, typed);
        const double seconds = Press(edit, Qt::Key_Backspace);
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    Report(state, browser, worst, typed, app::BrowserPage::Factory);
}

} // namespace

BENCHMARK(TypeFactoryModel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);
BENCHMARK(DeleteFactoryModel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);
BENCHMARK(TypeMyDatabaseModel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);
