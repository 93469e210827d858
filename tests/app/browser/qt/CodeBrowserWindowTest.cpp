// The code database browser's view on the tests' fixture code library: typing into
// the factory model filter with automatic search, Reset, the option check boxes
// writing config.ini (and creation writing nothing), Escape closing the modal
// form, the names the form translation finds, and the form with its code
// search on each tab on a laptop's screen and on a small second screen. With
// QUZ_SCREENSHOT_DIR set, a picture of each page and of the brand list on the
// default code library is written there.
#include "app/browser/CodeBrowserWindow.h"
#include "app/dialogs/BrandInput.h"
#include "app/online/LoginDialogLogic.h"
#include "app/online/ShareDownloadLogic.h"
#include "app/search/KeySearch.h"
#include "app/search/LearningSearch.h"
#include "app/search/TransmittingSearch.h"
#include "app/support/BrowserFakes.h"

#include "data/CodeLibrary.h"
#include "platform/screen/ScreenRoom.h"
#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"
#include "support/OffscreenScreen.h"
#include "support/ScopedAppPath.h"
#include "support/ShownToolTip.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"
#include "support/WindowOnScreen.h"
#include "userdata/UserDatabase.h"
#include "widgets/TextTabStrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// The screen of a small laptop, where the form with the lists and a search
// fits, and to its right a small one, where they scroll.
const testsupport::OffscreenScreen screens({{1366, 768}, {800, 600}});

// A small user database index and shared list beside the default library.
MyDatabaseCatalogue SampleMyDatabase() {
    MyDatabaseCatalogue index;
    index.Devices = {"TV", "DVD", "AUDIO"};
    index.Brands = {{"SONY", 0}, {"\xB3\xA4\xBA\xE7", 3}, {"PHILIPS", 4}}; // 长虹
    index.Models = {{0, "KV-21.A", 0, 1, 0},
                    {0, "Bedroom TV", 0, 2, 1},
                    {0, "DVP-NS315", 1, 3, 2},
                    {1, "\xB2\xCA\xB5\xE7 32", 0, 4, 3},
                    {2, "FR975", 2, 5, 4}};
    return index;
}

std::vector<online::ShareItem> SampleShares() {
    return {{101, "TV", "SONY", "KV-29FX20", "anna"},
            {102, "TV", "SONY", "KDL-40W705B", "ben"},
            {103, "DVD", "SONY", "DVP-NS315", "chen"},
            {104, "SAT", "\xB3\xA4\xBA\xE7", "SAT-9", "\xC1\xF5"}, // 长虹, 刘
            {105, "AUDIO", "YAMAHA", "RX-V473", "dora"}};
}

template <class Control> Control* Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QLatin1String(name));
    if (control == nullptr)
        qWarning("no control %s", name);
    return control;
}

// The controls of the form's row that a user must reach: the search's tabs,
// the selection buttons, the search options and the embedded search with its
// buttons. What of them lies out of reach when each is scrolled to, with the
// form's frame off its screen.
QStringList OutOfReachOnTheForm(app::CodeBrowserWindow& form) {
    std::vector<QWidget*> controls{Find<QWidget>(form, "tcCodeSearchTabs")};
    for (const char* name :
         {"btnactSelected", "btnactnSelectedAl", "Edit7", "CheckBox1", "CheckBox2", "CheckBox3"})
        controls.push_back(Find<QWidget>(*form.codeListPanel(), name));
    if (QWidget* search = form.embeddedSearch()) {
        controls.push_back(search);
        for (QAbstractButton* button : search->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(search))
                controls.push_back(button);
    } else {
        controls.push_back(nullptr);
    }
    QStringList problems{testsupport::FrameOffScreen(form)};
    for (QWidget* control : controls)
        problems << (control ? testsupport::OutOfReach(*control) : QStringLiteral("a control is missing"));
    problems.removeAll(QString());
    return problems;
}

// Shows the form modally, as F5 does, and opens its code search on the tabs
// `tabs` in turn: what `check` finds wrong with the form on each tab, after
// `opening` had the form before the search opened.
QStringList ProblemsOnEachTab(app::CodeBrowserWindow& window, const std::vector<int>& tabs,
                              const std::function<void(QWidget& form)>& opening,
                              const std::function<QStringList(QWidget& form)>& check) {
    QStringList problems;
    QTimer::singleShot(0, &window, [&] {
        QWidget* form = QApplication::activeModalWidget();
        opening(*form);
        QTest::mouseClick(Find<QPushButton>(window, "btnOpenSearch"), Qt::LeftButton);
        for (const int tab : tabs) {
            Find<QTabBar>(window, "tcCodeSearchTabs")->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (const QString& problem : check(*form))
                if (!problem.isEmpty())
                    problems << QStringLiteral("on tab %1: %2").arg(tab).arg(problem);
        }
        form->close();
    });
    window.showModal();
    return problems;
}

} // namespace

class CodeBrowserWindowTest : public QObject {
    Q_OBJECT

    struct Ports : apptest::BrowserFakes {
        apptest::FakeTexts texts;
        app::CodeBrowserLogic::Ports ports() { return BrowserFakes::ports(texts); }
    };

    // The browser over the default library, a user database index of its own
    // and a program folder of its own for config.ini.
    struct Browser {
        // Over the code list `factory` (the fixture library when none).
        explicit Browser(const QByteArray& configText = {}, CodeCatalogue* factory = nullptr)
            : app(dir.path()) {
            if (!configText.isEmpty()) {
                QFile file(configPath());
                if (file.open(QIODevice::WriteOnly))
                    file.write(configText);
            }
            if (factory != nullptr)
                context.remoteDb = factory;
            BuildSearchNames(ignoreChars, *context.remoteDb);
            context.myDatabaseIndex = &index;
            context.ignoreChars = &ignoreChars;
            fakes.texts.texts[49] = QStringLiteral("All types");
            fakes.texts.texts[74] = QStringLiteral("Open Search");
            fakes.texts.texts[75] = QStringLiteral("Close Search");
            fakes.texts.texts[1100] = QStringLiteral("Login");
            fakes.texts.texts[1101] = QStringLiteral("Logout %s Score:%s");
            window = std::make_unique<app::CodeBrowserWindow>(context, fakes.ports(), fakes.share());
            fakes.serve(window->searchServices());
        }
        QString configPath() const { return QDir(dir.path()).filePath(QStringLiteral("config.ini")); }
        QByteArray config() const {
            QFile file(configPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }

        QTemporaryDir dir;
        testsupport::ScopedAppPath app;
        MyDatabaseCatalogue index = SampleMyDatabase();
        std::string ignoreChars = " -.";
        app::AppContext context;
        Ports fakes;
        std::unique_ptr<app::CodeBrowserWindow> window;
    };

    // The browser over the program's default code library.
    struct DefaultLibraryBrowser {
        CodeCatalogue library;
        bool loaded = LoadRemoteDb(testsupport::BuiltAppDir() + QStringLiteral("data/remote.db"), library) ==
                      kRemoteDbLoaded;
        Browser browser{{}, &library};
    };

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        QVERIFY(library_.Loaded());
    }

    void controlsCarryTheirNames() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        QCOMPARE(window.objectName(), QStringLiteral("frmCodeList"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Remote Database"));
        for (const char* name :
             {"pnlCodeList",  "tabDatabase",   "PageControl1",   "step1",          "step2",
              "TabSheet1",    "CheckListBox1", "CheckListBox2",  "CheckListBox3",  "Edit1",
              "Edit2",        "Edit3",         "Edit4",          "Edit5",          "Edit6",
              "Edit7",        "ListBox1",      "ListBox2",       "ListBox3",       "tsGrid1",
              "tsGrid2",      "tsGrid3",       "BitBtn1",        "BitBtn2",        "BitBtn4",
              "BitBtn5",      "BitBtn7",       "BitBtn9",        "CheckBox1",      "CheckBox2",
              "CheckBox3",    "actSelected",   "actnSelectedAl", "Button1",        "Button2",
              "Button3",      "btnOpenSearch", "PopupMenu1",     "PopupMenu2",     "labLogin",
              "imgNew",       "SpeedButton1",  "SpeedButton5",   "SpeedButton6",   "SpeedButton7",
              "SpeedButton8", "apedSysAdd",    "spedAddMy",      "actAddToMydata", "actCopyNew",
              "actRenameMy",  "actDelFromMy",  "actonUpLoad",    "actEditMy"})
            QVERIFY2(window.findChild<QObject*>(QLatin1String(name)) != nullptr, name);
        // The database tab strip shows the pages' captions, the factory page current.
        auto* tabs = Find<TextTabStrip>(window, "tabDatabase");
        QCOMPARE(tabs->tabs(), (QStringList{QStringLiteral("My Database"), QStringLiteral("Factory Database"),
                                            QStringLiteral("Internet Shared Database")}));
        QCOMPARE(tabs->tabIndex(), 1);
    }

    void automaticSearchFillsTheGridAndResetEmptiesIt() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        window.show();
        auto* model = Find<QLineEdit>(window, "Edit2");
        auto* grid = Find<QTableView>(window, "tsGrid2");
        auto* brands = Find<QListView>(window, "ListBox1");
        QVERIFY(model && grid && brands);

        QTest::mouseClick(Find<QCheckBox>(window, "CheckBox1"), Qt::LeftButton);
        QVERIFY(window.logic().autoSearch());
        QTest::keyClicks(model, QStringLiteral("KV21A"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, app::GridModel).data().toString(), QStringLiteral("KV-21.A"));
        QCOMPARE(brands->currentIndex().data().toString(), QStringLiteral("SONY"));
        QCOMPARE(grid->currentIndex().row(), 0);

        QTest::mouseClick(Find<QPushButton>(window, "BitBtn4"), Qt::LeftButton);
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(model->text().isEmpty());
        QCOMPARE(brands->model()->rowCount(), int(RemoteDb.Brands.size()));
        QVERIFY(!brands->currentIndex().isValid());

        // A brand clicked lists its models.
        QTest::mouseClick(brands->viewport(), Qt::LeftButton, {},
                          brands->visualRect(brands->model()->index(0, 0)).center());
        QVERIFY(grid->model()->rowCount() > 0);
    }

    void optionClicksWriteTheirKeysAndCreationNone() {
        const QByteArray stored = "; kept as it is\r\n[Config]\r\nBrandLeft=1\r\n";
        Browser browser(stored);
        app::CodeBrowserWindow& window = *browser.window;
        QCOMPARE(browser.config(), stored);
        window.show();
        QVERIFY(Find<QCheckBox>(window, "CheckBox2")->isChecked());
        QTest::mouseClick(Find<QCheckBox>(window, "CheckBox2"), Qt::LeftButton);
        QVERIFY(!window.logic().brandLeft());
        QVERIFY(browser.config().contains("BrandLeft=0"));
        QTest::mouseClick(Find<QCheckBox>(window, "CheckBox3"), Qt::LeftButton);
        QVERIFY(browser.config().contains("TypeByPage=1"));
        auto* ignored = Find<QLineEdit>(window, "Edit7");
        ignored->selectAll();
        QTest::keyClicks(ignored, QStringLiteral("-"));
        QCOMPARE(browser.ignoreChars, std::string("-"));
        QVERIFY(browser.config().contains("ignore=2D"));
    }

    void escapeClosesTheModalForm() {
        Browser browser;
        bool pressed = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal != nullptr);
            QTest::keyClick(modal, Qt::Key_Escape);
            pressed = true;
        });
        QVERIFY(!browser.window->showModal());
        QVERIFY(pressed);
        QVERIFY(!browser.window->isVisible());
    }

    void okClosesTheModalFormOnlyWithACurrentRow() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        QTimer::singleShot(0, this,
                           [&] { QTest::mouseClick(Find<QPushButton>(window, "Button1"), Qt::LeftButton); });
        QVERIFY(window.showModal()); // the first brand's first model is current
        window.logic().ResetClick(app::BrowserPage::Factory);
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(Find<QPushButton>(window, "Button1"), Qt::LeftButton);
            QVERIFY(window.isVisible()); // no row: the form stays
            QTest::mouseClick(Find<QPushButton>(window, "Button2"), Qt::LeftButton);
        });
        QVERIFY(!window.showModal());
    }

    void databaseActionsFollowTheirPagesAndTheLoginLabelLogsIn() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        app::CodeBrowserLogic& logic = window.logic();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto enabled = [&window](const char* action) { return Find<QAction>(window, action)->isEnabled(); };
        // The factory page is current with a row: adding works, the shared list's "Update" not.
        QVERIFY(enabled("actAddToMydata"));
        QVERIFY(!Find<QToolButton>(window, "SpeedButton1")->isEnabled());
        for (const char* action : {"actCopyNew", "actRenameMy", "actDelFromMy", "actonUpLoad", "actEditMy"})
            QVERIFY2(enabled(action), action);
        // The My Database grid's menu ends with the entry's actions.
        const QList<QAction*> menu = Find<QMenu>(window, "PopupMenu1")->actions();
        QCOMPARE(menu.size(), 5);
        QVERIFY(menu[0]->isSeparator());
        QCOMPARE(menu[1]->objectName(), QStringLiteral("actCopyNew"));
        QCOMPARE(menu[4]->objectName(), QStringLiteral("actonUpLoad"));

        logic.PageControl1Change(int(app::BrowserPage::MyDatabase));
        QVERIFY(!enabled("actAddToMydata"));
        logic.PageControl1Change(int(app::BrowserPage::Shared)); // no saved list, the download cancelled
        QCOMPARE(browser.fakes.dialogs.count<app::ShareDownloadRequest>(), 1);
        QVERIFY(Find<QToolButton>(window, "SpeedButton1")->isEnabled());
        QVERIFY(!enabled("actAddToMydata")); // nothing listed
        logic.ResetClick(app::BrowserPage::MyDatabase);
        QVERIFY(!enabled("actCopyNew"));

        browser.fakes.dialogs.answer<app::ShareLoginRequest>([&browser](app::ShareLoginRequest&) {
            browser.fakes.offline.login.UserName = QStringLiteral("walker");
            browser.fakes.offline.login.LoggedIn = true;
            browser.fakes.offline.login.Score = 23;
            return true;
        });
        auto* label = Find<QLabel>(window, "labLogin");
        QCOMPARE(label->text(), QStringLiteral("Login"));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Logout walker Score:23"));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Login"));
        QCOMPARE(browser.fakes.dialogs.count<app::ShareLoginRequest>(), 1);
    }

    // "PROJECTRXYZ" typed as the device in Rename Info: the box takes the 8
    // bytes of a device type, and the entry and the browser's list keep what
    // the box showed.
    void renameInfoStoresTheDeviceAsTheBoxShowsIt() {
        Browser browser;
        MyDatabaseEntry entry;
        entry.Id = "1";
        entry.Device = "TV";
        entry.Brand = "SONY";
        entry.Model = "KV-1";
        QVERIFY(SaveMyDatabaseFile(MyDatabasePath(), {entry}).ok());
        LoadMyDatabaseIndex(browser.index);
        app::CodeBrowserWindow& window = *browser.window;
        app::CodeBrowserLogic& logic = window.logic();
        logic.MyDatabaseChanged();
        logic.PageControl1Change(int(app::BrowserPage::MyDatabase));
        logic.BrandClick(app::BrowserPage::MyDatabase, 0);
        logic.GridRowChanged(app::BrowserPage::MyDatabase, 0);
        QCOMPARE(logic.currentItem(app::BrowserPage::MyDatabase), 0);

        // The dialog served as the program serves it, typed into once open.
        QString shown;
        QString answered;
        browser.fakes.dialogs.answer<app::RemoteInfoRequest>([&](app::RemoteInfoRequest& request) {
            QTimer::singleShot(0, this, [&shown] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                auto* device = Find<QLineEdit>(*dialog, "iptcmbDev");
                QCOMPARE(device->text(), QStringLiteral("TV"));
                device->selectAll();
                QTest::keyClicks(device, QStringLiteral("PROJECTRXYZ"));
                shown = device->text();
                QTest::mouseClick(Find<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
            });
            const bool accepted =
                app::InputRemoteInfo(request, &window, {browser.fakes.texts, browser.fakes.prompts});
            answered = request.device;
            return accepted;
        });
        QAction* rename = Find<QAction>(window, "actRenameMy");
        QVERIFY(rename->isEnabled());
        rename->trigger();
        QCOMPARE(browser.fakes.dialogs.count<app::RemoteInfoRequest>(), 1);
        QCOMPARE(shown, QStringLiteral("PROJECTR"));
        QCOMPARE(answered, QStringLiteral("PROJECTR"));
        MyDatabaseItems items;
        QCOMPARE(LoadMyDatabase(MyDatabasePath(), items), kMyDbLoaded);
        QCOMPARE(items.size(), std::size_t{1});
        QCOMPARE(items[0].Device, std::string("PROJECTR"));
        QCOMPARE(items[0].Brand + " " + items[0].Model, std::string("SONY KV-1"));
        QCOMPARE(browser.index.Devices, std::vector<std::string>{"PROJECTR"});
    }

    // The hint of a grid that lists a search's codes comes from the language
    // texts: markup in it reads as it stands.
    void theScopeHintShowsAsItStands() {
        Browser browser;
        const QString hint = QStringLiteral("<b>Only</b> the <a href=\"x\">found</a> codes");
        browser.fakes.texts.texts[81] = hint;
        app::CodeBrowserWindow& window = *browser.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.logic().ApplySearchScope(app::BrowserPage::Factory, {0});
        auto* grid = Find<QTableView>(window, "tsGrid2");
        QCOMPARE(testsupport::ShownToolTip(grid, {2, 2}), hint);
    }

    void theBadgeStandsAtTheEndOfTheDatabaseTabs() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* badge = Find<QLabel>(window, "imgNew");
        QVERIFY(!badge->isVisible());
        window.sharedPage().ShowShareNewBadge(4); // no list saved yet
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->parentWidget(), Find<TextTabStrip>(window, "tabDatabase"));
        QCOMPARE(badge->x(), Find<TextTabStrip>(window, "tabDatabase")->tabsWidth());
    }

    // The pages on the program's default code library.
    void pictureOfEveryPage() {
        DefaultLibraryBrowser shown;
        QVERIFY(shown.loaded);
        Browser& browser = shown.browser;
        app::CodeBrowserWindow& window = *browser.window;
        app::CodeBrowserLogic& logic = window.logic();
        window.sharedPage().ShowShareNewBadge(12);
        browser.fakes.offline.login = {QStringLiteral("walker"), {}, true, 23};
        window.sharedPage().UpdateLoginLabel();
        logic.ShareListLoaded(SampleShares());
        window.resize(660, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        logic.PageControl1Change(int(app::BrowserPage::MyDatabase));
        logic.BrandClick(app::BrowserPage::MyDatabase, 1); // PHILIPS, SONY, 长虹
        QCOMPARE(logic.grid(app::BrowserPage::MyDatabase).rowCount(), 3);
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-browser-my-database.png")));

        logic.PageControl1Change(int(app::BrowserPage::Factory));
        logic.setAutoSearch(true);
        QTest::keyClicks(Find<QLineEdit>(window, "Edit2"), QStringLiteral("sony"));
        QVERIFY(logic.grid(app::BrowserPage::Factory).rowCount() > 0);
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-browser-factory.png")));

        logic.PageControl1Change(int(app::BrowserPage::Shared));
        QCOMPARE(logic.grid(app::BrowserPage::Shared).rowCount(), 3); // the first brand, SONY
        QVERIFY(!Find<QPushButton>(window, "Button1")->isEnabled());
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-browser-shared.png")));
    }

    // The factory page's brand list on the default library: makers only, the
    // remotes of no known maker under one brand "Unknown", chosen here.
    void pictureOfTheBrandList() {
        DefaultLibraryBrowser shown;
        QVERIFY(shown.loaded);
        app::CodeBrowserWindow& window = *shown.browser.window;
        window.resize(660, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        app::CodeBrowserLogic& logic = window.logic();
        logic.PageControl1Change(int(app::BrowserPage::Factory));

        auto* list = Find<QListView>(window, "ListBox1");
        const QModelIndexList unknown = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                             QStringLiteral("Unknown"), 1, Qt::MatchExactly);
        QCOMPARE(unknown.size(), 1);
        list->setCurrentIndex(unknown[0]);
        list->scrollTo(unknown[0], QAbstractItemView::PositionAtCenter);
        const app::BrandItem* chosen = logic.selectedBrandItem(app::BrowserPage::Factory);
        QVERIFY(chosen != nullptr);
        QCOMPARE(logic.grid(app::BrowserPage::Factory).rowCount(),
                 ModelRunLength(shown.library, chosen->brand));
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-browser-brands.png")));
    }

    // The search panel opened by its button: the key search embedded beside the
    // lists, the shared page's tab hidden; a code assigned from the factory
    // grid, a key marked and the scope applied turn the grid yellow and empty
    // the model filter. A picture of each tab whose search exists.
    void searchPanelWithTheKeySearchScopesTheFactoryGrid() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        // The default pictures and glyphs come from the built program folder.
        const testsupport::ScopedAppPath program(testsupport::BuiltAppDir(), browser.dir.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tabs = Find<TextTabStrip>(window, "tabDatabase");
        auto* panel = Find<QWidget>(window, "tcCodeSearch");
        auto* button = Find<QPushButton>(window, "btnOpenSearch");
        QVERIFY(!panel->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Close Search"));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(tabs->tabs().size(), 2);
        auto* search = qobject_cast<app::KeySearch*>(window.embeddedSearch());
        QVERIFY(search != nullptr);

        QVERIFY(window.logic().grid(app::BrowserPage::Factory).rowCount() > 0);
        search->browserSelectionChanged();
        auto* assign = search->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        QVERIFY(assign->isEnabled());
        QTest::mouseClick(assign, Qt::LeftButton);
        QVERIFY(!search->findChild<QLabel*>(QStringLiteral("labCode"))->text().isEmpty());
        KeyAreaModel& keys = search->picture().Keys();
        int key = 0;
        while (key < keys.KeyCount() && !keys.GetKeyCode(key).HasCode())
            ++key;
        QVERIFY(key < keys.KeyCount());
        search->picture().SetActiveKey(key);
        emit search->picture().keyPressed(key);
        QTest::mouseClick(search->findChild<QCheckBox*>(QStringLiteral("CheckBox1")), Qt::LeftButton);
        QVERIFY(keys.KeyChecked(key));
        QVERIFY(search->resultList().model()->rowCount() > 0);
        QCoreApplication::processEvents(); // the scroll bars of the form's new size settle
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-browser-key-search.png")));

        Find<QLineEdit>(window, "Edit2")->setText(QStringLiteral("typed"));
        QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("BitBtn15")), Qt::LeftButton);
        QVERIFY(window.logic().scope().isOn());
        auto* grid = Find<QTableView>(window, "tsGrid2");
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(grid->toolTip(), apptest::FakeTexts::DefaultText(81));
        QVERIFY(Find<QLineEdit>(window, "Edit2")->text().isEmpty());

        // The other tabs (their pictures come from the program's own start).
        for (int tab = 1; tab < app::kSearchKindCount; ++tab) {
            Find<QTabBar>(window, "tcCodeSearchTabs")->setCurrentIndex(tab);
            QCOMPARE(window.searchPanel().tab(), tab);
            if (tab == int(app::SearchKind::Transmitting))
                QVERIFY(qobject_cast<app::TransmittingSearch*>(window.embeddedSearch()) != nullptr);
            if (tab == int(app::SearchKind::Learning))
                QVERIFY(qobject_cast<app::LearningSearch*>(window.embeddedSearch()) != nullptr);
            QCoreApplication::processEvents();
            QVERIFY(window.embeddedSearch() != nullptr);
        }

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Open Search"));
        QVERIFY(window.embeddedSearch() == nullptr);
        QCOMPARE(tabs->tabs().size(), 3);
    }

    // The code search as the program shows it, its lists docked in the main
    // window: in a font larger than the one the form was designed for, the
    // picture of every search shows whole at the form's first size, and grows
    // with the form.
    void searchPicturesShowWholeAndGrowWithTheForm() {
        const QFont designed = QApplication::font();
        QFont larger = designed;
        larger.setPointSizeF(designed.pointSizeF() * 1.4);
        QApplication::setFont(larger);
        const struct Restore {
            QFont font;
            ~Restore() { QApplication::setFont(font); }
        } restore{designed};
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        const testsupport::ScopedAppPath program(testsupport::BuiltAppDir(), browser.dir.path());
        QWidget mainWindow;
        (new QVBoxLayout(&mainWindow))->addWidget(window.codeListPanel());
        window.searchPanel().OpenCodeSearch();

        // The part of the picture's widget where it shows the picture, all of
        // it on the screen at no less than its own size.
        const auto shownWhole = [](const KeyAreaPicture& picture) {
            const QRect shown = picture.PictureRect();
            return shown.width() >= picture.PictureSize().width() &&
                   (QRegion(shown) - picture.visibleRegion()).isEmpty();
        };
        // Checked while the form is up, asserted once it closed.
        std::vector<bool> wholeAtFirstSize;
        QString offScreen; // the form, wider than the screen's room, with its frame
        bool wholeWhenGrown = false;
        bool grew = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* form = QApplication::activeModalWidget();
            for (int tab = 0; tab < app::kSearchKindCount; ++tab) {
                Find<QTabBar>(window, "tcCodeSearchTabs")->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                wholeAtFirstSize.push_back(window.embeddedSearch() &&
                                           shownWhole(window.embeddedSearch()->picture()));
            }
            offScreen = testsupport::FrameOffScreen(*form);
            if (window.embeddedSearch()) {
                const KeyAreaPicture& picture = window.embeddedSearch()->picture();
                const QRect firstSize = picture.PictureRect();
                form->resize(form->width() + 300, form->height() + 300);
                QCoreApplication::processEvents();
                wholeWhenGrown = shownWhole(picture);
                grew = picture.PictureRect().width() > firstSize.width();
            }
            form->close();
        });
        window.showModal();
        QCOMPARE(wholeAtFirstSize, std::vector<bool>(app::kSearchKindCount, true));
        QVERIFY2(offScreen.isEmpty(), qPrintable(offScreen));
        QVERIFY(wholeWhenGrown);
        QVERIFY(grew);
    }

    // The code search as the program shows it for F5, its lists docked in the
    // main window, on the small laptop's screen where the user moved it: the
    // search opened and each of its tabs chosen in turn, the form grows where
    // it stands to what the lists and the search ask for, never shrinking, and
    // shows them whole without a scroll bar.
    void everySearchShowsWholeWhereTheScreenHasRoom() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        const testsupport::ScopedAppPath program(testsupport::BuiltAppDir(), browser.dir.path());
        QWidget mainWindow;
        (new QVBoxLayout(&mainWindow))->addWidget(window.codeListPanel());

        QPoint moved;
        QSize before;
        const QStringList problems = ProblemsOnEachTab(
            window,
            {int(app::SearchKind::Key), int(app::SearchKind::Transmitting), int(app::SearchKind::Learning),
             int(app::SearchKind::Key)},
            [&](QWidget& form) {
                moved = form.screen()->availableGeometry().topLeft() + QPoint(30, 20);
                form.move(moved);
                before = form.size();
            },
            [&](QWidget& form) {
                QStringList found = OutOfReachOnTheForm(window);
                found << testsupport::ScrolledInWindow(form);
                if (form.pos() != moved)
                    found << QStringLiteral("the form left its place");
                if (form.width() < before.width() || form.height() < before.height())
                    found << QStringLiteral("the form shrank");
                before = form.size();
                return found;
            });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The code search on a screen too small for it, right of the first: the
    // form opened from the main window there stays wholly on that screen, with
    // its frame, as it grows with the search; the lists and every tab's search
    // are reached by scrolling.
    void everySearchIsReachedOnASmallSecondScreen() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        const testsupport::ScopedAppPath program(testsupport::BuiltAppDir(), browser.dir.path());
        QScreen* small = QGuiApplication::screens().at(1);
        QWidget mainWindow;
        (new QVBoxLayout(&mainWindow))->addWidget(window.codeListPanel());
        mainWindow.setScreen(small);
        mainWindow.setGeometry(QRect(small->geometry().topLeft() + QPoint(40, 60), QSize(600, 400)));
        mainWindow.show();
        mainWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

        const QStringList problems = ProblemsOnEachTab(
            window,
            {int(app::SearchKind::Key), int(app::SearchKind::Transmitting), int(app::SearchKind::Learning)},
            [](QWidget&) {},
            [&](QWidget& form) {
                QStringList found = OutOfReachOnTheForm(window);
                if (form.screen() != small)
                    found << QStringLiteral("the form left its screen");
                // Too narrow for the row, the form still takes the height its
                // scroll bar below the row needs, where the screen has it.
                const auto* row = Find<QScrollArea>(form, "scrFormRow");
                if (row->verticalScrollBar()->isVisible() &&
                    form.height() < platform::RoomOnScreen(small).height())
                    found << QStringLiteral("the row scrolls up and down on a form %1 high, in a room of %2")
                                 .arg(form.height())
                                 .arg(platform::RoomOnScreen(small).height());
                return found;
            });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The code search closed with its learning tab open: the search closes
    // with the form, and the device is the main window's again until the
    // browser shows once more.
    void closedBrowserGivesTheLearnerBack() {
        Browser browser;
        app::CodeBrowserWindow& window = *browser.window;
        apptest::FakeDevice& device = browser.fakes.device;
        device.open = true;
        device.matched = 5;
        std::vector<bool> mainWindowChanges;
        device.setChangeHandler([&](bool connected) { mainWindowChanges.push_back(connected); });

        for (int showing = 1; showing <= 2; ++showing) {
            window.searchPanel().OpenCodeSearch();
            Find<QTabBar>(window, "tcCodeSearchTabs")->setCurrentIndex(int(app::SearchKind::Learning));
            QVERIFY(qobject_cast<app::LearningSearch*>(window.embeddedSearch()) != nullptr);
            bool learningWhileShown = false;
            QTimer::singleShot(0, this, [&] {
                learningWhileShown = device.learning;
                device.plug(true);
                QApplication::activeModalWidget()->close();
            });
            QVERIFY(!window.showModal());
            QVERIFY(learningWhileShown);
            QVERIFY(!window.searchPanel().isOpen());
            QVERIFY(!device.learning);
            QCOMPARE(device.exits, showing);
            device.plug(false);
            device.plug(true);
            QCOMPARE(mainWindowChanges, (std::vector<bool>{false, true}));
            mainWindowChanges.clear();
        }
        QCoreApplication::processEvents(); // the closed search's answer to its last plug comes to nothing
        QVERIFY(!device.learning);
    }

private:
    testsupport::ScopedFixtureLibrary library_;
};

QTEST_MAIN(CodeBrowserWindowTest)
#include "CodeBrowserWindowTest.moc"
