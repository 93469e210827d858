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
        HistoryChange change;
        try {
            change = AppendHistoryEntry(copy, true);
        } catch (const std::exception& error) {
            // A failed recording leaves the history as it was; the list is refreshed anyway.
            change.Error = QString::fromLocal8Bit(error.what());
        }
        if (!change.Error.isEmpty())
            emit recordingFailed(HistoryFileName(copy.IsUsb), change.Error);
        emit historyChanged(copy.IsUsb, change.Done);
    });
}

void HistoryRecorder::waitForRecordings() {
    pool_.waitForDone();
}
