// The first window of a whole program session, as quztoolLite starts it, on a
// screen of the size QUZ_TEST_SCREEN gives ("1366x768" when it is not set; the
// build runs the test for 800 x 600 as well): after its first frame the docked
// lists of the code database browser, their brand list and the key table each
// keep a usable width inside the window, beside the remote picture, also once
// the window is maximised, and the handle of the download history shows. On a
// screen of 1366 x 768 the picture, the whole docked panel, every column of the
// key table (a heading it cuts short whole in its tooltip) and the history
// show. The eight pages of URC-8 Master show side by side where the screen
// has room, and on a small screen both rows of pages scroll to the page that
// becomes active. The window's frame lies on the screen. The code database
// browser, opened with F5, lies on the screen on every tab of its code search,
// without scroll bars where the screen has room. With QUZ_SCREENSHOT_DIR set,
// the first window is saved there as quztoolLite.png (on the default screen
// only), and the browser's pictures named below.
#include "app/browser/CodeBrowserWindow.h"
#include "app/mainwindow/WindowWidths.h"
#include "app/search/SearchTabs.h"
#include "app/support/ModalHandler.h"
#include "app/support/ShownSession.h"
#include "platform/screen/ScreenRoom.h"
#include "support/OffscreenScreen.h"
#include "support/WidgetPictures.h"
#include "support/WindowOnScreen.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/ElidedHeaderView.h"
#include "widgets/RemotePictureView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include <array>

namespace {

QSize TestScreenSize() {
    const QList<QByteArray> size = qgetenv("QUZ_TEST_SCREEN").split('x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
        return {size[0].toInt(), size[1].toInt()};
    return {1366, 768};
}

const QSize kScreen = TestScreenSize();
const testsupport::OffscreenScreen screen(kScreen.width(), kScreen.height());

bool LargeScreen() {
    return kScreen.width() >= 1366;
}

// The part of the widget inside every widget around it, in the window's
// coordinates (a visible region would leave out what its children cover).
QRect ShownPart(const QWidget& widget, const QWidget& window) {
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget* outer = widget.parentWidget(); outer && outer != &window;
         outer = outer->parentWidget())
        shown &= QRect(outer->mapTo(&window, QPoint(0, 0)), outer->size());
    return shown & window.rect();
}

// What of the widget the user sees: a width of at least `usable` pixels and
// at least the widget's smallest size, inside the window.
void CheckUsable(const QWidget* widget, const QWidget& window, int usable, const char* what) {
    QVERIFY2(widget && widget->isVisible(), what);
    const QRect shown = ShownPart(*widget, window);
    QVERIFY2(shown.width() >= usable, qPrintable(QStringLiteral("%1 shows %2 pixels of %3, fewer than %4")
                                                     .arg(QLatin1String(what))
                                                     .arg(shown.width())
                                                     .arg(widget->width())
                                                     .arg(usable)));
    QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), what);
    QVERIFY2(shown.topLeft() == widget->mapTo(&window, QPoint(0, 0)), what); // its start is in view
}

// Whether the page's column of the strip lies whole in what the window shows.
bool PageShown(const DeviceTabStrip& strip, int page, const QWidget& window) {
    const QRect column = strip.pageRect(page).translated(strip.mapTo(&window, QPoint(0, 0)));
    return !column.isEmpty() && ShownPart(strip, window).contains(column);
}

// The pages of both rows the window does not show, by number; empty when all show.
QString PagesNotShown(const QWidget& window, std::initializer_list<int> pages) {
    QStringList hidden;
    for (const char* name : {"IRDeviceTab1", "IRDeviceTab2"}) {
        const auto* strip = window.findChild<DeviceTabStrip*>(QLatin1String(name));
        for (const int page : pages)
            if (strip == nullptr || !PageShown(*strip, page, window))
                hidden << QStringLiteral("%1 page %2").arg(QLatin1String(name)).arg(page);
    }
    return hidden.join(QStringLiteral(", "));
}

// What is wrong with the code database browser `form` on its search tab
// `tab`: its frame off the screen; on 1366 x 768 any scroll bar or anything
// not shown whole, on a smaller screen a row that scrolls up and down where
// the screen has height to spare.
QStringList BrowserProblems(QWidget& form, int tab) {
    QStringList found{testsupport::FrameOffScreen(form)};
    if (LargeScreen()) {
        found << testsupport::ScrolledInWindow(form);
    } else if (const auto* row = form.findChild<QScrollArea*>(QStringLiteral("scrFormRow"));
               row && row->verticalScrollBar()->isVisible() &&
               form.height() < platform::RoomOnScreen(form.screen()).height()) {
        found << QStringLiteral("the row scrolls up and down on a form %1 high").arg(form.height());
    }
    found.removeAll(QString());
    for (QString& problem : found)
        problem.prepend(QStringLiteral("on search tab %1: ").arg(tab));
    return found;
}

// URC-8 Master, the USB remote with the most pages.
constexpr int kEightPageModel = 0x0A0E;

} // namespace

class FirstWindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(testsupport::UseScreenshotFont());
        QCOMPARE(QGuiApplication::primaryScreen()->size(), kScreen);
    }

    void firstFrameShowsPictureBrowserListsAndKeyTable_data() {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("remote models") << false << false;
        QTest::newRow("USB remote models") << true << false;
        QTest::newRow("maximised") << false << true;
    }

    void firstFrameShowsPictureBrowserListsAndKeyTable() {
        QFETCH(bool, usb);
        QFETCH(bool, maximised);
        apptest::ShownSession run(usb);
        QVERIFY(run.ok());
        app::MainWindow& window = run.window();
        if (maximised) {
            window.showMaximized();
            QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
            QCoreApplication::processEvents();
        }

        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
        QWidget* panel = run.session().codeBrowser().codeListPanel();
        QVERIFY(window.isAncestorOf(panel));
        const auto* brands = panel->findChild<QListView*>(QStringLiteral("ListBox1"));
        const auto* keys = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
        const auto* picture = window.findChild<RemotePictureView*>(QStringLiteral("Image1"));
        CheckUsable(panel, window, 300, "the docked lists");
        CheckUsable(brands, window, brands ? brands->width() : 0, "the brand list");
        CheckUsable(keys, window, 200, "the key table");
        CheckUsable(picture, window, picture ? picture->width() : 0, "the remote picture");
        // The history may give way on a small screen, but the user can still
        // drag it out: the handle before it shows.
        const auto* lower = window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
        QVERIFY(lower);
        const QSplitterHandle* historyHandle = lower->handle(2);
        CheckUsable(historyHandle, window, historyHandle ? historyHandle->width() : 0,
                    "the history's handle");
        if (QTest::currentTestFailed() || !LargeScreen())
            return;

        CheckUsable(lower->widget(2)->findChild<QListWidget*>(QStringLiteral("ListBox1")), window,
                    app::kHistoryListWidth, "the download history");

        // On a screen of 1366 x 768 nothing of the picture, the docked lists and
        // the key table's columns is hidden.
        QCOMPARE(ShownPart(*panel, window).size(), panel->size());
        QCOMPARE(ShownPart(*picture, window).size(), picture->size());
        QCOMPARE(ShownPart(*keys, window).size(), keys->size());
        const QHeaderView* header = keys->horizontalHeader();
        const auto* elided = dynamic_cast<const ElidedHeaderView*>(header);
        QVERIFY(elided);
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QByteArray heading = keys->model()->headerData(column, Qt::Horizontal).toString().toUtf8();
            QVERIFY2(header->sectionViewportPosition(column) >= 0, heading);
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                         keys->viewport()->width(),
                     heading);
            // A column narrower than its heading cuts it short with an
            // ellipsis that fits, and shows it whole as its tooltip.
            if (header->sectionSize(column) < header->sectionSizeHint(column)) {
                const QString shown = elided->shownHeading(column);
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY2(header->fontMetrics().horizontalAdvance(shown) < header->sectionSize(column),
                         qPrintable(shown));
                QCOMPARE(keys->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
                         QString::fromUtf8(heading));
            }
        }
        QVERIFY(run.messages().shown.empty());
        if (!usb && !maximised)
            QVERIFY(testsupport::KeepPicture(window, QStringLiteral("quztoolLite.png")));
    }

    void everyPageWithinReachOfTheUser() {
        apptest::ShownSession run(true, kEightPageModel);
        QVERIFY(run.ok());
        app::MainWindow& window = run.window();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString offScreen = testsupport::FrameOffScreen(window);
        QVERIFY2(offScreen.isEmpty(), qPrintable(offScreen));

        auto* tabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab1"));
        QVERIFY(tabs);
        QCOMPARE(tabs->tabCount(), 8);
        QCOMPARE(tabs->tabActive(), 0);
        const std::initializer_list<int> allPages{0, 1, 2, 3, 4, 5, 6, 7};
        if (LargeScreen()) {
            QCOMPARE(PagesNotShown(window, allPages), QString());
            auto* scroll = qobject_cast<QScrollArea*>(tabs->parentWidget()->parentWidget());
            QVERIFY(scroll && !scroll->horizontalScrollBar()->isVisible());
        }
        QCOMPARE(PagesNotShown(window, {0}), QString());

        // Tab from each page's code box to the next: the page that becomes
        // active shows in both rows, the user sees the code typed into it.
        tabs->codeEdit(0)->setFocus();
        for (int page = 1; page < tabs->tabCount(); ++page) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(tabs->tabActive(), page);
            QCOMPARE(QApplication::focusWidget(), tabs->codeEdit(page));
            QCOMPARE(PagesNotShown(window, {page}), QString());
        }
        // Back the other way.
        for (int page = tabs->tabCount() - 2; page >= 0; --page) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(tabs->tabActive(), page);
            QCOMPARE(PagesNotShown(window, {page}), QString());
        }
        // The page the program makes active, as after a code put on a page
        // from the browser: page 7, then round to page 0.
        for (const int page : {1, 2, 3, 4, 5, 6, 7, 0}) {
            window.logic().SelectCode(-1, 1);
            QCOMPARE(tabs->tabActive(), page);
            QCOMPARE(PagesNotShown(window, {page}), QString());
        }

        // A language's larger font: the rows' names stay beside their rows.
        QFont font = window.font();
        font.setPointSize(font.pointSize() * 3 / 2);
        window.setFont(font);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const char* panel : {"Panel1", "pnlRead"}) {
            const auto* lastName = window.findChild<QLabel*>(QLatin1String(panel) + QLatin1String("Model"));
            const auto* strip =
                window.findChild<QWidget*>(QLatin1String(panel))->findChild<DeviceTabStrip*>();
            QVERIFY(lastName && strip);
            const QRect rows(strip->mapTo(&window, QPoint(0, 0)), strip->size());
            const QRect name(lastName->mapTo(&window, QPoint(0, 0)), lastName->size());
            QCOMPARE(strip->height(), strip->sizeHint().height());
            QVERIFY2(name.center().y() > rows.top() + rows.height() * 3 / 4 && name.bottom() <= rows.bottom(),
                     panel);
        }
        QVERIFY(run.messages().shown.empty());
    }

    // F5 and "Open Search", as the user opens the code search, then each of
    // its tabs. With QUZ_SCREENSHOT_DIR set, the browser on the transmitting
    // and the learning search is saved as code-browser-transmitting-search.png
    // and code-browser-learning-search.png (on the default screen only).
    void codeSearchFitsTheScreenOnEveryTab() {
        apptest::ShownSession run(true, kEightPageModel);
        QVERIFY(run.ok());
        auto* select = run.window().findChild<QAction*>(QStringLiteral("actSelect"));
        QVERIFY(select);
        const std::array<const char*, app::kSearchKindCount> pictures{
            nullptr, "code-browser-transmitting-search.png", "code-browser-learning-search.png"};
        QStringList problems{QStringLiteral("the browser did not open")};
        apptest::WithModalHandler(
            [&](QWidget& form) {
                auto* open = form.findChild<QPushButton*>(QStringLiteral("btnOpenSearch"));
                auto* tabs = form.findChild<QTabBar*>(QStringLiteral("tcCodeSearchTabs"));
                if (!form.isVisible() || !open || !tabs)
                    return;
                problems.clear();
                open->click();
                for (int tab = 0; tab < app::kSearchKindCount; ++tab) {
                    tabs->setCurrentIndex(tab);
                    QCoreApplication::processEvents();
                    problems << BrowserProblems(form, tab);
                    if (LargeScreen() && pictures[tab] && !testsupport::KeepPicture(form, pictures[tab]))
                        problems << QStringLiteral("no picture of tab %1").arg(tab);
                }
                form.close();
            },
            [&] { select->trigger(); });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(run.messages().shown.empty());
    }
};

QTEST_MAIN(FirstWindowLayoutTest)
#include "FirstWindowLayoutTest.moc"
