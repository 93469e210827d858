#include "userdata/HistoryRecorder.h"

#include "userdata/History.h"

#include <exception>

HistoryRecorder::HistoryRecorder(QObject* parent) : QObject(parent) {
    // One thread: the recordings run in turn, in the order they came.
    pool_.setMaxThreadCount(1);
}

HistoryRecorder::~HistoryRecorder() {
    waitForRecordings();
}

void HistoryRecorder::record(const CodeSet& codeSet) {
    pool_.start([this, copy = codeSet] {
        bool recorded = false;
        try {
            recorded = AppendHistoryEntry(copy, true);
        } catch (const std::exception&) {
            // A failed recording leaves the history as it was; the list is refreshed anyway.
        }
        emit historyChanged(copy.IsUsb, recorded);
    });
}

void HistoryRecorder::waitForRecordings() {
    pool_.waitForDone();
}
