// The print module's preview and designer, opened as "Print" and "Print
// Template Editor" open them (through the program's bridge to the built
// module), from a window on screens of several sizes side by side: each opens
// on the screen of the window it was opened from, wholly on it with its frame
// and title bar, at its designed size where the screen has room for it; on a
// smaller screen every command of their tool bars is still there to be chosen
// and every control of the designer's property panel can be scrolled into
// view; the designer of a template of several sheets switches to its last
// sheet from its tool bar.

#include "app/printing/ModulePrintBridge.h"
#include "printbridge/TemplateFile.h"
#include "support/EventLoop.h"
#include "support/OffscreenScreen.h"
#include "support/TestPaths.h"
#include "support/WindowOnScreen.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The laptop's common screen, the offscreen platform's own, a large one and a
// small one too low for the designer's property panel.
const QSize kScreenSizes[] = {{1366, 768}, {800, 600}, {1920, 1080}, {800, 480}};
const testsupport::OffscreenScreen screens(std::vector<QSize>(std::begin(kScreenSizes),
                                                              std::end(kScreenSizes)));

class NoValues final : public app::PrintValueSource {
public:
    QString text(const QString&) override { return {}; }
    QByteArray picture(const QString&) override { return {}; }
};

// The views the designer shows on its page: its selectable items.
int ViewsShown(QWidget& designer) {
    const auto* page = designer.findChild<QGraphicsView*>(QStringLiteral("page"));
    if (page == nullptr || page->scene() == nullptr)
        return -1;
    const auto items = page->scene()->items();
    return int(std::count_if(items.begin(), items.end(), [](const QGraphicsItem* item) {
        return bool(item->flags() & QGraphicsItem::ItemIsSelectable);
    }));
}

// Inspects the first modal window that opens, then closes it.
class ModalInspector {
public:
    explicit ModalInspector(std::function<void(QWidget&)> inspect) : inspect_(std::move(inspect)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || !window->isVisible())
                return;
            timer_.stop();
            inspect_(*window);
            inspected = true;
            window->close();
        });
        timer_.start(20);
    }
    bool inspected = false;

private:
    std::function<void(QWidget&)> inspect_;
    QTimer timer_;
};

} // namespace

class PrintWindowsFitTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString template_;
    QString sheets_; // three sheets

    // Opens the main window the command is given in on `target`.
    static void openOpener(QWidget& opener, QScreen* target) {
        opener.setScreen(target);
        opener.setGeometry(QRect(target->geometry().topLeft() + QPoint(40, 60), QSize(400, 300)));
        opener.show();
        opener.activateWindow();
        QCursor::setPos(opener.geometry().center()); // on the menu the command is chosen from
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), qsizetype(std::size(kScreenSizes)));
        for (auto [path, name] :
             {std::pair{&template_, "quzPrintModel4.frf"}, {&sheets_, "quzPrintModel6.frf"}}) {
            *path = dir_.filePath(QString::fromLatin1(name));
            QVERIFY(QFile::copy(
                testsupport::BuiltAppDir() + QStringLiteral("data/") + QString::fromLatin1(name), *path));
            QFile::setPermissions(*path, QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void opensWhollyOnItsScreen_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("designer");
        QTest::addColumn<QSize>("size");
        // The designed sizes are 900 x 760 and 1100 x 800; a screen's room is
        // its area less 8 x 40 for the frame and title bar.
        QTest::newRow("preview, 1366 x 768") << 0 << false << QSize(900, 728);
        QTest::newRow("designer, 1366 x 768") << 0 << true << QSize(1100, 728);
        QTest::newRow("preview, 800 x 600") << 1 << false << QSize(792, 560);
        QTest::newRow("designer, 800 x 600") << 1 << true << QSize(792, 560);
        QTest::newRow("preview, 1920 x 1080") << 2 << false << QSize(900, 760);
        QTest::newRow("designer, 1920 x 1080") << 2 << true << QSize(1100, 800);
        QTest::newRow("preview, 800 x 480") << 3 << false << QSize(792, 440);
        QTest::newRow("designer, 800 x 480") << 3 << true << QSize(792, 440);
    }

    void opensWhollyOnItsScreen() {
        QFETCH(int, screen);
        QFETCH(bool, designer);
        QFETCH(QSize, size);
        testsupport::HangGuard guard(60s, "a print window that does not close");
        QScreen* target = QGuiApplication::screens().at(screen);

        QWidget opener;
        openOpener(opener, target);
        QVERIFY(QTest::qWaitForWindowActive(&opener));

        QStringList problems;
        QSize opened;
        QScreen* openedOn = nullptr;
        ModalInspector inspector([&](QWidget& window) {
            opened = window.size();
            openedOn = window.screen();
            problems << testsupport::FrameOffScreen(window);
            for (QToolBar* bar : window.findChildren<QToolBar*>())
                problems << testsupport::ToolBarOutOfReach(*bar);
            if (designer) {
                QWidget* panel = window.findChild<QWidget*>(QStringLiteral("properties"));
                problems << (panel ? testsupport::PanelOutOfReach(*panel)
                                   : QStringLiteral("no property panel"));
            }
            problems.removeAll(QString());
        });
        app::ModulePrintBridge bridge(testsupport::BuiltAppDir() + QStringLiteral("data/QUZPrint"));
        NoValues values;
        const app::PrintOutcome outcome =
            designer ? bridge.design(template_) : bridge.print(template_, values);
        QCOMPARE(outcome.fault, app::BridgeFault::None);
        QCOMPARE(outcome.reason, QString());
        QVERIFY(inspector.inspected);
        QCOMPARE(openedOn, target);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(opened, size);
    }

    void designerSwitchesToTheLastSheet_data() {
        QTest::addColumn<int>("screen");
        for (int screen = 0; screen < int(std::size(kScreenSizes)); ++screen)
            QTest::addRow("%d x %d", kScreenSizes[screen].width(), kScreenSizes[screen].height()) << screen;
    }

    void designerSwitchesToTheLastSheet() {
        QFETCH(int, screen);
        testsupport::HangGuard guard(60s, "a designer that does not close");
        const auto report = LoadTemplateFile(sheets_);
        QVERIFY(report.has_value());
        QCOMPARE(report->Pages.size(), std::size_t(3));
        QVERIFY(report->Pages.front().Memos.size() != report->Pages.back().Memos.size());

        QWidget opener;
        openOpener(opener, QGuiApplication::screens().at(screen));
        QVERIFY(QTest::qWaitForWindowActive(&opener));

        int first = -1;
        int last = -1;
        QStringList unreached;
        ModalInspector inspector([&](QWidget& window) {
            first = ViewsShown(window);
            const auto bars = window.findChildren<QToolBar*>();
            const bool chosen = std::any_of(bars.begin(), bars.end(), [](const QToolBar* bar) {
                return testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 3"));
            });
            if (!chosen)
                unreached << QStringLiteral("no tool bar offers \"Page 3\"");
            last = ViewsShown(window);
        });
        app::ModulePrintBridge bridge(testsupport::BuiltAppDir() + QStringLiteral("data/QUZPrint"));
        const app::PrintOutcome outcome = bridge.design(sheets_);
        QCOMPARE(outcome.fault, app::BridgeFault::None);
        QVERIFY(inspector.inspected);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        QCOMPARE(first, int(report->Pages.front().Memos.size()));
        QCOMPARE(last, int(report->Pages.back().Memos.size()));
    }
};

QTEST_MAIN(PrintWindowsFitTest)
#include "PrintWindowsFitTest.moc"
