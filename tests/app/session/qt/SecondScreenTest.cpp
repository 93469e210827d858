// The main window of a whole program session on a desk of two screens, laid
// out as QUZ_TEST_SCREENS says ("WxH+X+Y,WxH+X+Y", the first one primary; by
// default 1920 x 1080 with a 2560 x 1440 screen to its right; the build runs
// the test for other desks as well): moved to the second screen, with a model
// chosen there, the window is fitted to that screen's room and lies with its
// frame wholly on it, and the code database browser opened from it opens on
// that screen too, also when it was opened on the first one before.
#include "app/support/ModalHandler.h"
#include "app/support/ShownSession.h"
#include "platform/screen/ScreenRoom.h"
#include "support/OffscreenScreen.h"
#include "support/WindowOnScreen.h"

#include <QAction>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

namespace {

std::vector<QRect> TestScreens() {
    const QString layout = QString::fromLocal8Bit(qgetenv("QUZ_TEST_SCREENS"));
    static const QRegularExpression kScreen(QStringLiteral(R"(^(\d+)x(\d+)\+(\d+)\+(\d+)$)"));
    std::vector<QRect> screens;
    for (const QString& part : layout.split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = kScreen.match(part.trimmed());
        if (!match.hasMatch())
            return {};
        screens.emplace_back(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                             match.captured(2).toInt());
    }
    if (screens.empty())
        return {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    return screens;
}

const std::vector<QRect> kScreens = TestScreens();
const testsupport::OffscreenScreen screens(kScreens);

// The model ids of the remote models and the USB remote models a test chooses.
constexpr int kDefaultModel = 0x0A0A;
constexpr int kEightPageModel = 0x0A0E; // URC-8 Master

// Where the window the action opens modally shows: its screen, and what of its
// frame lies off that screen (empty when nothing). It is closed at once.
struct ModalPlace {
    QScreen* screen = nullptr;
    QString offScreen = QStringLiteral("no window opened");
};

ModalPlace OpenModal(QAction& action) {
    ModalPlace place;
    apptest::WithModalHandler(
        [&](QWidget& modal) {
            place = {modal.screen(), testsupport::FrameOffScreen(modal)};
            modal.close();
        },
        [&] { action.trigger(); });
    return place;
}

// The user drags the window onto `screen`, its top left corner a little inside.
bool DragOnto(QWidget& window, QScreen* screen) {
    window.move(screen->availableGeometry().topLeft() + QPoint(30, 30));
    return QTest::qWaitFor([&] { return window.screen() == screen; });
}

} // namespace

class SecondScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(kScreens.size(), std::size_t(2));
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::screens()[1]->geometry(), kScreens[1]);
    }

    void windowStaysOnTheScreenItWasMovedTo_data() {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("model");
        QTest::newRow("remote model") << false << kDefaultModel;
        QTest::newRow("URC-8 Master") << true << kEightPageModel;
    }

    void windowStaysOnTheScreenItWasMovedTo() {
        QFETCH(bool, usb);
        QFETCH(int, model);
        apptest::ShownSession run(usb);
        QVERIFY(run.ok());
        app::MainWindow& window = run.window();
        QCOMPARE(window.screen(), QGuiApplication::primaryScreen());
        QCOMPARE(testsupport::FrameOffScreen(window), QString());

        QScreen* second = QGuiApplication::screens()[1];
        QVERIFY(DragOnto(window, second));

        QVERIFY(window.logic().SelectRemoteModel(model, true, false));
        QCoreApplication::processEvents();
        QCOMPARE(window.screen(), second);
        const QString offScreen = testsupport::FrameOffScreen(window);
        QVERIFY2(offScreen.isEmpty(), qPrintable(offScreen));
        QVERIFY(window.width() <= platform::RoomOnScreen(second).width());
        QVERIFY(run.messages().shown.empty());
    }

    void codeBrowserOpensOnTheMainWindowsScreen() {
        apptest::ShownSession run(false);
        QVERIFY(run.ok());
        app::MainWindow& window = run.window();
        auto* select = window.findChild<QAction*>(QStringLiteral("actSelect"));
        QVERIFY(select);
        ModalPlace place = OpenModal(*select);
        QCOMPARE(place.offScreen, QString());
        QCOMPARE(place.screen, QGuiApplication::primaryScreen());

        QScreen* second = QGuiApplication::screens()[1];
        QVERIFY(DragOnto(window, second));
        place = OpenModal(*select);
        QCOMPARE(place.offScreen, QString());
        QCOMPARE(place.screen, second);
        QVERIFY(run.messages().shown.empty());
    }
};

QTEST_MAIN(SecondScreenTest)
#include "SecondScreenTest.moc"
