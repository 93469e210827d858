// Program (F9) of the main window with the real transfer dialog, the program's
// image builders and transfers, against a remote on the programming adapter of
// the emulated bus. With QUZ_SCREENSHOT_DIR set, the dialog is written there
// while the write is under way (docs/images holds the one the developer notes
// show).
#include "app/mainwindow/MainWindow.h"
#include "app/shared/SharedDevice.h"
#include "app/shared/TextPort.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/support/FakeTransfers.h"
#include "app/transfer/ProgramImageBuilders.h"
#include "app/transfer/ThreadTransfers.h"
#include "app/transfer/TransferDialog.h"

#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QAction>
#include <QDir>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class MainWindowProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the test; without the font, it fails with a hint of the script that
    // installs it.
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
    }
    void programShowsTheDialogWhileTheRemoteIsWritten();
};

void MainWindowProgramTest::programShowsTheDialogWhileTheRemoteIsWritten() {
    using namespace std::chrono_literals;
    testsupport::HangGuard guard(60s, "programming through the transfer dialog");
    // Released here and again after the window's scope ends, so the shared device manager does not
    // last beyond this test's emulated bus.
    ReleaseSharedDeviceManager();
    platform::ScopedHidBus bus;
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    bus->addDevice(QStringLiteral("USB Kal0"), 0x04D9, 0xE002, remote);

    testsupport::ScopedFixtureLibrary library;
    QVERIFY(library.Loaded());
    // A program folder of its own, holding only the language files copied from the built
    // application's data folder.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QDir built(testsupport::BuiltAppDir() + QStringLiteral("data"));
    for (const QString& file : built.entryList({QStringLiteral("Language.*")}))
        QVERIFY(QFile::copy(built.filePath(file), dir.filePath(QStringLiteral("data/") + file)));
    testsupport::ScopedAppPath app(dir.path());

    CodeSet codes;
    app::RunOptions options;
    options.UsbMode = false;
    app::AppContext context;
    context.codeSet = &codes;
    context.options = &options;
    app::LanguageFileTexts texts;
    testsupport::FakeMessageService prompts;
    app::SharedDevice device;
    apptest::FakeWaitBox waitBox;
    apptest::FakeDialogs dialogs;
    app::ProgramImageBuilders builders;
    apptest::FakeReadBackDecoder decoder;
    // Short answer, poll and retry times keep the real threaded transfer quick.
    TransferTimings timings;
    timings.answerMs = 80;
    timings.devicePollMs = 5;
    timings.retryMs = 5;
    app::ThreadTransfers transfers([]() -> DeviceManager& { return SharedDeviceManager(); }, texts, prompts,
                                   timings);
    apptest::FakeHistory history;
    {
        app::MainWindow window(
            context, {texts, prompts, device, waitBox, dialogs}, [&] { return library.Models(); },
            {builders, decoder, transfers, history, app::TransferDialogTimings{5, 150, 5, 2}});
        // Selects model 0x0A0A and fills pages 0 and 1 from code numbers 0 and 1, so the write has
        // codes to send.
        QVERIFY(window.logic().SelectRemoteModel(0x0A0A, true, false));
        window.logic().ResetDevicePages();
        QVERIFY(window.logic().SetPageFromCodeNumber(0, 0));
        QVERIFY(window.logic().SetPageFromCodeNumber(1, 1));

        // Once a third of the write is done, the dialog is painted.
        app::TransferDialog& dialog = window.transferDialog();
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        QVERIFY(progress);
        bool painted = false;
        bool kept = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            // Fires once, after the progress range is set and a third of it is reached. For
            // example, with a maximum of 300 it fires at value 100. The maximum() > 1 test skips
            // the range before the write starts.
            if (!painted && dialog.isVisible() && progress->maximum() > 1 &&
                progress->value() * 3 >= progress->maximum()) {
                painted = true;
                kept = testsupport::KeepPicture(dialog, QStringLiteral("transfer-dialog-write.png"));
            }
        });
        // Polled every 2 ms. The checks after trigger show that the timer ran while the write was
        // under way, inside trigger.
        watch.start(2);
        auto* program = window.findChild<QAction*>(QStringLiteral("actWrite"));
        QVERIFY(program);
        // Returns once the transfer dialog has closed, as the check of isVisible below relies on.
        program->trigger();
        watch.stop();

        QVERIFY(painted);
        QVERIFY(kept);
        QVERIFY(!dialog.isVisible());
        // Exactly one completed write on the emulated remote, one history entry, and no message
        // shown.
        QCOMPARE(remote->completedWrites(), 1);
        QCOMPARE(history.recorded.size(), std::size_t(1));
        QVERIFY(prompts.shown.empty());
    }
    ReleaseSharedDeviceManager();
}

QTEST_MAIN(MainWindowProgramTest)
#include "MainWindowProgramTest.moc"
