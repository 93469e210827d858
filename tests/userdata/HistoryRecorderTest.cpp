/*
 * Tests the recorder that stores code sets in the history on a worker thread, and appends made
 * from several threads at once. Each test works in a folder of its own and queues sets with
 * record(). It then blocks in waitForRecordings(), and calls processEvents() so that the
 * recorder's signals, delivered to the main thread, reach the test's handlers before any check
 * runs. The checks read back the history's descriptions and keys, the notices that arrived with
 * their flags, and the header through the fixture's helpers.
 */
#include "HistoryFixture.h"

#include "support/FileSizeLimit.h"
#include "userdata/History.h"
#include "userdata/HistoryRecorder.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <system_error>
#include <thread>

using namespace historytest;

namespace {

// Reads index 0, 1, 2, … of the non-USB history until ReadHistoryEntry gives no entry, so the
// vector holds the descriptions in file order.
std::vector<std::string> Descriptions() {
    std::vector<std::string> texts;
    for (int i = 0; const std::optional<HistoryEntry> entry = ReadHistoryEntry(i, false); ++i)
        texts.push_back(entry->Description);
    return texts;
}

} // namespace

TEST(HistoryRecorder, RecordingsAndADeleteAtTheSameTimeLoseNothing) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Old", 1), true));

    std::vector<std::pair<bool, bool>> notices;
    {
        HistoryRecorder recorder;
        QObject::connect(&recorder, &HistoryRecorder::historyChanged, &recorder,
                         [&](bool isUsb, bool recorded) {
                             // Every notice must arrive on the main thread, even though the file
                             // is written on the recorder's thread.
                             EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                             notices.emplace_back(isUsb, recorded);
                         });
        CodeSet live = OnePageSet("First", 40);
        recorder.record(live);
        // The recording keeps its own copy, whatever happens to the live set.
        live.PageModel[0] = "Changed";
        live.Keys[0].clear();
        recorder.record(OnePageSet("Second", 3));
        // The delete runs on another thread while the recordings may still be queued. Appends only
        // ever go at the end, so "Old" is at index 0 whichever runs first, and only the two
        // recorded sets remain.
        std::thread deleter([] { EXPECT_TRUE(DeleteHistoryEntry(0, false)); });
        deleter.join();
        // Blocks until both queued recordings are written. processEvents then hands the queued
        // historyChanged signals to the lambda.
        recorder.waitForRecordings();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"First|", "Second|"}));
    // "First" was recorded with 40 keys, and its entry still holds all 40 although live.Keys[0]
    // was cleared right after record().
    EXPECT_EQ(ReadHistoryEntry(0, false)->Pages[0].Keys.size(), 40u);
    EXPECT_EQ(notices, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
}

TEST(HistoryRecorder, ConcurrentAppendsAreAllKept) {
    HistoryFolder folder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int n = 0; n < 3; ++n)
                EXPECT_TRUE(AppendHistoryEntry(OnePageSet("T" + std::to_string(t), n + 1), true));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Descriptions().size(), 18u);
    EXPECT_EQ(StoredCount(folder.historyBytes().value()), 18);
}

TEST(HistoryRecorder, NoticeFollowsARecordingThatWroteNothing) {
    HistoryFolder folder;
    int notices = 0;
    {
        HistoryRecorder recorder;
        QObject::connect(&recorder, &HistoryRecorder::historyChanged, &recorder,
                         [&](bool isUsb, bool recorded) {
                             EXPECT_TRUE(isUsb);
                             EXPECT_FALSE(recorded);
                             ++notices;
                         });
        // A set whose only page has the code name "test" is not stored. The recorder still sends
        // one notice, with isUsb true and recorded false, and no USB history file is made.
        CodeSet tests = EmptyPages(1);
        tests.PageCode[0] = "test";
        tests.IsUsb = true;
        recorder.record(tests);
        recorder.waitForRecordings();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(QFile::exists(folder.historyPath(true)));
}

TEST(HistoryRecorder, ARecordingThatCannotBeStoredIsToldWithTheReason) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Old", 1), true));
    const platform::Bytes before = folder.historyBytes().value();
    std::vector<std::pair<QString, QString>> failures;
    std::vector<bool> recorded;
    {
        HistoryRecorder recorder;
        QObject::connect(
            &recorder, &HistoryRecorder::recordingFailed, &recorder,
            [&](const QString& file, const QString& reason) { failures.emplace_back(file, reason); });
        QObject::connect(&recorder, &HistoryRecorder::historyChanged, &recorder,
                         [&](bool, bool done) { recorded.push_back(done); });
        {
            // The limit lets the file grow by only 100 bytes, less than one 784-byte entry record.
            // The write therefore fails, and the reason is expected to be the EFBIG message. The
            // limit ends with this block, before events are processed.
            testsupport::ScopedFileSizeLimit full(before.size() + 100);
            recorder.record(OnePageSet("New", 2));
            recorder.waitForRecordings();
        }
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, folder.historyPath());
    EXPECT_EQ(failures[0].second, QString::fromStdString(std::generic_category().message(EFBIG)));
    EXPECT_EQ(recorded, std::vector<bool>{false});
    // A recording that failed leaves the history byte for byte as it was, and its notice says
    // nothing was recorded.
    EXPECT_EQ(folder.historyBytes().value(), before);
}
