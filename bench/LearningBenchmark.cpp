// A learned frame in the code editor, from the frame to the filled row: the
// decoding tries over the default protocol library, the choice among the
// results and the row's cells, in frames per second.
#include "app/codes/CodeEditorLogic.h"
#include "app/support/FakePorts.h"
#include "support/DecodingFixtures.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct LearnedFrame {
    DurationList durations;
    int carrierHz = 0;
};

// Counts the status lines: one a learned frame, identified or not.
class CountingView : public app::CodeEditorView {
public:
    void showHeader(const QString&, const QString&, const QString&) override {}
    void setCaption(const QString&) override {}
    void showAdvancedButton(bool) override {}
    void showParamColumns(const std::vector<int>&) override {}
    void setCurrentRow(int) override {}
    void closeWindow() override {}
    void showLearning(bool) override {}
    void showStatus(const QString& text) override { filled += text == QStringLiteral("text 1090") ? 1 : 0; }

    std::int64_t filled = 0;
};

// The first worked example of each format of the default library as a learner
// records it: the frames before the repeat group, else the frame sent once.
// `pids` picks formats; empty for all.
std::vector<LearnedFrame> ExampleFrames(const std::vector<std::string>& pids) {
    std::vector<LearnedFrame> frames;
    const protocolsource::SourceLibrary& library = decodingtest::DefaultLibrarySource();
    for (std::size_t f = 0; f < library.Formats.size(); ++f) {
        FormatTree view = library.Formats[f].Tree;
        const std::string pid = view.RootRecord()->ProtocolId();
        if (library.Examples[f].empty() || (!pids.empty() && std::ranges::find(pids, pid) == pids.end()))
            continue;
        const std::vector<std::int64_t>& values = library.Examples[f].front().Values;
        DurationList durations = decodingtest::EncodeFirstFramesLearned(view, values);
        if (durations.empty())
            durations = decodingtest::EncodeLearned(view, values, 1);
        frames.push_back({durations, int(view.RootRecord()->CarrierHz())});
    }
    return frames;
}

// The editor, advanced, on one key row; each learned frame is decoded and put
// on that row. "filled": the share of frames that filled the row.
void LearnFrames(benchmark::State& state, const std::vector<std::string>& pids) {
    QTemporaryDir dir;
    testsupport::ScopedAppPath appPath(dir.path());
    testsupport::ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    if (!table.Loaded()) {
        state.SkipWithError("data/sys02.lib does not load");
        return;
    }
    const std::vector<LearnedFrame> frames = ExampleFrames(pids);
    if (frames.empty()) {
        state.SkipWithError("no worked example of the formats");
        return;
    }
    testsupport::FakeMessageService prompts;
    apptest::FakeTexts texts;
    apptest::FakeDialogs dialogs;
    apptest::FakeDevice device;
    app::ProgramLearnedDecoder decoder;
    CountingView view;
    app::CodeEditRequest request;
    ColumnCode slot;
    slot.KeyNumber = 1;
    slot.Caption = "POWER";
    request.keySlots = {slot};
    app::CodeEditorLogic editor(app::AppContext{}, {prompts, texts, dialogs, device, decoder}, view, request,
                                true);
    editor.FormCreate();
    editor.FormShow();
    editor.AdvancedClick(true);
    editor.RowChanged(0);

    std::size_t next = 0;
    for (auto _ : state) {
        const LearnedFrame& frame = frames[next];
        next = (next + 1) % frames.size();
        editor.UsbLearned(frame.durations, frame.carrierHz);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames"] = double(frames.size());
    state.counters["filled"] = double(view.filled) / double(state.iterations());
}

void LearnNecAndRc5Frames(benchmark::State& state) {
    LearnFrames(state, {"PID0295", "PID0043"});
}
BENCHMARK(LearnNecAndRc5Frames);

// A frame of every format of the library in turn.
void LearnEveryFormatsFrame(benchmark::State& state) {
    LearnFrames(state, {});
}
BENCHMARK(LearnEveryFormatsFrame);

} // namespace
