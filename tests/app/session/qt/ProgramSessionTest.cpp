// A whole program session in the test's process, on a copy of the generated
// data set and an emulated bus without devices: the first showing in both
// modes, and what a handed-over path does. With QUZ_SCREENSHOT_DIR set, the
// first window with the default model is saved there as quztoolLite.png.
#include "app/session/ProgramSession.h"
#include "app/mainwindow/MainWindow.h"
#include "app/support/ProgramFolder.h"
#include "app/transfer/TransferDialog.h"
#include "data/CodeSet.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/WidgetPictures.h"

#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray kExchangeFile = "[QUZ]\r\nPageCounts=1\r\nDescription=test\r\n[PAGE0]\r\nButtonsCounts=0\r\n"
                                 "Device=TV\r\nBrand=Handed\r\nModel=M1\r\nCode=\r\n";

// A session on `folder` in the mode asked for, its first window shown; nothing
// when it did not start.
std::unique_ptr<app::ProgramSession> StartShown(const apptest::ProgramFolder& folder, bool usb) {
    app::CommandLine line;
    line.usbMode = usb;
    auto session = app::ProgramSession::Start(folder.path(), line);
    if (session)
        session->ShowFirst();
    return session;
}

} // namespace

class ProgramSessionTest : public QObject {
    Q_OBJECT

private slots:
    void firstShowingLoadsTheModelOfTheModeAndArmsTheAutomaticRead();
    void remotePresentAtTheStartIsReadAtOnce();
    void handedOverPathIsLoadedOnlyWhenItMay_data();
    void handedOverPathIsLoadedOnlyWhenItMay();
    void damagedDataFileStopsTheStart();
};

void ProgramSessionTest::firstShowingLoadsTheModelOfTheModeAndArmsTheAutomaticRead() {
    QVERIFY(testsupport::UseScreenshotFont());
    for (const bool usb : {false, true}) {
        apptest::ProgramFolder folder;
        QVERIFY(folder.ok());
        platform::ScopedHidBus bus;
        testsupport::FakeMessageService messages;
        auto session = StartShown(folder, usb);
        QVERIFY(session);
        QVERIFY(session->mainWindow().isVisible());
        QCOMPARE(CurrentCodeSet.ModelId, usb ? 0x0A0B : 0x0A0A);
        QCOMPARE(CurrentCodeSet.IsUsb, usb);
        QVERIFY(session->mainWindow().logic().transfers().AutoReadArmed());
        QVERIFY(messages.shown.empty());
        if (!usb) {
            QVERIFY(QTest::qWaitForWindowExposed(&session->mainWindow()));
            QVERIFY(testsupport::KeepPicture(session->mainWindow(), QStringLiteral("quztoolLite.png")));
        }
    }
}

void ProgramSessionTest::remotePresentAtTheStartIsReadAtOnce() {
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    platform::ScopedHidBus bus;
    bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, std::make_shared<EmulatedFamily1Remote>(5));
    testsupport::FakeMessageService messages;
    auto session = StartShown(folder, true);
    QVERIFY(session);
    // The read runs in the modal transfer dialog: it is seen open and cancelled.
    std::optional<bool> dialogWasWrite;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        app::TransferDialog& dialog = session->transferDialog();
        if (!dialog.isVisible())
            return;
        dialogWasWrite = dialog.logic().isWrite();
        dialog.logic().Button1Click();
    });
    poll.start(10);
    QVERIFY(testsupport::ServeEventsUntil([&] { return dialogWasWrite.has_value(); }));
    QCOMPARE(*dialogWasWrite, false);
}

void ProgramSessionTest::handedOverPathIsLoadedOnlyWhenItMay_data() {
    QTest::addColumn<QString>("name"); // in the folder of the test's files; empty: no path
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("modal"); // a modal dialog is open when the path arrives
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("invalid"); // "Invalid file:" and the path shown
    QTest::newRow("exchange file") << "Good.QUZ" << kExchangeFile << false << true << false;
    QTest::newRow("under a modal dialog") << "Good.QUZ" << kExchangeFile << true << false << false;
    QTest::newRow("damaged") << "broken.quz" << QByteArray("no sections") << false << false << true;
    QTest::newRow("other extension") << "good.txt" << kExchangeFile << false << false << false;
    QTest::newRow("missing") << "gone.quz" << QByteArray() << false << false << false;
    QTest::newRow("no path") << "" << QByteArray() << false << false << false;
}

void ProgramSessionTest::handedOverPathIsLoadedOnlyWhenItMay() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, modal);
    QFETCH(bool, loaded);
    QFETCH(bool, invalid);
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    QTemporaryDir files;
    QString path;
    if (!name.isEmpty()) {
        path = files.filePath(name);
        if (!content.isEmpty())
            QVERIFY(WriteFile(path, content));
    }
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    auto session = StartShown(folder, false);
    QVERIFY(session);
    session->mainWindow().setWindowState(Qt::WindowMinimized);

    if (modal) {
        QDialog dialog(&session->mainWindow());
        QTimer::singleShot(0, &dialog, [&] {
            session->ReceiveHandOver(path);
            dialog.reject();
        });
        dialog.exec();
    } else {
        session->ReceiveHandOver(path);
    }
    QVERIFY(!(session->mainWindow().windowState() & Qt::WindowMinimized));
    QCOMPARE(CurrentCodeSet.PageBrand[0] == "Handed", loaded);
    if (loaded)
        QCOMPARE(CurrentCodeSet.HistoryIndex, -1);
    QCOMPARE(messages.shown.size(), invalid ? 1u : 0u);
    if (invalid)
        QCOMPARE(messages.shown[0].text, QStringLiteral("Invalid file:") + path);
}

void ProgramSessionTest::damagedDataFileStopsTheStart() {
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    QVERIFY(QFile::remove(folder.dataFile(QStringLiteral("keysData.rif"))));
    testsupport::FakeMessageService messages;
    QVERIFY(!app::ProgramSession::Start(folder.path(), {}));
    QCOMPARE(messages.shown.size(), 1u);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Error founded:keysData.rif"));
    QCOMPARE(messages.shown[0].caption, QStringLiteral("File Error"));
}

QTEST_MAIN(ProgramSessionTest)
#include "ProgramSessionTest.moc"
