// The first window of a whole program session, as quztoolLite starts it, on a
// screen of the size QUZ_TEST_SCREEN gives ("1366x768" when it is not set; the
// build runs the test for 800 x 600 as well): after its first frame the docked
// lists of the code database browser, their brand list and the key table each
// keep a usable width inside the window, beside the remote picture, also once
// the window is maximised, and the handle of the download history shows. On a
// screen of 1366 x 768 the picture, the whole docked panel, every column of the
// key table (a heading it cuts short whole in its tooltip) and the history
// show. With QUZ_SCREENSHOT_DIR
// set, the first window is saved there as quztoolLite.png (on the default
// screen only).
#include "app/browser/CodeBrowserWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/WindowWidths.h"
#include "app/session/ProgramSession.h"
#include "app/support/ProgramFolder.h"
#include "platform/EmulatedHidBus.h"
#include "support/FakeMessageService.h"
#include "support/OffscreenScreen.h"
#include "support/WidgetPictures.h"
#include "widgets/ElidedHeaderView.h"
#include "widgets/RemotePictureView.h"

#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QtTest>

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
        apptest::ProgramFolder folder;
        QVERIFY(folder.ok());
        platform::ScopedHidBus bus;
        testsupport::FakeMessageService messages;
        app::CommandLine line;
        line.usbMode = usb;
        auto session = app::ProgramSession::Start(folder.path(), line);
        QVERIFY(session);
        session->ShowFirst();
        app::MainWindow& window = session->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents(); // what waits for the first frame
        if (maximised) {
            window.showMaximized();
            QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
            QCoreApplication::processEvents();
        }

        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
        QWidget* panel = session->codeBrowser().codeListPanel();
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
        QVERIFY(messages.shown.empty());
        if (!usb && !maximised)
            QVERIFY(testsupport::KeepPicture(window, QStringLiteral("quztoolLite.png")));
    }
};

QTEST_MAIN(FirstWindowLayoutTest)
#include "FirstWindowLayoutTest.moc"
