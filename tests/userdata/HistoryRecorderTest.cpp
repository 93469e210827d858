#include "HistoryFixture.h"

#include "userdata/History.h"
#include "userdata/HistoryRecorder.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace historytest;

namespace {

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
                             EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                             notices.emplace_back(isUsb, recorded);
                         });
        CodeSet live = OnePageSet("First", 40);
        recorder.record(live);
        // The recording keeps its own copy, whatever happens to the live set.
        live.PageModel[0] = "Changed";
        live.Keys[0].clear();
        recorder.record(OnePageSet("Second", 3));
        std::thread deleter([] { EXPECT_TRUE(DeleteHistoryEntry(0, false)); });
        deleter.join();
        recorder.waitForRecordings();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"First|", "Second|"}));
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
