// The update dialog's logic against the local test service serving the update
// fixtures: what is fetched for each index, what is kept of a new program, and
// which data files reach the user's folder. The program folder is never written.
#include "app/online/UpdateDialogLogic.h"
#include "app/shared/Settings.h"
#include "app/support/FakeOpeners.h"
#include "app/support/FakePorts.h"
#include "app/support/LocalUpdateService.h"

#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "online/UpdateInstall.h"
#include "platform/FileBytes.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::UpdateDialogLogic;
using apptest::FakeShell;
using apptest::FakeTexts;
using namespace std::chrono_literals;

// Runs the update dialog's logic against a local update service, which serves one fixture case of
// index and files. The program folder and the user's folder are separate temporary folders, so
// tests can show the program folder stays empty. start resets the recording view, builds a logic
// with the current desktop port, a zero start delay and auto start, and calls FormShow. update
// serves a fixture and waits for the Done phase. Results come from the statuses and close text,
// the service's request counts, the recorded update dates, and the files under data and Update in
// the user's folder. offeredAtStart repeats the startup check against the dates recorded now.
struct RecordingUpdateView : app::UpdateDialogView {
    void showStatus(const QString& text) override { statuses.push_back(text); }
    void showUpdateStarted() override { ++started; }
    void showProgress(qint64 received, qint64 total) override { progress.push_back({received, total}); }
    void showCloseButton(const QString& text) override { closeText = text; }

    QStringList statuses;
    int started = 0;
    std::vector<std::pair<qint64, qint64>> progress;
    QString closeText;
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray BuiltDataFile(const char* name) {
    // The data file as the build places it, which an installed copy must match byte for byte.
    return FileBytes(testsupport::BuiltAppDir() + "data/" + name);
}

class UpdateDialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.listening()); }

    // Runs an update of a fixture case until its end.
    void update(const QString& fixture) {
        // A fixture name the service does not know stops this helper before a logic is started.
        ASSERT_TRUE(service.serveCase(fixture)) << qPrintable(fixture);
        start();
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] {
            return logic->phase() == UpdateDialogLogic::Phase::Done;
        })) << "the update never ended";
    }

    void start() {
        // Reset so that, in a loop, statuses from the previous run do not count.
        view = {};
        // The desktop pointer is read only here, so a test must swap it before start.
        logic = std::make_unique<UpdateDialogLogic>(
            UpdateDialogLogic::Ports{texts, prompts, service.network, *desktop}, view,
            app::UpdateDialogTimes{.startDelay = 0ms, .readTimeout = 5s});
        // FormShow then starts the update on its own, without a button click.
        logic->setAutoStart(true);
        logic->FormShow();
    }

    QString lastStatus() const { return view.statuses.isEmpty() ? QString() : view.statuses.back(); }
    // Whether the check at start offers an update for a fixture's index, by
    // what config.ini holds now.
    static bool offeredAtStart(const QString& fixture) {
        QFile index(testsupport::SourceQPath("tests/online/fixtures/update/" + fixture + "/up.txt"));
        // The index is read from the fixture in the source tree, the same file the service serves.
        EXPECT_TRUE(index.open(QIODevice::ReadOnly)) << qPrintable(fixture);
        const app::ConfigSettings config;
        // A fresh ConfigSettings reads the dates as the logic last wrote them, so this shows
        // whether a later start would offer the update.
        return online::CheckNeedUpdate(online::UpdateIndex::Read(index.readAll()),
                                       [&config](const QString& name) { return config.updateDate(name); })
            .needUpdate;
    }
    QString installed(const QString& name) const { return QDir(userFolder.path()).filePath("data/" + name); }
    QString downloaded(const QString& name) const {
        return QDir(userFolder.path()).filePath("Update/" + name);
    }
    QStringList programFolderFiles() const {
        // Every entry but "." and "..": an empty list means the update wrote nothing into the
        // program folder.
        return QDir(programFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir programFolder;
    QTemporaryDir userFolder;
    testsupport::ScopedAppPath appPath{programFolder.path(), userFolder.path()};
    apptest::LocalUpdateService service;
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    FakeShell shell;
    // Points to the fake shell by default. A test that points it at a shorter-lived port must
    // restore it before that port is destroyed.
    app::ShellPort* desktop = &shell; // the next update's
    RecordingUpdateView view;
    std::unique_ptr<UpdateDialogLogic> logic;
};

TEST_F(UpdateDialogLogicTest, NothingIsFetchedWhenEveryDateIsRecorded) {
    ASSERT_TRUE(
        app::ConfigSettings().setUpdateDates({{"sys02.lib", "2026-11-01"}, {"remote.db", "2026-11-02"}}));
    update("current");
    EXPECT_EQ(view.started, 1);
    EXPECT_EQ(lastStatus(), FakeTexts::DefaultText(29));
    EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42));
    // Both dates match the index, so only up.txt is requested.
    EXPECT_EQ(service.requestCount(), 1u) << "only the index";
    EXPECT_EQ(service.requests("up.txt"), 1u);
}

TEST_F(UpdateDialogLogicTest, ChangedDataFilesAreCheckedAndInstalledIntoTheUsersFolder) {
    ASSERT_TRUE(app::ConfigSettings().setUpdateDates({{"sys02.lib", "2026-11-01"}}));
    update("current");
    // Only sys02.lib has its date recorded, so only remote.db is fetched.
    EXPECT_EQ(service.requests("sys02.lib"), 0u);
    EXPECT_EQ(service.requests("remote.db"), 1u);
    EXPECT_EQ(lastStatus(), FakeTexts::DefaultText(32));
    // A successful install ends with text 32 and close text 43, unlike the 42 of the other
    // endings.
    EXPECT_EQ(view.closeText, FakeTexts::DefaultText(43));
    EXPECT_TRUE(view.statuses.contains(FakeTexts::DefaultText(28)));
    EXPECT_TRUE(view.statuses.contains(FakeTexts::DefaultText(15)));
    EXPECT_EQ(FileBytes(installed("remote.db")), BuiltDataFile("remote.db"));
    // The program looks up its data path with backslashes and must get the user's installed copy.
    EXPECT_EQ(AppFilePath(u"data\\remote.db"), installed("remote.db")) << "the program reads the update";
    EXPECT_EQ(app::ConfigSettings().updateDate(u"remote.db"), "2026-11-02");
    EXPECT_TRUE(programFolderFiles().isEmpty()) << programFolderFiles().join(", ").toStdString();
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().first, view.progress.back().second);
}

TEST_F(UpdateDialogLogicTest, ANewProgramIsOnlyFetchedKeptWhenItsChecksumMatchesAndNeverStarted) {
    const struct {
        const char* fixture;
        bool kept;
        int status;
        const char* recorded;
    } cases[] = {
        {"newbuild-checked", true, 1080, "27 2026-12-05"},
        {"newbuild-undated", true, 1080, "27"},
        {"newbuild", false, 1081, ""},          // no checksum in the index
        {"newbuild-wrongsum", false, 1081, ""}, // another checksum
    };
    // Appending " %s" makes the kept installer's path appear in the last status, as the check at
    // 630 needs.
    texts.texts[1080] = FakeTexts::DefaultText(1080) + " %s";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        service.service.clearRequests();
        shell.calls.clear();
        // Removes the previous case's download and clears its date, so each case starts unrecorded
        // and offered.
        QFile::remove(downloaded("setup.exe"));
        ASSERT_TRUE(app::ConfigSettings().setUpdateDate(u"setup.exe", {}));
        update(c.fixture);
        // Two requests: the index and the installer. The installer is fetched even when its
        // checksum is missing or wrong.
        EXPECT_EQ(service.requestCount(), 2u) << "the index and the installer only";
        EXPECT_EQ(service.requests("setup.exe"), 1u);
        EXPECT_EQ(QFile::exists(downloaded("setup.exe")), c.kept);
        // The fake shell marks an attempt to run a program with Kind::Program, and no call of that
        // kind may happen.
        for (const FakeShell::Call& call : shell.calls)
            EXPECT_NE(call.kind, FakeShell::Kind::Program) << "nothing downloaded is run";
        // The kept build is recorded, so that the check at start offers it no more.
        EXPECT_EQ(app::ConfigSettings().updateDate(u"setup.exe"), c.recorded);
        // A kept installer is no longer offered at start; a discarded one still is.
        EXPECT_EQ(offeredAtStart(c.fixture), !c.kept);
        if (c.kept) {
            EXPECT_EQ(FileBytes(downloaded("setup.exe")),
                      FileBytes(testsupport::SourceQPath(
                          "tests/online/fixtures/update/newbuild-checked/setup.exe")));
            ASSERT_EQ(shell.calls.size(), 1u);
            // The only desktop call opens the folder holding the kept installer.
            EXPECT_EQ(QDir(shell.calls[0].target), QDir(QFileInfo(downloaded("setup.exe")).absolutePath()))
                << "its folder is opened";
            EXPECT_TRUE(lastStatus().contains(QDir::toNativeSeparators(downloaded("setup.exe"))));
        } else {
            EXPECT_TRUE(shell.calls.empty());
        }
        EXPECT_TRUE(lastStatus().startsWith(FakeTexts::DefaultText(c.status)));
        EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42)) << "the program is not closed";
    }
    EXPECT_TRUE(programFolderFiles().isEmpty());
}

TEST_F(UpdateDialogLogicTest, AKeptProgramsFolderTheDesktopDidNotOpenIsNamed) {
    using Outcome = apptest::FakeOpeners::Outcome;
    texts.texts[1092] = "Not opened: %s";
    apptest::FakeOpeners openers;
    for (const Outcome outcome : {Outcome::Opens, Outcome::Fails, Outcome::Missing}) {
        SCOPED_TRACE(apptest::FakeOpeners::Name(outcome));
        prompts.shown.clear();
        QFile::remove(downloaded("setup.exe"));
        ASSERT_TRUE(app::ConfigSettings().setUpdateDate(u"setup.exe", {}));
        // Declared inside the loop, so the logic that references it is reset at 664 before it is
        // destroyed.
        app::DesktopShell desktopShell(openers.program(outcome));
        desktop = &desktopShell;
        update("newbuild-checked");
        // Opening the folder runs asynchronously, so the test waits for the openers before
        // checking the prompts.
        ASSERT_TRUE(apptest::WaitForOpeners(desktopShell));
        ASSERT_TRUE(QFile::exists(downloaded("setup.exe")));
        const QString folder = QFileInfo(downloaded("setup.exe")).absolutePath();
        if (outcome == Outcome::Opens) {
            EXPECT_TRUE(prompts.shown.empty());
        } else {
            ASSERT_EQ(prompts.shown.size(), 1u);
            const QString text = prompts.shown[0].text;
            ASSERT_TRUE(text.startsWith("Not opened: ")) << text.toStdString();
            // "Not opened: " is 12 characters, so mid(12) is the folder path, compared as a
            // directory to ignore separator style.
            EXPECT_EQ(QDir(QDir::fromNativeSeparators(text.mid(12))), QDir(folder)) << text.toStdString();
        }
        EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42)) << "the update ended as before";
        logic.reset();
        desktop = &shell;
    }
    // Across the three outcomes exactly two opener targets were recorded, and the first is the
    // installer's folder.
    ASSERT_EQ(openers.targets().size(), 2);
    EXPECT_EQ(QDir(openers.targets()[0]), QDir(QFileInfo(downloaded("setup.exe")).absolutePath()));
}

TEST_F(UpdateDialogLogicTest, FailedIndexesEndWithTheirText) {
    const struct {
        const char* fixture;
        int status;
    } cases[] = {
        {"badcount", 31}, {"missing", 48}, // no index served at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // No fixture named "missing" exists, so a handler answering 404 for up.txt stands in for
        // an absent index.
        if (!service.serveCase(c.fixture))
            service.service.handle(online::kUpdateServicePath + "up.txt",
                                   [](const auto&) { return testservice::ServiceAnswer::Status(404); });
        start();
        ASSERT_TRUE(
            testsupport::ServeEventsUntil([&] { return logic->phase() == UpdateDialogLogic::Phase::Done; }));
        // badcount ends with text 31 and a missing index with text 48.
        EXPECT_EQ(lastStatus(), FakeTexts::DefaultText(c.status));
        EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42));
    }
}

// A file that does not load is not installed, and the user is told which and
// why; its date is recorded, so that neither the check at start nor the next
// update offers the same file again.
TEST_F(UpdateDialogLogicTest, AFileThatDoesNotLoadIsNamedWithItsReasonAndNotOfferedAgain) {
    texts.texts[1082] = QStringLiteral("%s did not load: %s");
    // The globals are saved and set to marker values, so any load of the bad keys file into them
    // would show.
    const platform::Bytes keyImage = KeyDbImage;
    const std::vector<std::int32_t> codes = CodeNumberList;
    KeyDbImage = {1, 2, 3};
    CodeNumberList = {7};
    update("badkeys");
    EXPECT_EQ(KeyDbImage, platform::Bytes({1, 2, 3})) << "the program's key database is untouched";
    EXPECT_EQ(CodeNumberList, std::vector<std::int32_t>{7});
    // The checks above are EXPECTs, which do not return, so the globals are always restored here.
    KeyDbImage = keyImage;
    CodeNumberList = codes;

    EXPECT_FALSE(QFile::exists(installed("keysData.rif")));
    EXPECT_EQ(FileBytes(installed("remote.db")), BuiltDataFile("remote.db"));
    // The status is success text 32 plus a line naming the file and its reason, text 1089.
    EXPECT_EQ(lastStatus(),
              FakeTexts::DefaultText(32) + "\nkeysData.rif did not load: " + FakeTexts::DefaultText(1089));
    const app::ConfigSettings config;
    EXPECT_EQ(config.updateDate(u"remote.db"), "2026-12-01");
    // Both dates are recorded, including the one of the file that did not load.
    EXPECT_EQ(config.updateDate(u"keysData.rif"), "2026-12-01");
    EXPECT_FALSE(offeredAtStart("badkeys"));

    service.service.clearRequests();
    // The second run finds every date recorded, fetches only the index and ends with text 29.
    update("badkeys");
    EXPECT_EQ(service.requestCount(), 1u) << "only the index";
    EXPECT_EQ(lastStatus(), FakeTexts::DefaultText(29));
}

// Nothing installed: the update failed, and each file says why.
TEST_F(UpdateDialogLogicTest, AFailedUpdateNamesEachFileAndWhy) {
    texts.texts[1082] = QStringLiteral("%s did not load: %s");
    texts.texts[1086] = QStringLiteral("%s could not be downloaded: %s");
    ASSERT_TRUE(service.serveCase("badkeys"));
    // A 404 on remote.db fails its download while keysData.rif still fails to load.
    service.service.setFault(online::kUpdateServicePath + "remote.db", {.status = 404});
    start();
    ASSERT_TRUE(
        testsupport::ServeEventsUntil([&] { return logic->phase() == UpdateDialogLogic::Phase::Done; }));
    const QStringList lines = lastStatus().split(u'\n');
    // Three lines: failure text 31, then one line per file in the order shown.
    ASSERT_EQ(lines.size(), 3) << lastStatus().toStdString();
    EXPECT_EQ(lines[0], FakeTexts::DefaultText(31));
    EXPECT_TRUE(lines[1].startsWith("remote.db could not be downloaded: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("404")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "keysData.rif did not load: " + FakeTexts::DefaultText(1089));
    EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42));
    const app::ConfigSettings config;
    // A failed download leaves no date recorded, unlike a file that downloaded but did not load.
    EXPECT_EQ(config.updateDate(u"remote.db"), "") << "fetched again next time";
    EXPECT_EQ(config.updateDate(u"keysData.rif"), "2026-12-01");
}

// The README's recipe for trying the update: its command, with the built
// share_service in place of the script that builds and starts it and a free
// port in place of the usual one; "Update" then installs the files it names.
TEST_F(UpdateDialogLogicTest, TheReadmeRecipeInstallsItsFiles) {
    QFile readme(testsupport::SourceQPath("README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // Matches an indented line that runs scripts/share-service.sh and captures everything from
    // --update to the end of that line.
    static const QRegularExpression command(QStringLiteral(R"(^ +scripts/share-service\.sh (--update .+)$)"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch recipe = command.match(QString::fromUtf8(readme.readAll()));
    ASSERT_TRUE(recipe.hasMatch()) << "the README gives no update recipe";

    QProcess shareService;
    shareService.start(testsupport::BuiltAppDir() + "share_service",
                       recipe.captured(1).split(u' ', Qt::SkipEmptyParts) + QStringList{"--port", "0"});
    ASSERT_TRUE(shareService.waitForStarted());
    QString output;
    static const QRegularExpression address(QStringLiteral(R"(Share service at (http://\S+))"));
    // Reads output until the address line appears, giving up when ten seconds pass with no output.
    while (!address.match(output).hasMatch() && shareService.waitForReadyRead(10000))
        output += QString::fromUtf8(shareService.readAllStandardOutput());
    const QRegularExpressionMatch url = address.match(output);
    ASSERT_TRUE(url.hasMatch()) << output.toStdString() << shareService.readAllStandardError().toStdString();

    // The dialog then downloads from the service this process started, not from the test's own
    // service.
    service.settings.service = QUrl(url.captured(1));
    start();
    EXPECT_TRUE(
        testsupport::ServeEventsUntil([&] { return logic->phase() == UpdateDialogLogic::Phase::Done; }));
    // Stopped before the checks, so a failed expectation does not leave the process running.
    shareService.kill();
    shareService.waitForFinished();
    EXPECT_EQ(lastStatus(), FakeTexts::DefaultText(32));
    for (const char* name : {"sys02.lib", "remote.db"})
        EXPECT_EQ(FileBytes(installed(name)), BuiltDataFile(name)) << name;
}

TEST_F(UpdateDialogLogicTest, AbortDuringTheFilePhaseInstallsNothing) {
    ASSERT_TRUE(service.serveCase("current"));
    // The 300 ms delay keeps the remote.db request open when the abort comes.
    service.service.setFault(online::kUpdateServicePath + "remote.db", {.delay = 300ms});
    start();
    // Aborts only after remote.db was requested, that is, during the file phase.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return service.requests("remote.db") > 0; }));
    logic->BitBtn1Click();
    // Serves events for 500 ms, longer than the delay, so a reply still handled would have been
    // installed by now.
    testsupport::ServeEventsUntil([] { return false; }, 500ms);
    // Still one request: the abort does not retry the download.
    EXPECT_EQ(service.requests("remote.db"), 1u);
    EXPECT_FALSE(QFile::exists(installed("sys02.lib")));
    EXPECT_FALSE(QFile::exists(installed("remote.db")));
    EXPECT_FALSE(QFile::exists(downloaded("remote.db")));
    // No date is recorded, so the next update fetches these files again.
    EXPECT_EQ(app::ConfigSettings().updateDate(u"sys02.lib"), "");
    // An aborted update does not reach the Done phase.
    EXPECT_NE(logic->phase(), UpdateDialogLogic::Phase::Done);
}

} // namespace
