// The pictures of the main window for the developer notes, each taken from a
// whole program session as quztoolLite starts it, on a copy of the generated
// data set and a screen of 1366 x 768, so that no picture shows a layout the
// program does not have: a family-1 model with a factory code on page 0
// (main-window.png), each menu open (main-window-menu-*.png), the docked lists
// after a code was given to every page (main-window-code-browser.png), a filled
// download history (main-window-history.png) and the window while a remote is
// programmed (main-window-programming.png). The pictures are written when
// QUZ_SCREENSHOT_DIR names a folder; without it the states are still reached.
#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "app/support/ProgramFolder.h"
#include "app/support/QuickSession.h"
#include "app/transfer/TransferDialog.h"
#include "data/CodeSet.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "platform/IniFile.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/OffscreenScreen.h"
#include "support/WidgetPictures.h"
#include "userdata/History.h"

#include "data/AppGlobals.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const testsupport::OffscreenScreen screen(1366, 768);

// A session of its own, its first window shown; its messages are kept.
struct ShownSession {
    explicit ShownSession(bool usb, bool withRemote = false) {
        if (withRemote)
            bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002,
                           std::make_shared<EmulatedFamily1Remote>(5));
        if (!folder.ok())
            return;
        session = apptest::StartQuickSession(folder.path(), usb);
        if (session)
            session->ShowFirst();
    }
    bool shown() { return session && QTest::qWaitForWindowExposed(&window()); }
    app::MainWindow& window() { return session->mainWindow(); }
    template <class Control> Control* find(const char* name) {
        return window().findChild<Control*>(QLatin1String(name));
    }

    apptest::ProgramFolder folder;
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    std::unique_ptr<app::ProgramSession> session;
};

// The window with a menu (and a sub-menu) open, painted into one picture. The
// menus are drawn where they belong on the window rather than where the
// platform put them: the offscreen platform may still move the window while
// the first menu opens.
bool KeepMenuPicture(app::MainWindow& window, QMenu* menu, QMenu* subMenu, const QString& name) {
    QMenuBar* bar = window.menuBar();
    const QPoint menuAt = bar->mapTo(&window, bar->actionGeometry(menu->menuAction()).bottomLeft());
    menu->popup(window.mapToGlobal(menuAt));
    QPoint subMenuAt;
    if (subMenu) {
        menu->setActiveAction(subMenu->menuAction());
        subMenuAt = menuAt + menu->actionGeometry(subMenu->menuAction()).topRight();
        subMenu->popup(window.mapToGlobal(subMenuAt));
    }
    QTest::qWait(50);
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(menuAt, menu->grab());
    if (subMenu)
        painter.drawPixmap(subMenuAt, subMenu->grab());
    painter.end();
    if (subMenu)
        subMenu->hide();
    menu->hide();
    const QString folder = testsupport::ScreenshotFolder();
    return !picture.isNull() && (folder.isEmpty() || picture.save(QDir(folder).filePath(name)));
}

} // namespace

class MainWindowPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(testsupport::UseScreenshotFont()); }

    void factoryCodeOnAFamilyOneModel() {
        ShownSession run(true);
        QVERIFY(run.shown());
        app::MainWindowLogic& logic = run.window().logic();
        QVERIFY(logic.SetPageFromCodeNumber(0, 0));
        logic.RefreshDeviceTabs();
        logic.RefreshKeyGrid();
        QVERIFY(run.messages.shown.empty());
        QVERIFY(testsupport::KeepPicture(run.window(), QStringLiteral("main-window.png")));
    }

    void openMenus() {
        ShownSession run(false);
        QVERIFY(run.folder.ok());
        // The edition items show as where an edition switch left its file.
        platform::IniFile restart(UserFilePath(u"RestartApp.ini"));
        QVERIFY(restart.writeBool(u"option", u"VersionChanged", true));
        run.session.reset();
        run.session = apptest::StartQuickSession(run.folder.path(), false);
        QVERIFY(run.session);
        run.session->ShowFirst();
        QVERIFY(run.shown());
        app::MainWindow& window = run.window();
        QTRY_COMPARE(run.find<QMenu>("menuLan")->actions().size(), 2);
        QVERIFY(KeepMenuPicture(window, run.find<QMenu>("File1"), nullptr, "main-window-menu-file.png"));
        QVERIFY(KeepMenuPicture(window, run.find<QMenu>("Configuration1"), run.find<QMenu>("menuLan"),
                                "main-window-menu-configuration.png"));
        QVERIFY(KeepMenuPicture(window, run.find<QMenu>("Tool1"), nullptr, "main-window-menu-tool.png"));
        QVERIFY(KeepMenuPicture(window, run.find<QMenu>("Help1"), nullptr, "main-window-menu-help.png"));
    }

    // A brand found with its filter and its first model given to every page.
    void codeFromTheDockedListsOnEveryPage() {
        ShownSession run(false);
        QVERIFY(run.shown());
        QTest::keyClicks(run.find<QLineEdit>("Edit3"), QStringLiteral("Samsung"));
        auto* grid = run.find<QTableView>("tsGrid2");
        QVERIFY(grid && grid->model()->rowCount() > 0);
        const QRect row = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseClick(run.find<QWidget>("btnactnSelectedAl"), Qt::LeftButton);
        QCoreApplication::processEvents(); // the pages take the code once the click returned
        for (int page = 0; page < CurrentCodeSet.PageCount; ++page)
            QVERIFY(!CurrentCodeSet.PageCode[std::size_t(page)].empty());
        QVERIFY(run.messages.shown.empty());
        QVERIFY(testsupport::KeepPicture(run.window(), QStringLiteral("main-window-code-browser.png")));
    }

    void filledDownloadHistory() {
        ShownSession run(false);
        QVERIFY(run.shown());
        app::MainWindowLogic& logic = run.window().logic();
        QVERIFY(logic.SetPageFromCodeNumber(0, 0));
        QVERIFY(logic.SetPageFromCodeNumber(1, 1));
        for (const char* description : {"Living room", "Bedroom", "Kitchen"}) {
            HistoryEntry entry = HistoryEntryFromCodeSet(CurrentCodeSet, 45000);
            entry.Description = description;
            QVERIFY(AddHistoryEntry(entry, false));
        }
        logic.RefreshDeviceTabs();
        logic.RefreshKeyGrid();
        run.window().historyList().HistoryChanged();
        QCOMPARE(run.find<QListWidget>("ListBox1")->count(), 3);
        QVERIFY(testsupport::KeepPicture(run.window(), QStringLiteral("main-window-history.png")));
    }

    // The remote is there at the start: its automatic read is cancelled, then
    // the page is programmed.
    void whileARemoteIsProgrammed() {
        std::unique_ptr<ShownSession> run;
        bool kept = false;
        bool readCancelled = false;
        QTimer whileOpen;
        connect(&whileOpen, &QTimer::timeout, [&] {
            if (!run || !run->session || !run->session->transferDialog().isVisible())
                return;
            app::TransferDialog& dialog = run->session->transferDialog();
            if (dialog.logic().isWrite() && !kept)
                kept = testsupport::KeepPicture(run->window(), QStringLiteral("main-window-programming.png"));
            readCancelled = readCancelled || !dialog.logic().isWrite();
            dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        whileOpen.start(5);
        run = std::make_unique<ShownSession>(true, true);
        QVERIFY(run->shown());
        QVERIFY(testsupport::ServeEventsUntil(
            [&] { return readCancelled && !run->session->transferDialog().isVisible(); }));
        app::MainWindowLogic& logic = run->window().logic();
        QVERIFY(logic.SetPageFromCodeNumber(0, 0));
        logic.RefreshDeviceTabs();
        logic.RefreshKeyGrid();
        run->find<QAction>("actWrite")->trigger();
        whileOpen.stop();
        QVERIFY(kept);
    }
};

QTEST_MAIN(MainWindowPicturesTest)
#include "MainWindowPicturesTest.moc"
