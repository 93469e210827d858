#pragma once

#include "data/CodeSet.h"

#include <QObject>
#include <QThreadPool>

// Records programmed code sets in the history on a worker thread, one after
// another in the order they were handed over, so the window that started a
// recording stays responsive and no recording is dropped. Each recording works
// on its own copy of the code set; the live set may change meanwhile.
class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    explicit HistoryRecorder(QObject* parent = nullptr);
    // Waits for the recordings still running or queued.
    ~HistoryRecorder() override;

    // Queues a recording of a copy of `codeSet` (AppendHistoryEntry with the
    // history index check). historyChanged follows whatever the outcome, after
    // recordingFailed when the file could not be written.
    void record(const CodeSet& codeSet);

    // Waits until every recording handed over so far is done; the program
    // calls it before it exits.
    void waitForRecordings();

signals:
    // Both are emitted from the worker thread, so they reach receivers of other
    // threads queued.
    // A recording could not be stored: the history file and why (for the user).
    void recordingFailed(const QString& file, const QString& reason);
    // After every recording: the family whose history was recorded and whether
    // an entry was written.
    void historyChanged(bool isUsb, bool recorded);

private:
    QThreadPool pool_;
};
