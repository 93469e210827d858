/*
 * Drives the app's ports with fakes: prompts reach whatever message service is installed, language
 * texts come from the built language files, and the desktop shell hands addresses, files and
 * programs to an outside opener process. Each shell open call gets a callback from FailureLog.
 * WaitForOpeners then lets the opener run to its end, and the test compares the targets the fake
 * openers recorded with the failures told. The first shell test repeats this for every outcome in
 * FakeOpeners::AllOutcomes, such as an opener that opens and one that is missing.
 */
#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"

#include "app/support/FakeOpeners.h"
#include "data/LanguageTexts.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using namespace std::chrono_literals;

// The queued answers are used in call order, one per prompt: Inform and ShowErrorBox take the two
// Ok answers, so the first AskYesNo gets Yes, the second No, and AskYesNoCancel gets Cancel.
TEST(Prompts, EachKindReachesTheInstalledServiceWithItsButtonsAndCaption) {
    testsupport::FakeMessageService service;
    app::InstalledPrompts prompts;
    service.answers = {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::No,
                       MessageAnswer::Cancel};

    app::Inform(prompts, QStringLiteral("done"));
    app::ShowErrorBox(prompts, QStringLiteral("bad"));
    EXPECT_TRUE(app::AskYesNo(prompts, QStringLiteral("replace?"), QStringLiteral("Q")));
    EXPECT_FALSE(app::AskYesNo(prompts, QStringLiteral("again?"), QStringLiteral("Q")));
    EXPECT_EQ(app::AskYesNoCancel(prompts, QStringLiteral("save?"), QStringLiteral("S")),
              MessageAnswer::Cancel);

    // Inform and ShowErrorBox are passed no caption, so their rows expect the captions Info and
    // Error; the asking calls keep the caption they were given.
    const struct {
        const char* text;
        const char* caption;
        MessageButtons buttons;
        MessageIcon icon;
    } expected[] = {
        {"done", "Info", MessageButtons::Ok, MessageIcon::Information},
        {"bad", "Error", MessageButtons::Ok, MessageIcon::Error},
        {"replace?", "Q", MessageButtons::YesNo, MessageIcon::Question},
        {"again?", "Q", MessageButtons::YesNo, MessageIcon::Question},
        {"save?", "S", MessageButtons::YesNoCancel, MessageIcon::Question},
    };
    // One record per call is expected, in the same order as the calls, so five calls must leave
    // exactly five records.
    ASSERT_EQ(service.shown.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // The index streamed after each check names the row that failed.
        EXPECT_EQ(service.shown[i].text, QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(service.shown[i].caption, QString::fromLatin1(expected[i].caption)) << i;
        EXPECT_EQ(service.shown[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(service.shown[i].icon, expected[i].icon) << i;
    }
}

// The port is made before the fake service exists, so it has to find the service when it is
// called; a service looked up at construction would miss this input.
TEST(Prompts, ServiceInstalledAfterThePortWasMadeIsTheOneAsked) {
    app::InstalledPrompts prompts;
    testsupport::FakeMessageService later;
    later.inputs = {QStringLiteral("typed")};
    QString value;
    // The last argument, 20, must reach the service unchanged, as the fake's inputFields record
    // shows.
    EXPECT_TRUE(prompts.inputText(QStringLiteral("Name"), QStringLiteral("Your name:"), value, 20));
    EXPECT_EQ(value, QStringLiteral("typed"));
    EXPECT_EQ(later.shown.size(), 1u);
    EXPECT_EQ(later.inputFields, std::vector<std::size_t>{20});
}

TEST(LanguageFileTexts, AnswersFromTheLanguageFilesInTheCurrentLanguage) {
    // Points the program path at the built app for the length of the test, so the real language
    // files are found.
    testsupport::ScopedAppPath appPath(testsupport::BuiltAppDir());
    // setCurrentLanguage writes the global CurLanguage, so its value is saved here and stored back
    // at the end for the tests that follow.
    const std::uint8_t saved = CurLanguage.load();
    app::LanguageFileTexts texts;

    texts.setCurrentLanguage(1);
    EXPECT_EQ(CurLanguage.load(), 1);
    const QString first = texts.text(17);
    EXPECT_FALSE(first.isEmpty());
    // The port's text must match the global LangText lookup once CurLanguage is 1.
    EXPECT_EQ(first, LangText(17));
    ASSERT_GE(texts.languageCount(), 2);
    EXPECT_EQ(texts.languageNames().size(), texts.languageCount());

    texts.setCurrentLanguage(2);
    EXPECT_EQ(texts.currentLanguage(), 2);
    // Language 2 must give a different text 17, which shows the switch reached the file lookup and
    // not only the stored number.
    EXPECT_NE(texts.text(17), first);
    CurLanguage.store(saved);
}

// Each open call's failures, by the name the call was given.
struct FailureLog {
    // The returned callback holds this, so the log must outlive every shell that was given one of
    // its callbacks.
    app::ShellPort::OpenFailed tell(const QString& what) {
        return [this, what] { told.push_back(what); };
    }
    // Returns a sorted copy and leaves told in the order the failures came.
    QStringList sorted() const {
        QStringList all = told;
        all.sort();
        return all;
    }
    QStringList told;
};

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

TEST(DesktopShell, TheOpenerGetsEachTargetAndOnlyItsFailuresAreToldOnce) {
    using Outcome = apptest::FakeOpeners::Outcome;
    apptest::FakeOpeners openers;
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("Help Page.htm"));
    QFile(help).open(QIODevice::WriteOnly);
    const QStringList expectedTargets = {QStringLiteral("http://www.example.com/a%20b"),
                                         QStringLiteral("mailto:info@example.com"),
                                         QStringLiteral("http://www.example.com"), // no scheme: a web address
                                         help, dir.path()};

    for (const Outcome outcome : apptest::FakeOpeners::AllOutcomes) {
        SCOPED_TRACE(apptest::FakeOpeners::Name(outcome));
        // The opener's record of targets is shared by every outcome, so it is emptied before each
        // pass.
        openers.clearTargets();
        FailureLog log;
        app::DesktopShell shell(openers.program(outcome));
        shell.openUrl(QStringLiteral("http://www.example.com/a b"), log.tell(QStringLiteral("web")));
        shell.openUrl(QStringLiteral("mailto:info@example.com"), log.tell(QStringLiteral("mail")));
        shell.openUrl(QStringLiteral("www.example.com"), log.tell(QStringLiteral("bare")));
        shell.openFile(help, log.tell(QStringLiteral("file")));
        shell.openFile(dir.path(), log.tell(QStringLiteral("folder")));
        // Waits for every opener process to end, since a failure is told only then.
        ASSERT_TRUE(apptest::WaitForOpeners(shell));
        // Serving events for 50 ms more gives any late second report a chance to arrive, which the
        // exact lists below would then catch.
        testsupport::ServeEventsUntil([] { return false; }, 50ms); // nothing more is told

        // A missing opener receives nothing, yet every call still fails; both sides are compared
        // sorted, so the test does not depend on which opener ends first.
        EXPECT_EQ(Sorted(openers.targets()),
                  outcome == Outcome::Missing ? QStringList() : Sorted(expectedTargets));
        if (outcome == Outcome::Opens)
            EXPECT_EQ(log.told, QStringList());
        else
            EXPECT_EQ(log.sorted(), QStringList({"bare", "file", "folder", "mail", "web"}));
    }
}

// A file that does not exist and an empty address are refused before any process starts, and the
// failure is told at once, with no WaitForOpeners.
TEST(DesktopShell, WhatCannotBeOpenedFailsWithoutRunningTheOpener) {
    apptest::FakeOpeners openers;
    QTemporaryDir dir;
    app::DesktopShell shell(openers.program(apptest::FakeOpeners::Outcome::Opens));
    FailureLog log;
    shell.openFile(dir.filePath(QStringLiteral("missing.htm")), log.tell(QStringLiteral("missing file")));
    shell.openUrl(QString(), log.tell(QStringLiteral("no address")));
    // An empty callback is accepted: the failure is then told to no one.
    shell.openFile(dir.filePath(QStringLiteral("missing.htm")), {}); // nobody to tell
    EXPECT_EQ(log.told, QStringList({"missing file", "no address"}));
    EXPECT_EQ(shell.openersRunning(), 0);
    EXPECT_TRUE(openers.targets().isEmpty());
}

// The window goes on while the opener runs: the call returns at once and the
// failure is told when the opener ends, unless the shell is gone by then.
TEST(DesktopShell, AnOpenerThatTakesLongNeverHoldsTheCaller) {
    QTemporaryDir dir;
    // The script polls for a file named go beside itself and then exits with 3, so the opener
    // fails only once the test lets it.
    const QString opener = dir.filePath(QStringLiteral("slow-opener"));
    ASSERT_TRUE(apptest::WriteScript(
        opener, "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\nexit 3\n"));
    FailureLog log;
    {
        // This shell ends while its opener still runs; the final log holds only slow, so a shell
        // that is gone tells no failure.
        app::DesktopShell gone(opener);
        gone.openUrl(QStringLiteral("http://www.example.com"), log.tell(QStringLiteral("gone")));
        EXPECT_EQ(gone.openersRunning(), 1);
    }
    app::DesktopShell shell(opener);
    QElapsedTimer clock;
    clock.start();
    shell.openUrl(QStringLiteral("http://www.example.com"), log.tell(QStringLiteral("slow")));
    // The call must return long before the opener ends, which here waits for the go file.
    EXPECT_LT(clock.elapsed(), 2000);
    testsupport::ServeEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(shell.openersRunning(), 1);
    EXPECT_EQ(log.told, QStringList()) << "nothing is told before the opener ends";

    // Creating go releases both waiting scripts, including the one left behind by the gone shell.
    QFile(dir.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(apptest::WaitForOpeners(shell));
    EXPECT_EQ(log.told, QStringList({"slow"}));
}

// Without a path the opener is the desktop's xdg-open, found on PATH.
TEST(DesktopShell, TheDefaultOpenerIsTheOneOnThePath) {
    apptest::FakeOpeners openers;
    // The failing fake opener is copied in as xdg-open, in a folder put first on PATH, so a shell
    // made without a path finds it before any other.
    ASSERT_TRUE(QFile::copy(openers.program(apptest::FakeOpeners::Outcome::Fails),
                            QDir(openers.folder()).filePath(QStringLiteral("xdg-open"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(openers.folder()) + ':' + path);
    FailureLog log;
    {
        // The shell lives in its own scope so it has ended before PATH is put back.
        app::DesktopShell shell;
        shell.openUrl(QStringLiteral("mailto:info@example.com"), log.tell(QStringLiteral("mail")));
        EXPECT_TRUE(apptest::WaitForOpeners(shell));
    }
    qputenv("PATH", path);
    EXPECT_EQ(openers.targets(), QStringList({"mailto:info@example.com"}));
    EXPECT_EQ(log.told, QStringList({"mail"}));
}

TEST(DesktopShell, ProgramsStartInTheirFolder) {
    QTemporaryDir dir;
    app::DesktopShell shell;
    // A program starts in its own folder and gets its arguments.
    const QString script = dir.filePath(QStringLiteral("restart.sh"));
    // The script writes started.txt by a relative path, so the file lands in dir only if the
    // program runs in its own folder.
    ASSERT_TRUE(apptest::WriteScript(script, "echo \"$1\" > started.txt\n"));
    // A program that does not exist is refused with false.
    EXPECT_FALSE(shell.startProgram(dir.filePath(QStringLiteral("missing.sh"))));
    ASSERT_TRUE(shell.startProgram(script, {QStringLiteral("lite")}));
    QFile started(dir.filePath(QStringLiteral("started.txt")));
    QElapsedTimer clock;
    clock.start();
    // startProgram returns before the script has written its line, so the file is polled for up to
    // five seconds until it has content.
    while (!(started.exists() && started.size() > 0) && clock.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("lite\n"));
}

} // namespace
