#pragma once

#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "data/CodeSet.h"

#include <QMetaObject>

class HistoryRecorder;

// Recording a programmed code set in the history after a successful write.
namespace app {

class HistoryPort {
public:
    virtual ~HistoryPort() = default;
    // Starts a recording of a copy of `codeSet`; returns at once.
    virtual void record(const CodeSet& codeSet) = 0;
};

// The program's history: recordings queued on its HistoryRecorder. A
// recording that cannot be stored is told in an error box (text 1005) with
// the history file and why.
class RecorderHistory final : public HistoryPort {
public:
    RecorderHistory(HistoryRecorder& recorder, TextPort& texts, PromptPort& prompts);
    ~RecorderHistory() override;
    RecorderHistory(const RecorderHistory&) = delete;
    RecorderHistory& operator=(const RecorderHistory&) = delete;

    void record(const CodeSet& codeSet) override;

private:
    HistoryRecorder& recorder_;
    QMetaObject::Connection failures_;
};

} // namespace app
