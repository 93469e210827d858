// The code database browser docked into the main window through the program's
// CodeBrowserPort, on the default data set: its lists filter and select inside
// the main window, "Select Code To All" puts the code on every page of a
// three-page model once the queued requests ran, a double click puts it on the
// current page and moves to the next, the send-to-page items reach their page
// and are enabled with the browser's "Select Code", a page the main window adds
// to My Database shows on the browser's page, and "Select..." and "Code Search"
// show the form modally with the lists in it.
#include "app/browser/CodeBrowserWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ProgramCodeBrowser.h"
#include "app/support/MainWindowFakes.h"
#include "app/support/OfflineShare.h"

#include "data/CodeLibrary.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/TextTabStrip.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class DockedCodeBrowserTest : public QObject {
    Q_OBJECT

    // The main window with the browser docked, over a code set of its own; the
    // model "URC-3 Shift" (three pages) shown with its pages cleared and the
    // factory model filter KV21A typed with automatic search.
    struct DockedWindow {
        static app::AppContext ContextOf(CodeSet& codes, app::RunOptions& options, std::string& ignored) {
            BuildSearchNames(ignored, RemoteDb); // before the browser makes its catalogues
            app::AppContext context;
            context.codeSet = &codes;
            context.options = &options;
            context.ignoreChars = &ignored;
            return context;
        }
        explicit DockedWindow(const std::vector<RemoteModel>& models)
            : window(
                  context, fakes.ports(), [&models] { return models; }, fakes.transferParts()),
              browser(new app::CodeBrowserWindow(context,
                                                 {fakes.texts, fakes.prompts, fakes.dialogs, fakes.waitBox},
                                                 {offline.share, offline.login}, &window)),
              port(*browser, window) {
            browser->logic().setAutoSearch(true);
        }
        // Shows the window with the model and the filter typed; false when the model is missing.
        bool open() {
            if (!window.logic().SelectRemoteModel(kThreePageModel, true, false) || codes.PageCount != 3)
                return false;
            window.logic().ResetDevicePages();
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return false;
            QTest::keyClicks(find<QLineEdit>("Edit2"), QStringLiteral("KV21A"));
            return find<QTableView>("tsGrid2")->model()->rowCount() == 1;
        }
        template <class Control> Control* find(const char* name) {
            return window.findChild<Control*>(QLatin1String(name));
        }

        static constexpr int kThreePageModel = 0x0A0C;
        CodeSet codes;
        app::RunOptions options;
        std::string ignored = " -.";
        app::AppContext context = ContextOf(codes, options, ignored);
        apptest::MainWindowFakes fakes;
        apptest::OfflineShare offline;
        app::MainWindow window;
        QPointer<app::CodeBrowserWindow> browser; // a child of the window
        app::ProgramCodeBrowser port;
    };

    // The code KV-21.A shows on a page.
    static QString Kv21Code() {
        for (const CatalogueModel& model : RemoteDb.Models)
            if (model.Name == "KV-21.A")
                return QString::fromLatin1(DisplayedCode(int(model.DeviceType), model.CodeNumber));
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        QVERIFY(library_.Loaded());
        QVERIFY(!Kv21Code().isEmpty());
    }

    void init() { QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("data"))); }

    void dockedListsFilterAndSelectCodeToAllFillsEveryPage() {
        testsupport::ScopedAppPath app(dir_.path());
        DockedWindow docked(library_.Models());
        QVERIFY(docked.open()); // the docked lists filtered inside the main window
        app::MainWindow& window = docked.window;

        // The lists live in the main window now; the form keeps its buttons.
        QVERIFY(docked.find<QTableView>("tsGrid2")->isVisible());
        QVERIFY(!docked.browser->isVisible());
        QVERIFY(docked.browser->findChild<QTableView*>(QStringLiteral("tsGrid2")) == nullptr);
        auto* toAll = docked.find<QWidget>("btnactnSelectedAl");
        QVERIFY(toAll && toAll->isEnabled());
        QTest::mouseClick(toAll, Qt::LeftButton);
        // Three requests wait for the handler to return; then every page holds the code.
        for (int page = 0; page < 3; ++page)
            QVERIFY(docked.codes.PageCode[std::size_t(page)].empty());
        QCoreApplication::processEvents();
        const QString code = Kv21Code();
        auto* tabs = docked.find<DeviceTabStrip>("IRDeviceTab1");
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(QString::fromStdString(docked.codes.PageCode[std::size_t(page)]), code);
            QCOMPARE(QString::fromStdString(docked.codes.PageModel[std::size_t(page)]),
                     QStringLiteral("KV-21.A"));
            QCOMPARE(tabs->code(page), code);
        }
        QCOMPARE(window.logic().CurPage(), 0);
        QVERIFY(docked.fakes.prompts.shown.empty());
    }

    void doubleClickPutsTheCodeOnTheCurrentPageAndMovesOn() {
        testsupport::ScopedAppPath app(dir_.path());
        DockedWindow docked(library_.Models());
        QVERIFY(docked.open());
        app::MainWindow& window = docked.window;
        auto* grid = docked.find<QTableView>("tsGrid2");
        const QRect row = grid->visualRect(grid->model()->index(0, app::GridModel));
        // A view takes a double click on the item that the press before it hit.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(docked.codes.PageCode[0].empty());
        QCoreApplication::processEvents();
        QCOMPARE(QString::fromStdString(docked.codes.PageCode[0]), Kv21Code());
        QVERIFY(docked.codes.PageCode[1].empty());
        QCOMPARE(window.logic().CurPage(), 1);

        // The factory grid's menu sends the code to the page its item names.
        auto* menu = docked.browser->gridMenu(app::BrowserPage::Factory);
        QVERIFY(menu != nullptr);
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[2]->text(), QStringLiteral("-->VCR"));
        QVERIFY(items[2]->isEnabled());
        items[2]->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(QString::fromStdString(docked.codes.PageCode[2]), Kv21Code());
        QVERIFY(docked.codes.PageCode[1].empty());
        // On the My Database grid's menu the items come before its own actions.
        const QList<QAction*> myItems = docked.browser->gridMenu(app::BrowserPage::MyDatabase)->actions();
        QCOMPARE(myItems.size(), 8);
        QCOMPARE(myItems[2]->text(), QStringLiteral("-->VCR"));
        QVERIFY(myItems[3]->isSeparator());
        QCOMPARE(myItems[4]->objectName(), QStringLiteral("actCopyNew"));

        // The items follow the browser's "Select Code": without a code to choose, none is enabled.
        QTest::keyClicks(docked.find<QLineEdit>("Edit2"), QStringLiteral("ZZZ")); // no such model
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!docked.browser->findChild<QAction*>(QStringLiteral("actSelected"))->isEnabled());
        for (QAction* item : menu->actions())
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
    }

    void pageAddedToMyDatabaseShowsOnTheBrowsersPage() {
        testsupport::ScopedAppPath app(dir_.path());
        DockedWindow docked(library_.Models());
        QVERIFY(docked.open());
        QTest::mouseClick(docked.find<QWidget>("btnactnSelectedAl"), Qt::LeftButton);
        QCoreApplication::processEvents(); // every page holds the code now
        auto* brands = docked.find<QListView>("ListBox2");
        QVERIFY(brands);
        const int before = brands->model()->rowCount();
        docked.window.files().actvSaveBaseExecute();
        QCOMPARE(docked.fakes.prompts.shown.back().text, apptest::FakeTexts::DefaultText(25));
        QCOMPARE(brands->model()->rowCount(), before + 1);
    }

    // "Select..." shows the form modally with the lists in it, since the main
    // window is blocked while it shows; a code picked there reaches the page on
    // Ok, and the lists go back into the main window.
    void selectShowsTheListsInTheModalFormAndAssignsOnOk() {
        testsupport::ScopedAppPath app(dir_.path());
        DockedWindow docked(library_.Models());
        QVERIFY(docked.open());
        QWidget* panel = docked.browser->codeListPanel();
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            app::CodeBrowserWindow& form = *docked.browser;
            seen =
                QApplication::activeModalWidget() == &form && form.isAncestorOf(panel) && panel->isVisible();
            auto* grid = form.findChild<QTableView*>(QStringLiteral("tsGrid2"));
            if (grid == nullptr || grid->model()->rowCount() != 1)
                return form.reject();
            const QRect row = grid->visualRect(grid->model()->index(0, app::GridModel));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        docked.window.logic().actSelectExecute();
        QVERIFY(seen);
        QCOMPARE(QString::fromStdString(docked.codes.PageCode[0]), Kv21Code());
        QVERIFY(docked.window.isAncestorOf(panel));
        QVERIFY(panel->isVisible());
    }

    // "Code Search" opens the search beside the lists in the form, without the
    // shared page; leaving with Cancel closes the search with the form, so the
    // docked lists offer all three pages again and the page keeps its code.
    void codeSearchLeftWithCancelGivesTheSharedPageBack() {
        testsupport::ScopedAppPath app(dir_.path());
        DockedWindow docked(library_.Models());
        QVERIFY(docked.open());
        auto* databaseTabs =
            dynamic_cast<TextTabStrip*>(docked.browser->codeListPanel()->findChild<QWidget*>("tabDatabase"));
        QVERIFY(databaseTabs);
        QCOMPARE(databaseTabs->tabs().size(), 3);
        qsizetype tabsWhileSearching = -1;
        bool searchShown = false;
        QTimer::singleShot(0, this, [&] {
            tabsWhileSearching = databaseTabs->tabs().size();
            searchShown = docked.browser->embeddedSearch() && docked.browser->embeddedSearch()->isVisible();
            QTest::mouseClick(docked.browser->findChild<QWidget*>(QStringLiteral("Button2")), Qt::LeftButton);
        });
        docked.window.logic().ToolButton2Click();
        QCOMPARE(tabsWhileSearching, 2);
        QVERIFY(searchShown);
        QVERIFY(!docked.browser->searchPanel().isOpen());
        QCOMPARE(databaseTabs->tabs().size(), 3);
        QVERIFY(docked.window.isAncestorOf(databaseTabs));
        QVERIFY(docked.codes.PageCode[0].empty());
    }

private:
    testsupport::ScopedFixtureLibrary library_;
    QTemporaryDir dir_;
};

QTEST_MAIN(DockedCodeBrowserTest)
#include "DockedCodeBrowserTest.moc"
