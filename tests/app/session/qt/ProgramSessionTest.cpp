// A whole program session in the test's process, on a copy of the generated
// data set and an emulated bus without devices: the first showing in both
// modes, a real TV's code typed on page 0, and what a handed-over path does.
// The screen is one of 1366 x 768 pixels (the first window's layout is
// FirstWindowLayoutTest's). With QUZ_SCREENSHOT_DIR set, the window with the
// TV's code on page 0 is saved there as main-window-real-tv-code.png.
#include "app/session/ProgramSession.h"
#include "app/browser/CodeBrowserWindow.h"
#include "app/codes/CodeEditorWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/session/SplashWindow.h"
#include "app/support/LocalShareService.h"
#include "app/support/ProgramFolder.h"
#include "app/transfer/TransferDialog.h"
#include "data/CodeLibrary.h"
#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "data/KeySpots.h"
#include "device/EmulatedRemotes.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"
#include "platform/EmulatedHidBus.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/OffscreenScreen.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"
#include "userdata/UserDatabase.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/RemotePictureView.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

const testsupport::OffscreenScreen screen(1366, 768);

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

// A run on an emulated bus without devices, its messages kept, whose program
// folder's config.ini points it at a local share service.
struct ServiceRun {
    ServiceRun() {
        if (service.listening() && folder.ok() && QDir().mkpath(folder.userFolder()))
            written =
                WriteFile(folder.userFile(QStringLiteral("config.ini")),
                          "[Config]\r\nServiceUrl=" + service.settings.service.toString().toUtf8() + "\r\n");
    }
    bool ok() const { return written; }

    apptest::LocalShareService service;
    apptest::ProgramFolder folder;
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    bool written = false;
};

// The displayed code of a model of the code library, found by brand and model
// name; empty when there is none.
QString DisplayedCodeOf(const std::string& brand, const std::string& model) {
    for (std::size_t b = 0; b < RemoteDb.Brands.size(); ++b) {
        if (RemoteDb.Brands[b].Name != brand)
            continue;
        const auto first = static_cast<std::size_t>(RemoteDb.Brands[b].FirstModel);
        for (std::size_t m = first; m < first + static_cast<std::size_t>(ModelRunLength(RemoteDb, int(b)));
             ++m)
            if (RemoteDb.Models[m].Name == model)
                return QChar(DigitChar(RemoteDb.Models[m].DeviceType)) +
                       QStringLiteral("%1").arg(EncodeCodeNumber(RemoteDb.Models[m].CodeNumber), 4, 10,
                                                QChar(u'0'));
    }
    return {};
}

} // namespace

class ProgramSessionTest : public QObject {
    Q_OBJECT

private slots:
    void firstShowingLoadsTheModelOfTheModeAndArmsTheAutomaticRead();
    void remotePresentAtTheStartIsReadAtOnce();
    void realTvCodeTypedOnPageZeroTicksItsKeys();
    void handedOverPathIsLoadedOnlyWhenItMay_data();
    void handedOverPathIsLoadedOnlyWhenItMay();
    void handedOverFileNamesTheLinesItLeftOut();
    void damagedDataFileStopsTheStart();
    void splashShowsTheGeneratedPicture();
    void shareClientReachesTheConfiguredServiceWithTheLoginOfTheRun();
    void backgroundCheckAsksTheServiceOnceTheWindowIsShown();
    void codeBrowserIsMadeWithTheWindowsAndDockedOnce();
    void codeEditorAndItsProtocolSelectorAreServed();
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
    }
}

void ProgramSessionTest::realTvCodeTypedOnPageZeroTicksItsKeys() {
    QVERIFY(testsupport::UseScreenshotFont());
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    auto session = StartShown(folder, false);
    QVERIFY(session);
    app::MainWindow& window = session->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A television of the code library, typed into the tab of page 0 as its
    // box or manual lists it.
    const QString code = DisplayedCodeOf("Samsung", "Samsung");
    QCOMPARE(code.left(1), QStringLiteral("0")); // a TV
    auto* tabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab1"));
    auto* picture = window.findChild<RemotePictureView*>(QStringLiteral("Image1"));
    QVERIFY(tabs && picture);
    tabs->setTabActive(0);
    QTest::keyClicks(tabs->codeEdit(0), code);
    QVERIFY(PageProgrammedKeyCount(CurrentCodeSet, 0) >= 20);
    const int power = ColumnOfKeyNumber(CurrentCodeSet, 0);
    QVERIFY(power >= 0);
    const ColumnCode& key = CurrentCodeSet.Keys[0][static_cast<std::size_t>(power)];
    QCOMPARE(key.Pid, std::string("PID0299"));
    QCOMPARE(key.Params[0], std::int64_t{7});
    QCOMPARE(key.Params[2], std::int64_t{2});

    // Every key of the page that holds a code is ticked in the picture, and only those.
    int ticked = 0;
    for (const KeySpot& spot :
         PictureKeySpots(CurrentCodeSet.KeyList, CurrentCodeSet.SplitCount, CurrentCodeSet.ModelId, 0)) {
        if (spot.Role != KeySpotRole::Shown)
            continue;
        const int index = picture->HotSpots().IndexOfKey(spot.KeyId);
        QVERIFY(index >= 0);
        const bool coded = CurrentCodeSet.Keys[0][static_cast<std::size_t>(spot.Entry)].FormatIndex >= 0;
        QCOMPARE(picture->HotSpots().Mark(index, false) != 0, coded);
        ticked += coded;
    }
    QVERIFY(ticked >= 20);
    QVERIFY(messages.shown.empty());
    QVERIFY(testsupport::KeepPicture(window, QStringLiteral("main-window-real-tv-code.png")));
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
    QTest::addColumn<bool>("modal");     // a modal dialog is open when the path arrives
    QTest::addColumn<bool>("inHandler"); // a handler of the main window lets events through
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("invalid"); // "Invalid file:" and the path shown
    QTest::newRow("exchange file") << "Good.QUZ" << kExchangeFile << false << false << true << false;
    QTest::newRow("under a modal dialog") << "Good.QUZ" << kExchangeFile << true << false << false << false;
    QTest::newRow("inside a handler") << "Good.QUZ" << kExchangeFile << false << true << true << false;
    QTest::newRow("damaged") << "broken.quz" << QByteArray("no sections") << false << false << false << true;
    QTest::newRow("larger than any exchange file")
        << "large.quz" << kExchangeFile + QByteArray(1 << 20, ' ') << false << false << false << true;
    QTest::newRow("other extension") << "good.txt" << kExchangeFile << false << false << false << false;
    QTest::newRow("missing") << "gone.quz" << QByteArray() << false << false << false << false;
    QTest::newRow("no path") << "" << QByteArray() << false << false << false << false;
}

void ProgramSessionTest::handedOverPathIsLoadedOnlyWhenItMay() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, modal);
    QFETCH(bool, inHandler);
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
    } else if (inHandler) {
        // The file waits until the handler returned: it would replace the
        // code set the handler still works on.
        app::DeferredCalls& calls = session->mainWindow().logic().deferredCalls();
        {
            const app::DeferredCalls::Handling handling(calls);
            session->ReceiveHandOver(path);
            QCoreApplication::processEvents();
            QCOMPARE(CurrentCodeSet.PageBrand[0] == "Handed", false);
        }
        QVERIFY(testsupport::ServeEventsUntil([&] { return calls.pending() == 0; }, 5s));
    } else {
        session->ReceiveHandOver(path);
    }
    QVERIFY(testsupport::ServeEventsUntil(
        [&] { return session->mainWindow().logic().deferredCalls().pending() == 0; }, 5s));
    QVERIFY(!(session->mainWindow().windowState() & Qt::WindowMinimized));
    QCOMPARE(CurrentCodeSet.PageBrand[0] == "Handed", loaded);
    if (loaded)
        QCOMPARE(CurrentCodeSet.HistoryIndex, -1);
    QCOMPARE(messages.shown.size(), invalid ? 1u : 0u);
    if (invalid)
        QCOMPARE(messages.shown[0].text, QStringLiteral("Invalid file:") + path);
}

void ProgramSessionTest::handedOverFileNamesTheLinesItLeftOut() {
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("lines.quz"));
    QVERIFY(WriteFile(path, kExchangeFile + "1,Power=9999 1\r\n")); // line 10: no such protocol
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    auto session = StartShown(folder, false);
    QVERIFY(session);
    session->ReceiveHandOver(path);
    // The file is opened once the window's handlers returned.
    QVERIFY(testsupport::ServeEventsUntil(
        [&] { return session->mainWindow().logic().deferredCalls().pending() == 0; }, 5s));
    QCOMPARE(CurrentCodeSet.PageBrand[0], std::string("Handed"));
    QCOMPARE(messages.shown.size(), 1u);
    QCOMPARE(messages.shown[0].caption, QStringLiteral("Info"));
    QVERIFY2(messages.shown[0].text.contains(QDir::toNativeSeparators(path)) &&
                 messages.shown[0].text.contains(QStringLiteral(" 10 ")),
             qPrintable(messages.shown[0].text));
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

void ProgramSessionTest::splashShowsTheGeneratedPicture() {
    QVERIFY(testsupport::UseScreenshotFont());
    app::SplashWindow splash(testsupport::BuiltAppDir());
    const auto* picture = splash.findChild<QLabel*>(QStringLiteral("imglogin"));
    QVERIFY(picture && !picture->pixmap().isNull());
    QCOMPARE(splash.size(), QSize(app::SplashWindow::kWidth, app::SplashWindow::kHeight));
    splash.showNow();
    QVERIFY(testsupport::KeepPicture(splash, QStringLiteral("splash.png")));
}

void ProgramSessionTest::shareClientReachesTheConfiguredServiceWithTheLoginOfTheRun() {
    const ServiceRun run;
    QVERIFY(run.ok());
    const apptest::LocalShareService& service = run.service;
    online::CurrentShareLogin = {};
    auto session = StartShown(run.folder, false);
    QVERIFY(session);

    std::optional<online::ShareAnswer> answer;
    session->shareClient().CheckShareUser(apptest::LocalShareService::UserName,
                                          apptest::LocalShareService::Password, nullptr,
                                          [&](const online::ShareAnswer& a) { answer = a; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
    QVERIFY2(answer->ok, qPrintable(answer->reply));
    QCOMPARE(service.requests("ChkUser"), std::size_t{1});
    // The login every window of the run sees.
    QVERIFY(online::CurrentShareLogin.LoggedIn);
    QCOMPARE(online::CurrentShareLogin.Score, apptest::LocalShareService::Score);
    online::CurrentShareLogin = {};
}

// The background check starts with the first frame of the window: nothing
// reaches the service before, and the check's questions after it.
void ProgramSessionTest::backgroundCheckAsksTheServiceOnceTheWindowIsShown() {
    const ServiceRun run;
    QVERIFY(run.ok());
    const apptest::LocalShareService& service = run.service;
    app::SessionTimings timings;
    timings.updateCheck.startDelay = 0ms;
    auto session = app::ProgramSession::Start(run.folder.path(), {}, timings);
    QVERIFY(session);
    session->ShowFirst();
    QCOMPARE(service.requests("GetShareFileCounts"), std::size_t{0});
    QVERIFY(QTest::qWaitForWindowExposed(&session->mainWindow()));
    QTRY_COMPARE_WITH_TIMEOUT(service.requests("GetShareFileCounts"), std::size_t{1}, 5000);
}

// The code browser is made once with the windows, hidden until asked for, its
// lists docked into the main window before the window first shows.
void ProgramSessionTest::codeBrowserIsMadeWithTheWindowsAndDockedOnce() {
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    auto session = app::ProgramSession::Start(folder.path(), {});
    QVERIFY(session);
    app::MainWindow& window = session->mainWindow();
    // The browser's class has no meta-object of its own: the dialogs are told apart by their type.
    const auto browsers = [&window] {
        const QList<QDialog*> dialogs = window.findChildren<QDialog*>();
        return std::count_if(dialogs.begin(), dialogs.end(), [](QDialog* dialog) {
            return dynamic_cast<app::CodeBrowserWindow*>(dialog) != nullptr;
        });
    };
    QCOMPARE(browsers(), std::ptrdiff_t(1));
    QVERIFY(window.isAncestorOf(session->codeBrowser().codeListPanel()));
    session->ShowFirst();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(session->codeBrowser().codeListPanel()->isVisible());
    QVERIFY(!session->codeBrowser().isVisible());
    QCOMPARE(browsers(), std::ptrdiff_t(1));
    QVERIFY(messages.shown.empty());
}

// The editor is served over the window that runs it, and the protocol
// selector it opens over the editor; choosing a protocol and closing without
// saving leaves the choice in the request and the user database unwritten.
void ProgramSessionTest::codeEditorAndItsProtocolSelectorAreServed() {
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    platform::ScopedHidBus bus;
    testsupport::FakeMessageService messages;
    messages.answers = {platform::MessageAnswer::No}; // to the close question
    auto session = StartShown(folder, false);
    QVERIFY(session);
    app::CodeEditRequest request;
    request.device = QStringLiteral("TV");
    request.brand = QStringLiteral("Acme");
    request.model = QStringLiteral("RC-1");
    request.keySlots.resize(2);
    QString editorName;
    QString selectorName;
    // Each window is looked for by a timer of its own: a timer does not fire
    // again inside the modal loop its own handler opened.
    QTimer editorPoll;
    QTimer selectorPoll;
    connect(&selectorPoll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || dynamic_cast<app::CodeEditorWindow*>(modal) != nullptr)
            return;
        selectorPoll.stop();
        selectorName = modal->objectName();
        QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    connect(&editorPoll, &QTimer::timeout, this, [&] {
        auto* editor = dynamic_cast<app::CodeEditorWindow*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        editorPoll.stop();
        editorName = editor->objectName();
        selectorPoll.start(5);
        editor->logic().ProtocolButton(0);
        editor->reject();
    });
    editorPoll.start(5);
    QVERIFY(!session->dialogs().run(request));
    QCOMPARE(editorName, QStringLiteral("frmCodeEditor"));
    QCOMPARE(selectorName, QStringLiteral("frmGeShiSelect"));
    QVERIFY(request.keySlots[0].FormatIndex >= 0);
    QCOMPARE(messages.shown.size(), std::size_t(1)); // the close question
    QVERIFY(!request.saved);
    QVERIFY(!QFile::exists(MyDatabasePath()));
}

QTEST_MAIN(ProgramSessionTest)
#include "ProgramSessionTest.moc"
