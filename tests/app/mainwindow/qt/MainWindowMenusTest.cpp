// The main window's menus on the default data set: the items in their order
// with the hidden ones hidden, a language chosen from the language menu (the
// window and its menu in the other language, the click returning normally),
// and every text of the window translated in each default language. (The
// pictures of the open menus come from a whole session: MainWindowPicturesTest.)
#include "app/mainwindow/MainWindow.h"
#include "app/shared/Settings.h"
#include "app/support/MainWindowFakes.h"
#include "app/support/ProgramFolder.h"

#include "data/AppGlobals.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/WidgetPictures.h"

#include "app/dialogs/AboutBox.h"
#include "app/dialogs/BrandInput.h"
#include "app/dialogs/ExitWaitWindow.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/online/LoginDialog.h"
#include "app/online/ShareDownloadDialog.h"
#include "app/online/UpdateDialog.h"
#include "app/support/FakeSecretStore.h"
#include "app/support/WindowTexts.h"
#include "widgets/WaitBox.h"

#include <QMenu>
#include <QtTest>

#include <map>

// Each slot runs between init and cleanup. It gets a fresh program folder and app path, and starts
// in the first language, so a language chosen in one test does not carry into the next.
class MainWindowMenusTest : public QObject {
    Q_OBJECT

    struct Window {
        // Members are built in declaration order, so codes, options and fakes exist before window
        // is constructed from them, and window must stay the last member. The model source always
        // returns an empty list.
        explicit Window(app::TextPort& texts)
            : window(
                  context(), {texts, fakes.prompts, fakes.device, fakes.waitBox, fakes.dialogs},
                  [] { return std::vector<RemoteModel>(); }, fakes.transferParts()) {}
        // Points a context at this Window's own code set and options. The pointers are only valid
        // while the Window lives. It is called from window's initializer, which works because
        // codes and options are declared and built before it.
        app::AppContext context() {
            app::AppContext c;
            c.codeSet = &codes;
            c.options = &options;
            return c;
        }
        CodeSet codes;
        app::RunOptions options;
        apptest::MainWindowFakes fakes;
        app::MainWindow window;
    };

    // Searches every descendant of the window for a menu with that object name, and returns null
    // when none matches.
    static QMenu* Menu(QWidget& window, const char* name) {
        return window.findChild<QMenu*>(QLatin1String(name));
    }

    // Turns a menu into comparable strings. A separator gives "-", an entry that opens a submenu
    // gives the submenu's object name, and any other entry gives its action's object name. Each
    // gets " (hidden)" when the action is not visible, so a hidden separator reads "- (hidden)".
    static QStringList Items(QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            const QString name = action->isSeparator() ? QStringLiteral("-")
                                 : action->menu()      ? action->menu()->objectName()
                                                       : action->objectName();
            items << name + (action->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        }
        return items;
    }

    // Held by pointer so init can make new ones for every test. Cleanup resets appPath_ before
    // folder_, so the app path is released before the folder it points into goes.
    std::unique_ptr<apptest::ProgramFolder> folder_;
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
    // One text source shared by every Window a test builds; its current language decides the texts
    // those windows show.
    app::LanguageFileTexts texts_;

private slots:
    void init() {
        QVERIFY(testsupport::UseScreenshotFont());
        folder_ = std::make_unique<apptest::ProgramFolder>();
        QVERIFY(folder_->ok());
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(folder_->path(), folder_->userFolder());
        // Languages are numbered from 1, as the loops from 1 or 2 up to languageCount() show.
        texts_.setCurrentLanguage(1);
    }

    void cleanup() {
        // Back to the first language, since aLanguageChosenFromTheMenuTranslatesTheWindow leaves
        // the second one current.
        texts_.setCurrentLanguage(1);
        appPath_.reset();
        folder_.reset();
    }

    void menusHoldTheirItemsInOrder() {
        Window w(texts_);
        // The configuration menu holds a submenu, a separator, one item and the language submenu,
        // in that order.
        QCOMPARE(Items(Menu(w.window, "Configuration1")),
                 QStringList({"menuSetDesModel", "-", "Configuration2", "menuLan"}));
        // With no RestartApp.ini saying the version changed, every entry but UpdateCatlogure1 is
        // hidden, separators included.
        QCOMPARE(Items(Menu(w.window, "Tool1")),
                 QStringList({"Learningmode1 (hidden)", "macSetting (hidden)", "- (hidden)",
                              "UpdateCatlogure1", "- (hidden)", "Progr1 (hidden)", "Lite1 (hidden)"}));
        QCOMPARE(Items(Menu(w.window, "Help1")), QStringList({"Help2", "-", "About1"}));
        // Only the last entry of the file menu is fixed; the entries before Exit1 are not checked.
        QVERIFY(Items(Menu(w.window, "File1")).endsWith(QStringLiteral("Exit1")));
        // The language menu gets its entries after the window is built, so the count is polled
        // until it reaches 2.
        QTRY_COMPARE(Menu(w.window, "menuLan")->actions().size(), 2);
        QVERIFY(w.window.windowTitle().startsWith(QStringLiteral("Telvora Lite[")));
    }

    void theEditionItemsShowWhenRestartAppSaysSo() {
        // RestartApp.ini in the user folder, with VersionChanged set under option, is written
        // before the window is built.
        platform::IniFile restart(UserFilePath(u"RestartApp.ini"));
        QVERIFY(restart.writeBool(u"option", u"VersionChanged", true));
        Window w(texts_);
        const QStringList items = Items(Menu(w.window, "Tool1"));
        // mid(4) skips the learning, mac setting, separator and UpdateCatlogure1 entries. The
        // remaining separator and both edition items are now visible.
        QCOMPARE(items.mid(4), QStringList({"-", "Progr1", "Lite1"}));
        QVERIFY(w.window.findChild<QAction*>(QStringLiteral("Lite1"))->isChecked());
    }

    void aLanguageChosenFromTheMenuTranslatesTheWindow() {
        Window w(texts_);
        // Shown and exposed first, so the menu and title change on a real window.
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QMenu* languages = Menu(w.window, "menuLan");
        QTRY_COMPARE(languages->actions().size(), 2);
        // A QPointer turns null once its action is deleted, which is how the test sees that the
        // menu was rebuilt.
        QPointer<QAction> chinese = languages->actions()[1];
        chinese->trigger(); // returns normally though its menu is made anew
        // The choice reaches both the shared texts and the saved configuration.
        QCOMPARE(texts_.currentLanguage(), 2);
        QCOMPARE(app::ConfigSettings().language(), 2);
        QCOMPARE(Menu(w.window, "File1")->title(), QStringLiteral("文件(&F)"));
        // The old action is deleted later, not inside trigger, so the check polls until the
        // pointer is null.
        QTRY_VERIFY(chinese.isNull());
        // The rebuilt menu again has two entries, and none of them is checked.
        QCOMPARE(languages->actions().size(), 2);
        for (QAction* item : languages->actions())
            QVERIFY(!item->isChecked());
        QVERIFY(w.window.windowTitle().contains(QStringLiteral(" Lite[")));
    }

    // Builds a first-language window, then a new window for each other language. It compares every
    // visible text by name, and counts a text as untranslated when it equals the first-language
    // text of the same name. Names the first window lacks are skipped, and the two language
    // captions are exempt.
    void everyTextOfTheWindowIsTranslated() {
        Window english(texts_);
        const std::map<QString, QString> first = apptest::VisibleTexts(english.window);
        for (int language = 2; language <= texts_.languageCount(); ++language) {
            texts_.setCurrentLanguage(language);
            Window translated(texts_);
            QStringList untranslated;
            for (const auto& [name, text] : apptest::VisibleTexts(translated.window))
                if (first.count(name) && first.at(name) == text &&
                    name != QStringLiteral("Language1.Caption") &&
                    name != QStringLiteral("Language2.Caption"))
                    untranslated << name + " \"" + text + "\"";
            // On failure, the message lists each untranslated name with its text, one per line.
            QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
        }
    }

    void everyTextOfTheDialogsIsTranslated() {
        testsupport::FakeMessageService prompts;
        apptest::FakeShell shell;
        online::NetworkClient network{[] { return online::ConnectionSettings{}; }};
        // Language texts fill some labels; the first language's window title
        // is compared by the window's own title.
        QStringList untranslated = apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::SettingsDialog>(app::SettingsDialogLogic::Ports{texts_, prompts});
        });
        untranslated += apptest::UntranslatedTexts(
            texts_,
            [&] {
                return std::make_unique<app::AboutBox>(
                    app::AppContext{}, app::AboutBoxLogic::Ports{texts_, prompts, shell}, QString());
            },
            {"Label1.Caption", "labNetAddress.Caption",
             "labemail.Caption"}); // the product name and the web address
        untranslated += apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::UpdateDialog>(
                app::UpdateDialogLogic::Ports{texts_, prompts, network, shell});
        });
        apptest::FakeDevice device;
        apptest::FakeWaitBox waitBox;
        apptest::FakeSecretStore secrets;
        online::ShareLogin login;
        online::ShareClient share{network, login, [] { return 0u; }};
        untranslated += apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::BrandInput>(app::BrandInputLogic::Ports{texts_, prompts},
                                                     app::RemoteInfoRequest{});
        });
        untranslated +=
            apptest::UntranslatedTexts(texts_, [&] { return std::make_unique<app::ExitWaitWindow>(device); });
        untranslated += apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::LoginDialog>(
                app::LoginDialogLogic::Ports{texts_, prompts, waitBox, shell, secrets, share}, login,
                [] { return 0u; }, [] { return online::ConnectionSettings{}; });
        });
        untranslated += apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::ShareDownloadDialog>(app::ShareDownloadLogic::Ports{texts_, share},
                                                              app::ShareDownloadMode::List, QString());
        });
        untranslated += apptest::UntranslatedTexts(texts_,
                                                   [] {
                                                       auto box = std::make_unique<WaitBox>();
                                                       // The box shows the message it is given, so its
                                                       // label holds this string rather than a language
                                                       // text.
                                                       box->showMessage(QStringLiteral("Searching..."));
                                                       return box;
                                                   },
                                                   {"Label1.Caption"}); // the caller's text
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
};

QTEST_MAIN(MainWindowMenusTest)
#include "MainWindowMenusTest.moc"
