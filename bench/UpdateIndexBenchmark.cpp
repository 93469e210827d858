// The update service's index "up.txt" at the largest size the program reads
// (1 MiB), as the background check at start and the update dialog take it on
// the window's thread: read, then the check's and the dialog's decisions over
// the dates config.ini records. Three indexes:
// - DataFiles: an index of 1 MiB naming as many model pictures as fit, half of
//   them with the recorded date;
// - JunkLines: entries of names the program refuses, between lines of other
//   names, with a file count as large as the lines;
// - FarFileCount: the same lines under a file count far beyond them.
// DecodeOnly turns the bytes into text, the least any reader of the index does.
#include "online/UpdateIndex.h"
#include "platform/TextCodec.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

using online::kMaxUpdateIndexBytes;

struct Index {
    QByteArray bytes;
    QHash<QString, QString> recorded;
};

Index DataFiles() {
    Index index;
    QByteArray entries;
    int files = 0;
    for (;; ++files) {
        const QByteArray name = "Model" + QByteArray::number(10000 + files) + ".hmt";
        const QByteArray entry = "filename" + QByteArray::number(files) + "=" + name + "\r\nfiledate" +
                                 QByteArray::number(files) + "=2026-11-" +
                                 QByteArray::number(files % 28 + 1) + "\r\n";
        if (entries.size() + entry.size() + 64 > kMaxUpdateIndexBytes)
            break;
        entries += entry;
        if (files % 2 == 0)
            index.recorded.insert(QString::fromLatin1(name),
                                  QStringLiteral("2026-11-%1").arg(files % 28 + 1));
    }
    index.bytes =
        "remoteCount=1234\r\nsoftid=26\r\nfilecount=" + QByteArray::number(files) + "\r\n" + entries;
    return index;
}

// Entries whose names the program refuses, between lines of other names.
QByteArray JunkLines() {
    QByteArray lines;
    for (int i = 0; lines.size() < kMaxUpdateIndexBytes - 64; ++i)
        lines += (i % 2 == 0 ? "filename" + QByteArray::number(i / 2) : "x" + QByteArray::number(i * 7919)) +
                 "=<a href=x>" + QByteArray::number(i) + "</a>\n";
    return lines;
}

// The junk lines under a file count; "all" counts every line of the index.
Index Junk(const QByteArray& fileCount) {
    const QByteArray lines = JunkLines();
    const QByteArray count = fileCount == "all" ? QByteArray::number(lines.count('\n') + 3) : fileCount;
    return {"remoteCount=1\nsoftid=26\nfilecount=" + count + "\n" + lines, {}};
}

const Index& DataFilesIndex() {
    static const Index index = DataFiles();
    return index;
}

const Index& JunkLinesIndex() {
    static const Index index = Junk("all");
    return index;
}

const Index& FarFileCountIndex() {
    static const Index index = Junk("2000000000");
    return index;
}

// What is decided after the index was read: whether to offer an update (the
// check at start) or which files to fetch (the update dialog).
enum class Decision { Offer, Fetch };

void ReadIndex(benchmark::State& state, const Index& (*made)(), Decision decision) {
    const Index& index = made();
    const online::RecordedUpdateDate recorded = [&index](const QString& name) {
        return index.recorded.value(name);
    };
    for (auto _ : state) {
        const online::UpdateIndex read = online::UpdateIndex::Read(index.bytes);
        if (decision == Decision::Offer)
            benchmark::DoNotOptimize(online::CheckNeedUpdate(read, recorded));
        else
            benchmark::DoNotOptimize(online::PlanUpdate(read, recorded));
    }
    state.SetBytesProcessed(state.iterations() * index.bytes.size());
}

void DecodeOnly(benchmark::State& state) {
    const Index& index = DataFilesIndex();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::FromCp936(
            std::string_view(index.bytes.constData(), static_cast<std::size_t>(index.bytes.size()))));
    state.SetBytesProcessed(state.iterations() * index.bytes.size());
}

} // namespace

BENCHMARK_CAPTURE(ReadIndex, DataFilesAtStart, &DataFilesIndex, Decision::Offer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadIndex, DataFilesInTheDialog, &DataFilesIndex, Decision::Fetch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadIndex, JunkLinesAtStart, &JunkLinesIndex, Decision::Offer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadIndex, JunkLinesInTheDialog, &JunkLinesIndex, Decision::Fetch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadIndex, FarFileCountAtStart, &FarFileCountIndex, Decision::Offer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
