#include "app/transfer/HistoryPort.h"

#include "data/LanguageTexts.h"
#include "userdata/HistoryRecorder.h"

#include <QDir>

namespace app {

RecorderHistory::RecorderHistory(HistoryRecorder& recorder, TextPort& texts, PromptPort& prompts)
    : recorder_(recorder) {
    // The recorder's signal comes from its worker thread and is queued to the
    // recorder's own (the main) thread.
    failures_ = QObject::connect(
        &recorder_, &HistoryRecorder::recordingFailed, &recorder_,
        [&texts, &prompts](const QString& file, const QString& reason) {
            // "The codes were programmed, but they could not be recorded ..."
            ShowErrorBox(prompts, FillTextArgs(texts.text(1005), {QDir::toNativeSeparators(file), reason}));
        });
}

RecorderHistory::~RecorderHistory() {
    QObject::disconnect(failures_);
}

void RecorderHistory::record(const CodeSet& codeSet) {
    recorder_.record(codeSet);
}

} // namespace app
