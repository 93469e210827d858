// The user's own files as they grow, on files generated through their writers
// in a temporary program folder:
// - the user database: opening one of 10,000 entries (its index built, as at
//   start-up) and loading it whole, adding and deleting one entry of a
//   1,000-entry one;
// - the programming history of 3,000 entries (about 50 MB): listing, searching,
//   recording one more code set;
// - exporting an entry of ten pages of 255 keys as an exchange file.
// Entries of the user database hold 40 keys (a page of a typical model); a
// history entry holds four pages of 35 coded keys. The codes are those of the
// default protocol library, every format in turn, as the program loads it.
#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "userdata/ExchangeFile.h"
#include "userdata/History.h"
#include "userdata/HistoryFile.h"
#include "userdata/UserDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kDatabaseKeys = 40;
constexpr int kHistoryEntries = 3000;
constexpr int kHistoryPages = 4;
constexpr int kHistoryKeys = 35;

// "<prefix><n>", built by appending (GCC 12 warns, wrongly, of an overlapping
// copy in "literal" + std::string).
std::string Numbered(std::string_view prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// A code of the protocol table: format `n` (modulo the table's size) with
// values made of `a` and `b` for each of its parameters.
struct TableCode {
    std::int32_t FormatIndex = -1;
    std::string Pid;
    std::string Name;
    std::array<std::int64_t, 8> Params{};
};

TableCode CodeOfFormat(std::size_t n, int a, int b) {
    TableCode code;
    code.FormatIndex = static_cast<std::int32_t>(n % ProtocolTable.size());
    const FormatTree& format = *ProtocolTable[static_cast<std::size_t>(code.FormatIndex)].Tree;
    code.Pid = format.RootRecord()->ProtocolId();
    code.Name = format.RootRecord()->Name();
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(format.ParamCount()), 8);
    for (std::size_t i = 0; i < count; ++i)
        code.Params[i] = (a + static_cast<int>(i) * b) & 0xFF;
    return code;
}

// A program folder of its own with a "data" folder and the default protocol
// library of the build.
class UserFolder {
public:
    UserFolder() : protocols_(testsupport::BuiltAppDir() + QStringLiteral("data/sys02.lib")) {
        QDir(dir_.path()).mkdir(QStringLiteral("data"));
        appPath_.emplace(dir_.path());
    }
    QString path(const QString& name) const { return dir_.path() + QStringLiteral("/data/") + name; }
    // False when the protocol library did not load; the benchmark is then skipped.
    bool ready(benchmark::State& state) const {
        const bool loaded = protocols_.Loaded() && !ProtocolTable.empty();
        if (!loaded)
            state.SkipWithError("the default protocol library did not load");
        return loaded;
    }

private:
    QTemporaryDir dir_;
    std::optional<testsupport::ScopedAppPath> appPath_;
    testsupport::ScopedProtocolTable protocols_;
};

MyDatabaseEntry DatabaseEntry(int n) {
    MyDatabaseEntry entry;
    entry.Id = std::to_string(n + 1);
    entry.Device = "TV";
    entry.Brand = Numbered("Brand", n % 700);
    entry.Model = Numbered("Model-", n);
    entry.StoredAt = 45000;
    for (int k = 0; k < kDatabaseKeys; ++k) {
        MyDatabaseKey key;
        key.KeyNumber = k + 1;
        key.KeyCode = static_cast<std::uint8_t>(k + 10);
        key.Name = Numbered("K", k);
        if (k % 2 == 0) {
            TableCode code = CodeOfFormat(static_cast<std::size_t>(n), k, n);
            key.FormatIndex = code.FormatIndex;
            key.Pid = std::move(code.Pid);
            key.ProtocolName = std::move(code.Name);
            key.Params = code.Params;
        }
        entry.Keys.push_back(std::move(key));
    }
    return entry;
}

MyDatabaseItems Database(int entries) {
    MyDatabaseItems items;
    for (int n = 0; n < entries; ++n)
        items.push_back(DatabaseEntry(n));
    return items;
}

HistoryEntry HistoryOf(int n, int pages, int keys) {
    HistoryEntry entry;
    entry.RecordedAt = 45000 + n / 10.0;
    for (int p = 0; p < pages; ++p) {
        HistoryPage page;
        page.Model = Numbered("Model", n % 50);
        page.CodeName = Numbered("C", p);
        for (int k = 0; k < keys; ++k) {
            TableCode code = CodeOfFormat(static_cast<std::size_t>(n + p), k, n);
            page.Keys.push_back({k + 1, Numbered("Key", k), std::move(code.Pid), code.Params, 0});
        }
        entry.Pages.push_back(std::move(page));
    }
    entry.Description = BuildHistoryDescription(entry);
    return entry;
}

void WriteHistory(int entries) {
    platform::Bytes file = NewHistoryFile();
    for (int n = 0; n < entries; ++n)
        AppendHistoryBytes(file, HistoryOf(n, kHistoryPages, kHistoryKeys));
    platform::WriteFileBytes(HistoryFileName(false), file);
}

CodeSet PagesToRecord() {
    CodeSet info = testsupport::CodeSetWithKeys(kHistoryKeys, false);
    info.PageCount = kHistoryPages;
    for (int p = 0; p < kHistoryPages; ++p) {
        ClearPage(info, p, true);
        info.PageModel[static_cast<std::size_t>(p)] = "Recorded";
        int k = 0;
        for (ColumnCode& key : info.Keys[static_cast<std::size_t>(p)]) {
            TableCode code = CodeOfFormat(static_cast<std::size_t>(p), k++, p);
            key.FormatIndex = code.FormatIndex;
            key.Pid = std::move(code.Pid);
            key.ProtocolName = std::move(code.Name);
            key.Params = code.Params;
        }
    }
    return info;
}

// What the program does at start and the browser after a change: the index.
void OpenDatabase(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    platform::WriteFileBytes(MyDatabasePath(), BuildMyDatabaseImage(Database(10000), 45000));
    for (auto _ : state) {
        MyDatabaseCatalogue index;
        LoadMyDatabaseIndex(index);
        benchmark::DoNotOptimize(index.Models.data());
    }
}

// The whole list with every key, as an operation on the entries loads it.
void LoadWholeDatabase(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    platform::WriteFileBytes(MyDatabasePath(), BuildMyDatabaseImage(Database(10000), 45000));
    for (auto _ : state) {
        MyDatabaseItems items;
        LoadMyDatabase(MyDatabasePath(), items);
        benchmark::DoNotOptimize(items.data());
    }
}

void AddToDatabase(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    MyDatabaseItems items = Database(1000);
    SaveMyDatabase(items);
    const MyDatabaseEntry added = DatabaseEntry(5000);
    for (auto _ : state) {
        PutEntryToMyDatabase(-1, added, items);
        state.PauseTiming();
        items.pop_back();
        state.ResumeTiming();
    }
}

void DeleteFromDatabase(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    MyDatabaseItems items = Database(1000);
    SaveMyDatabase(items);
    for (auto _ : state) {
        DeleteMyDatabaseEntry(0, items);
        state.PauseTiming();
        items.insert(items.begin(), DatabaseEntry(0));
        state.ResumeTiming();
    }
}

void ListHistory(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    WriteHistory(kHistoryEntries);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadHistoryList({}, false).size());
}

void SearchHistory(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    WriteHistory(kHistoryEntries);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadHistoryList(QStringLiteral("model7|"), false).size());
}

void RecordInHistory(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    WriteHistory(kHistoryEntries);
    const CodeSet info = PagesToRecord();
    for (auto _ : state)
        AppendHistoryEntry(info, true);
}

void ExportTenFullPages(benchmark::State& state) {
    UserFolder folder;
    if (!folder.ready(state))
        return;
    platform::Bytes file = NewHistoryFile();
    AppendHistoryBytes(file, HistoryOf(0, 10, 255));
    platform::WriteFileBytes(HistoryFileName(false), file);
    const QString quz = folder.path(QStringLiteral("full.QUZ"));
    for (auto _ : state)
        ExportHistoryEntry(quz, 0, false);
}

} // namespace

BENCHMARK(OpenDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadWholeDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AddToDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteFromDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordInHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportTenFullPages)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
