/*
 * Drives BackgroundUpdateCheck against the test service. The fixture serves an update index as
 * "up.txt" and builds a check from the network client, the share client, a lookup of recorded
 * installed versions and a busy flag, then waits for its checkDone report. The tests cover when
 * the report asks for an update, how index and share-count failures show, oversized or junk
 * indexes, waiting while the main window is busy, and a check destroyed before it ends.
 */
#include "OnlineFixture.h"
#include "UpdateFiles.h"
#include "online/ShareClient.h"
#include "online/UpdateClient.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "support/ScopedAppPath.h"

namespace {

using namespace online;
using namespace onlinetest;
using testservice::ServiceAnswer;
using testservice::ShareOperations;

// Recorded versions for two files. With both recorded, the "current" index needs no update; with
// only sys02.lib recorded, it needs one.
const QMap<QString, QString> kAllInstalled{{"sys02.lib", "2026-11-01"}, {"remote.db", "2026-11-02"}};

class BackgroundUpdateCheckTest : public ServiceTest {
protected:
    // Answers "up.txt" with the index of a fixture folder.
    void serveIndex(const char* fixture) {
        // The index is read once here, and the handler captures its bytes, so every later request
        // gets the same content.
        QFile file(testservice::UpdateCaseFolder(QString::fromLatin1(fixture)) + "/up.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        service.handle(kUpdateServicePath + "up.txt",
                       [index = file.readAll()](const auto&) { return ServiceAnswer::Data(index); });
    }

    // Runs a check to its report; nothing when none came.
    std::optional<BackgroundCheckReport> run(QMap<QString, QString> recorded = {}) {
        // The lookup answers an empty string for any name that is not in recorded.
        BackgroundUpdateCheck check(
            client, share, [recorded](const QString& name) { return recorded.value(name); },
            [this] { return busy; }, times);
        std::optional<BackgroundCheckReport> report;
        int reports = 0;
        QObject::connect(&check, &BackgroundUpdateCheck::checkDone, [&](const BackgroundCheckReport& r) {
            report = r;
            ++reports;
        });
        check.start();
        // ServeEventsUntil lets the delayed start and the requests run. The extra 50 ms gives a
        // second, unwanted report time to arrive so that the count check below can catch it.
        testsupport::ServeEventsUntil([&] { return reports > 0; }, 10s);
        ServeEventsFor(50ms);
        EXPECT_LE(reports, 1) << "one report per check";
        return report;
    }

    QTemporaryDir programFolder;
    // Points the application path at a temporary folder for the fixture's lifetime.
    testsupport::ScopedAppPath appPath{programFolder.path()};
    ShareOperations operations{service, DefaultFixtures()};
    ShareLogin state;
    ShareClient share{client, state, [] { return 0u; }};
    // Short delays keep the tests fast: the check starts 10 ms after start(), the busy retry is 20
    // ms, and the index download gets 2 s.
    BackgroundCheckTimes times{.startDelay = 10ms, .busyRetry = 20ms, .indexTimeout = 2s};
    bool busy = false;
};

// In every case shareCount equals the number of remotes in the share fixtures, including
// "badcount", whose index gives no update. The setup.exe rows compare a recorded installer entry
// with the build that the index offers.
TEST_F(BackgroundUpdateCheckTest, ReportsFromTheIndexAndTheShareCount) {
    const struct {
        const char* fixture;
        QMap<QString, QString> recorded;
        bool needUpdate;
    } cases[] = {
        {"current", kAllInstalled, false},
        {"current", {{"sys02.lib", "2026-11-01"}}, true},
        {"newbuild", kAllInstalled, true},
        {"badcount", {}, false},
        // A kept installer is not offered again; a build of another date is.
        {"newbuild-checked", {{"setup.exe", "27 2026-12-05"}}, false},
        {"newbuild-checked", {{"setup.exe", "27 2026-11-20"}}, true},
        {"newbuild", {{"setup.exe", "27 2026-12-05"}}, true},
    };
    for (const auto& c : cases) {
        serveIndex(c.fixture);
        const auto report = run(c.recorded);
        ASSERT_TRUE(report) << c.fixture;
        EXPECT_EQ(report->needUpdate, c.needUpdate) << c.fixture;
        EXPECT_EQ(report->shareCount, static_cast<int>(operations.fixtures().remotes.size())) << c.fixture;
    }
    serveIndex("newbuild");
    EXPECT_EQ(run()->message, "A new program is ready");
}

// A share-count answer that is not a number leaves the index's verdict standing and reports the
// count as -1. An empty index or an HTTP 500 for the index gives no update.
TEST_F(BackgroundUpdateCheckTest, FailuresReportNoUpdate) {
    serveIndex("newbuild");
    service.handle(ShareOperations::Path("GetShareFileCounts"),
                   [](const auto&) { return ServiceAnswer::Text(QStringLiteral("abc")); });
    auto report = run();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->needUpdate);
    EXPECT_EQ(report->shareCount, -1);

    service.handle(kUpdateServicePath + "up.txt", [](const auto&) { return ServiceAnswer::Data({}); });
    report = run();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->needUpdate) << "an empty index is a failed download";

    service.handle(kUpdateServicePath + "up.txt", [](const auto&) { return ServiceAnswer::Status(500); });
    report = run();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->needUpdate);
}

// A hostile index as large as is read, of junk entries with a file count far
// beyond them or as large as they are, or a little larger than is read: the
// check reports no update in the usual time, without a long parse on the
// window's thread.
TEST_F(BackgroundUpdateCheckTest, AnIndexOfAMegabyteOfJunkIsReadOrRefusedAtOnce) {
    // Junk entries are appended until they reach 80 bytes short of kMaxUpdateIndexBytes. asLarge
    // then fits within the limit, and tooLarge, 81 bytes longer, exceeds it; both facts are
    // asserted before use.
    QByteArray entries;
    int lines = 3;
    for (; entries.size() < kMaxUpdateIndexBytes - 80; ++lines)
        entries +=
            "filename" + QByteArray::number(lines) + "=<a href=x>" + QByteArray::number(lines) + "</a>\n";
    const QByteArray head = "remoteCount=1\nsoftid=26\n";
    const QByteArray farBeyond = head + "filecount=2000000000\n" + entries;
    const QByteArray asLarge = head + "filecount=" + QByteArray::number(lines) + "\n" + entries;
    const QByteArray tooLarge = asLarge + QByteArray(80, '=') + "\n";
    ASSERT_LE(asLarge.size(), kMaxUpdateIndexBytes);
    ASSERT_GT(tooLarge.size(), kMaxUpdateIndexBytes);
    for (const QByteArray& index : {farBeyond, asLarge, tooLarge}) {
        service.handle(kUpdateServicePath + "up.txt",
                       [index](const auto&) { return ServiceAnswer::Data(index); });
        const auto report = run();
        ASSERT_TRUE(report) << index.size();
        EXPECT_FALSE(report->needUpdate) << index.size();
    }
}

TEST_F(BackgroundUpdateCheckTest, WaitsWhileTheMainWindowIsBusy) {
    serveIndex("newbuild");
    busy = true;
    BackgroundUpdateCheck check(
        client, share, [](const QString&) { return QString(); }, [this] { return busy; }, times);
    int reports = 0;
    QObject::connect(&check, &BackgroundUpdateCheck::checkDone, [&] { ++reports; });
    check.start();
    // At least two requests reach the service while busy is set. The 150 ms that follow show that
    // no report is sent until busy is cleared.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return service.requests().size() >= 2; }, 10s));
    ServeEventsFor(150ms);
    EXPECT_EQ(reports, 0);
    busy = false;
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return reports == 1; }, 10s));
}

TEST_F(BackgroundUpdateCheckTest, DestroyedCheckNeverReports) {
    serveIndex("current");
    // Answers are delayed by 300 ms, so the check is still waiting when it goes out of scope after
    // 50 ms. The following 400 ms cover the time the delayed answer would take to arrive.
    service.setFault({}, {.delay = 300ms});
    int reports = 0;
    {
        BackgroundUpdateCheck check(
            client, share, [](const QString&) { return QString(); }, [] { return false; }, times);
        QObject::connect(&check, &BackgroundUpdateCheck::checkDone, [&] { ++reports; });
        check.start();
        ServeEventsFor(50ms);
    }
    ServeEventsFor(400ms);
    EXPECT_EQ(reports, 0);
}

} // namespace
