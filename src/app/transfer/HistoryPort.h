#pragma once

#include "data/CodeSet.h"

class HistoryRecorder;

// Recording a programmed code set in the history after a successful write.
namespace app {

class HistoryPort {
public:
    virtual ~HistoryPort() = default;
    // Starts a recording of a copy of `codeSet`; returns at once.
    virtual void record(const CodeSet& codeSet) = 0;
};

// The program's history: recordings queued on its HistoryRecorder.
class RecorderHistory final : public HistoryPort {
public:
    explicit RecorderHistory(HistoryRecorder& recorder) : recorder_(recorder) {}
    void record(const CodeSet& codeSet) override;

private:
    HistoryRecorder& recorder_;
};

} // namespace app
