// A family-1 remote plugged in while the user types a code into a page tab,
// in the program's own windows on a copy of the generated data set and the
// emulated bus: the automatic read the arrival asks for waits until the
// keystroke's handler (whose wait box lets events through) has returned, so
// the read's new page tabs never delete the edit box that is still handling
// the keystroke. Under the sanitizer build a read inside the handler is a use
// after free.
#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "app/support/PageKeyCodes.h"
#include "app/support/ProgramFolder.h"
#include "app/support/QuickSession.h"
#include "app/transfer/TransferDialog.h"
#include "data/CodeSet.h"
#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "widgets/DeviceTabStrip.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

class ArrivalWhileTypingTest : public QObject {
    Q_OBJECT

private slots:
    void automaticReadWaitsForTheKeystrokesHandler();
};

void ArrivalWhileTypingTest::automaticReadWaitsForTheKeystrokesHandler() {
    testsupport::HangGuard guard(120s, "a remote plugged in while a code is typed");
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    platform::ScopedHidBus bus;
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    platform::EmulatedHidDevice& device = bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    testsupport::FakeMessageService messages;
    auto session = apptest::StartQuickSession(folder.path(), true);
    QVERIFY(session);
    app::MainWindow& window = session->mainWindow();
    app::TransferActionsLogic& transfers = window.logic().transfers();
    app::TransferDialog& dialog = session->transferDialog();
    const auto cancel = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(cancel);

    // The empty remote is read at the start; the user cancels that read.
    QTimer cancelFirst;
    connect(&cancelFirst, &QTimer::timeout, [&] {
        if (dialog.isVisible())
            cancel->click();
    });
    cancelFirst.start(10);
    session->ShowFirst();
    QVERIFY(
        testsupport::ServeEventsUntil([&] { return !transfers.AutoReadPending() && !dialog.isVisible(); }));
    cancelFirst.stop();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (CurrentCodeSet.ModelId != 0x0A0B)
        QVERIFY(window.logic().SelectRemoteModel(0x0A0B, true, false));

    // A factory code on page 0 is programmed into the remote, then cleared.
    auto* tabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab1"));
    QVERIFY(tabs);
    tabs->setTabActive(0);
    QTest::keyClicks(tabs->codeEdit(0), apptest::FactoryCodeText(0));
    const auto programmed = apptest::PageKeyCodes(CurrentCodeSet, 0);
    window.findChild<QAction*>(QStringLiteral("actWrite"))->trigger();
    QVERIFY(testsupport::ServeEventsUntil([&] { return !dialog.isVisible(); }, 20s));
    QCOMPARE(remote->completedWrites(), 1);
    tabs->codeEdit(0)->clear();
    QCOMPARE(PageProgrammedKeyCount(CurrentCodeSet, 0), 0);

    // The remote leaves and comes back while the main window is the active
    // one: its arrival asks for a read.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    bus->unplug(device);
    QVERIFY(testsupport::ServeEventsUntil([] { return !SharedDeviceManager().isOpen(); }, 5s));
    bus->plug(device);
    QDeadlineTimer deadline(5s);
    while (!transfers.AutoReadPending() && !deadline.hasExpired())
        QCoreApplication::processEvents(); // one pass at a time: the read is asked for, not yet run
    QVERIFY(transfers.AutoReadPending());
    QVERIFY(!dialog.isVisible());

    // Before the read runs, the user completes a code on page 1. The last
    // keystroke fills the page under the wait box, which lets events through.
    tabs->setTabActive(1);
    QPointer<QLineEdit> typedInto = tabs->codeEdit(1);
    const QString typed = apptest::FactoryCodeText(1);
    QTest::keyClicks(typedInto, typed);
    QVERIFY2(transfers.AutoReadPending(), "the read waits for the keystroke's handler");
    QVERIFY(!typedInto.isNull());
    QCOMPARE(typedInto->text(), typed);
    QVERIFY(PageProgrammedKeyCount(CurrentCodeSet, 1) > 0);

    // Then the read runs: page 0 comes back from the remote, page 1 keeps
    // the typed code, shown in the new tabs.
    QVERIFY(testsupport::ServeEventsUntil([&] { return !transfers.AutoReadPending() && !dialog.isVisible(); },
                                          20s));
    QVERIFY(apptest::PageKeyCodes(CurrentCodeSet, 0) == programmed);
    QCOMPARE(tabs->codeEdit(0)->text(), apptest::FactoryCodeText(0));
    QCOMPARE(tabs->codeEdit(1)->text(), typed);
    QVERIFY(PageProgrammedKeyCount(CurrentCodeSet, 1) > 0);
    QVERIFY2(messages.shown.empty(), messages.shown.empty() ? "" : qPrintable(messages.shown[0].text));
}

QTEST_MAIN(ArrivalWhileTypingTest)
#include "ArrivalWhileTypingTest.moc"
