// The main window's menu commands without the window: the language menu, the
// settings applied after Configuration, Help on the default data set and the
// switch to the other edition.
#include "app/mainwindow/MainMenuLogic.h"
#include "app/dialogs/SettingsDialogLogic.h"
#include "app/shared/Settings.h"
#include "app/support/FakeCodeBrowser.h"
#include "app/support/FakeOpeners.h"
#include "app/support/FakePorts.h"

#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "data/LanguageTexts.h"
#include "platform/IniFile.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::MainMenuLogic;
using apptest::FakeShell;
using apptest::FakeTexts;

struct RecordingMenuView : app::MainMenuView {
    QString translateWindow() override {
        ++translations;
        return QStringLiteral("Telvora");
    }
    void setWindowCaption(const QString& text) override { caption = text; }
    void setLanguageItems(const QStringList& names) override { languageMenus.push_back(names); }
    void setEditionItemsVisible(bool visible) override { editionItems = visible; }
    void closeWindow() override { ++closed; }

    int translations = 0;
    QString caption;
    std::vector<QStringList> languageMenus;
    // Starts true, so the edition test passes only if FormCreate actively hides the items.
    bool editionItems = true;
    int closed = 0;
};

// A file that cannot be opened reads as an empty array, so comparing bytes also works when
// config.ini is absent.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainMenuLogicTest : public ::testing::Test {
protected:
    // The fake browser is attached here, so language and settings changes can be checked on its
    // counters.
    MainMenuLogicTest() { logic.setCodeBrowser(&browser); }

    // Points the context at this fixture's own options and ignore string, so anything the logic
    // writes through the context can be read back from those members.
    app::AppContext contextOfTest() {
        app::AppContext c;
        c.options = &options;
        c.ignoreChars = &ignoreChars;
        return c;
    }

    QString configFile() const { return userFolder.filePath(QStringLiteral("config.ini")); }

    QTemporaryDir programFolder;
    QTemporaryDir userFolder;
    // Members are built in declaration order. This redirect uses both temporary folders, so it
    // must come after them, and logic must stay last because it holds references to the members
    // above it.
    testsupport::ScopedAppPath appPath{programFolder.path(), userFolder.path()};
    app::RunOptions options;
    std::string ignoreChars = " ";
    app::AppContext context = contextOfTest();
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    FakeShell shell;
    apptest::FakeCodeBrowser browser;
    RecordingMenuView view;
    // Counts calls of the callback handed to the logic. The language test reads it as the key
    // table's headings being redone.
    int headings = 0;
    app::DeferredCalls calls;
    MainMenuLogic logic{context, {texts, prompts, dialogs, shell}, view,
                        calls,   QStringLiteral("1.2.3.4"),        [this] { ++headings; }};
};

// Language 1 is saved first, and item 0 is that same language: item n stands for language n+1, as
// the next test shows with item 1 and language 2. The file's bytes are compared before and after,
// with pending events run, to show that nothing is written, nothing is translated and no menu is
// rebuilt.
TEST_F(MainMenuLogicTest, TheActiveLanguageChangesNothing) {
    ASSERT_TRUE(app::ConfigSettings().setLanguage(1));
    const QByteArray before = FileBytes(configFile());
    logic.LanguageMenuClick(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(FileBytes(configFile()), before) << "config.ini is not written";
    EXPECT_EQ(view.translations, 0);
    EXPECT_TRUE(view.languageMenus.empty());
}

// The language is stored at once in both the texts and config.ini, and the window is retranslated.
// The language menu is rebuilt only through a deferred call, so it is still empty until the event
// loop runs.
TEST_F(MainMenuLogicTest, AnotherLanguageIsSavedAndTheWindowTranslatedAndItsMenuMadeAfterTheClick) {
    logic.LanguageMenuClick(1);
    EXPECT_EQ(texts.language, 2);
    EXPECT_EQ(app::ConfigSettings().language(), 2);
    EXPECT_EQ(view.translations, 1);
    EXPECT_EQ(view.caption, "Telvora Lite[1.2.3.4]");
    EXPECT_EQ(headings, 1) << "the key table's headings";
    EXPECT_EQ(browser.translations, 1);
    EXPECT_TRUE(view.languageMenus.empty()) << "not while the clicked item is handled";
    QCoreApplication::processEvents();
    ASSERT_EQ(view.languageMenus.size(), 1u);
    EXPECT_EQ(view.languageMenus[0], texts.names);
}

// The dialog handler reads accept by reference, so the same handler first cancels and then accepts
// with the same saved values.
TEST_F(MainMenuLogicTest, ConfigurationAppliesTheSavedValues) {
    app::SettingsValues saved;
    saved.language = 2;
    saved.ignoreChars = QStringLiteral("-.");
    saved.ignoreKey = false;
    saved.autoIdentify = true;
    saved.autoSearch = true;
    saved.brandLeft = false;
    saved.typeByPage = true;
    bool accept = false;
    dialogs.answer<app::SettingsRequest>([&](app::SettingsRequest& request) {
        request.values = saved;
        return accept;
    });
    logic.Configuration2Click();
    EXPECT_TRUE(browser.searchSettings.empty()) << "Cancel applies nothing";
    EXPECT_EQ(view.translations, 0);

    accept = true;
    logic.Configuration2Click();
    // Each condition is paired with its name, so a failure says which setting was not applied.
    const struct {
        const char* what;
        bool applied;
    } checks[] = {
        {"language", texts.language == 2},
        {"ignored characters", ignoreChars == "-."},
        {"IgnoreKey", !options.IgnoreKey},
        {"AutoIdentify", options.AutoIdentify},
        {"the browser's switches and option reload",
         browser.searchSettings ==
             std::vector<apptest::FakeCodeBrowser::SearchSettings>{{true, false, true}}},
        {"the language", view.translations == 1 && browser.translations == 1 && headings == 1},
    };
    for (const auto& check : checks)
        EXPECT_TRUE(check.applied) << check.what;
}

// Runs against the built program folder so that real help pages exist. For both languages and both
// modes, texts 50 and 69 are copied from the default Language.ini, and Help must open exactly one
// file that exists, without any message.
TEST_F(MainMenuLogicTest, HelpOpensAPageOfTheDefaultDataSetInEachLanguageAndMode) {
    testsupport::ScopedAppPath builtProgram(testsupport::BuiltAppDir(), userFolder.path());
    const MessageTextFile defaultTexts([] { return testsupport::BuiltAppDir() + "data/Language.ini"; });
    for (int language : {1, 2})
        for (bool usb : {false, true}) {
            texts.texts[50] = defaultTexts.Text(50, language);
            texts.texts[69] = defaultTexts.Text(69, language);
            options.UsbMode = usb;
            shell.calls.clear();
            logic.Help2Click();
            ASSERT_EQ(shell.calls.size(), 1u);
            EXPECT_EQ(shell.calls[0].kind, FakeShell::Kind::File);
            EXPECT_TRUE(QFileInfo(shell.calls[0].target).isFile())
                << language << " " << usb << " " << shell.calls[0].target.toStdString();
        }
    EXPECT_TRUE(prompts.shown.empty());
}

// The desktop's opener is a fake program: one that opens, one that exits 3 as
// the opener does without a browser, one that crashes, and none at all.
TEST_F(MainMenuLogicTest, HelpTheDesktopDidNotOpenNamesItsPage) {
    using Outcome = apptest::FakeOpeners::Outcome;
    // Text 50 names the page, which is looked up under the program folder's help directory. Text
    // 1085 is the error format, whose %s becomes the page path in native separators.
    texts.texts[50] = QStringLiteral("Help.html");
    texts.texts[1085] = QStringLiteral("No help: %s");
    const QString page = programFolder.filePath(QStringLiteral("help/Help.html"));
    const QString told = QStringLiteral("No help: ") + QDir::toNativeSeparators(page);
    apptest::FakeOpeners openers;
    const struct {
        Outcome opener;
        bool pageExists;
    } cases[] = {
        {Outcome::Opens, true},   {Outcome::Fails, true},  {Outcome::Crashes, true},
        {Outcome::Missing, true}, {Outcome::Opens, false}, // no page: nothing to open
    };
    // Each case removes the page and recreates it empty only when it should exist. It then builds
    // a fresh DesktopShell around the chosen opener and a logic without a headings callback.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(apptest::FakeOpeners::Name(c.opener)) + (c.pageExists ? "" : ", no page"));
        QFile::remove(page);
        if (c.pageExists) {
            ASSERT_TRUE(QDir(programFolder.path()).mkpath(QStringLiteral("help")));
            ASSERT_TRUE(QFile(page).open(QIODevice::WriteOnly));
        }
        prompts.shown.clear();
        app::DesktopShell desktop(openers.program(c.opener));
        MainMenuLogic help{context, {texts, prompts, dialogs, desktop}, view,
                           calls,   QStringLiteral("1.2.3.4"),          {}};
        help.Help2Click();
        // The failure message can only come once the opener process has ended, so the check waits
        // for it first.
        ASSERT_TRUE(apptest::WaitForOpeners(desktop));
        if (c.opener == Outcome::Opens && c.pageExists) {
            EXPECT_TRUE(prompts.shown.empty());
        } else {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, told);
            EXPECT_EQ(prompts.shown[0].icon, platform::MessageIcon::Error);
        }
    }
    // Only the Opens, Fails and Crashes cases have both an opener program and an existing page,
    // which gives three targets.
    EXPECT_EQ(openers.targets().size(), 3) << "the page went to each opener there is";
}

// FormCreate hides the edition items unless RestartApp.ini sets VersionChanged. It is called again
// after the flag is written, to show the items.
TEST_F(MainMenuLogicTest, TheEditionSwitchClosesOnlyWhenTheRestartProgramStarted) {
    logic.FormCreate();
    EXPECT_FALSE(view.editionItems) << "hidden unless RestartApp.ini says so";
    platform::IniFile restart(userFolder.filePath(QStringLiteral("RestartApp.ini")));
    ASSERT_TRUE(restart.writeBool(u"option", u"VersionChanged", true));
    logic.FormCreate();
    EXPECT_TRUE(view.editionItems);

    // With UsbMode still false, item 1 is the running edition and nothing is launched.
    logic.Lite1Click(1);
    EXPECT_TRUE(shell.calls.empty()) << "the running edition";
    options.UsbMode = true;
    // For both launch results, item 0 writes bVersion 0 and the USB flag to RestartApp.ini and
    // starts RestartApp.exe. The window closes only if the start succeeded; otherwise one message
    // is shown.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        shell.calls.clear();
        shell.result = started;
        prompts.shown.clear();
        logic.Lite1Click(0);
        const platform::IniFile written(userFolder.filePath(QStringLiteral("RestartApp.ini")));
        EXPECT_EQ(written.readInteger(u"option", u"bVersion", -1), 0);
        EXPECT_TRUE(written.readBool(u"option", u"USB", false));
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].kind, FakeShell::Kind::Program);
        EXPECT_TRUE(shell.calls[0].target.endsWith(QStringLiteral("RestartApp.exe")));
        EXPECT_EQ(view.closed, started ? 1 : 0);
        EXPECT_EQ(prompts.shown.size(), started ? 0u : 1u);
    }
}

} // namespace
