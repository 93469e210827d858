/*
 * Qt tests of the batch programming window. Each test builds an emulated HID bus, a
 * BatchDeviceManager over it and a TestController, then a BatchWindow that is given a slot-thread
 * factory and the controller's address. The factory makes StartOnly threads, which post one slot
 * status message and end, so no programming work runs. The tests check five things. The window's
 * logic asks the controller for an image on a timer. It takes only answers that carry a token from
 * its own requests. Its child controls carry form names and coloured status labels. Its texts
 * follow the language stored in config.ini. The built program, started as a process, asks the
 * controller at the per-user address.
 */
#include "batch/BatchWindow.h"
#include "batch/BatchDeviceManager.h"
#include "batch/support/TestController.h"
#include "platform/EmulatedHidBus.h"
#include "platform/WindowMessages.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include "app/support/ProgramFolder.h"
#include "app/support/WindowTexts.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace batch;
namespace batchmsg = platform::messages::batchwindow;

namespace {

// A slot thread that only reports its start and ends.
class StartOnly final : public platform::WorkerThread {
public:
    // Keeps the job so run() can address the window and slot it names.
    explicit StartOnly(SlotJob job) : job_(std::move(job)) {}
    // Calls stopAndWait() before the members are destroyed, since run() reads job_.
    ~StartOnly() override { stopAndWait(); }

private:
    void run() override {
        // Posts one kSlotStatus message to the job's window, with the slot index as the first
        // parameter and 15 as the second, then returns and the thread ends.
        platform::SendToTarget(job_.window, batchmsg::kSlotStatus, static_cast<platform::WParam>(job_.slot),
                               15);
    }
    SlotJob job_;
};

// Has the shape of the slot-thread factory the window takes; the device manager argument is
// unused.
std::unique_ptr<platform::WorkerThread> MakeStartOnly(BatchDeviceManager&, SlotJob job) {
    return std::make_unique<StartOnly>(std::move(job));
}

} // namespace

// QtTest runs each private slot below as one test function, in declaration order.
class BatchWindowTest : public QObject {
    Q_OBJECT
private slots:
    void asksEveryHalfSecondUntilTheImageArrives();
    void takesOnlyAnswersToItsOwnRequests();
    void controlsCarryTheirFormNames();
    void everyTextIsTranslated();
    void theProgramAsksForItsImage();
};

// Checks the request timer in four steps: the interval is 500 ms, each request names the window's
// hand-over endpoint, requests come about 500 ms apart, and once an answer arrives the timer stops
// and the image is kept.
void BatchWindowTest::asksEveryHalfSecondUntilTheImageArrives() {
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices(bus);
    batchtest::TestController controller;
    // The second argument gives the window the StartOnly factory and the controller's address to
    // send its requests to.
    BatchWindow window(devices, {MakeStartOnly, controller.address()});
    QCOMPARE(window.logic().timerInterval(), 500);
    window.show();
    // At least four requests give at least three gaps for the mean; 5 s leaves room for about ten
    // ticks.
    QTRY_VERIFY_WITH_TIMEOUT(controller.requests.size() >= 4, 5000);
    const auto& requests = controller.requests;
    for (const auto& request : requests) {
        QCOMPARE(request.request.endpoint, window.handOver().endpoint());
    }
    // One tick may come late on a busy machine and the next one early (the timer
    // keeps its schedule), so the requests are checked on their mean spacing.
    const qint64 meanGap = (requests.last().atMs - requests.first().atMs) / (requests.size() - 1);
    // The band allows 150 ms either way on a 500 ms interval, e.g. a first request at 100 ms and a
    // fourth at 1610 ms give (1610 - 100) / 3 = 503.
    QVERIFY2(meanGap >= 350 && meanGap <= 650, qPrintable(QString::number(meanGap)));
    const QByteArray image(40, '\x22');
    // From now on the controller answers each request with this image, marked as family 1.
    controller.answerWith(true, image);
    QTRY_VERIFY_WITH_TIMEOUT(!window.logic().timerActive(), 2000);
    // The count is taken once the timer is off; the wait of 800 ms is longer than one interval, so
    // a timer still running would add a request.
    const qsizetype asked = controller.requests.size();
    QTest::qWait(800);
    QCOMPARE(controller.requests.size(), asked);
    QCOMPARE(window.logic().data(), std::vector<std::uint8_t>(image.begin(), image.end()));
    // mode() is true after a family-1 answer; the next test answers with family 0 and expects
    // false.
    QVERIFY(window.logic().mode());
}

// An answer whose token no request carried, or whose token was used already,
// changes nothing; the answer to a request is taken.
void BatchWindowTest::takesOnlyAnswersToItsOwnRequests() {
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices(bus);
    batchtest::TestController controller;
    BatchWindow window(devices, {MakeStartOnly, controller.address()});
    window.show();
    // Waits for the first request so there is a real token to answer with.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.requests.isEmpty(), 2000);
    const QString endpoint = window.handOver().endpoint();
    const QByteArray image(40, '\x33');
    // A 16-byte token that no request carried.
    QVERIFY(batchtest::TestController::Send(endpoint, EncodeImageAnswer(QByteArray(16, 'x'), 0, image)));
    // Bytes with a four-character prefix and 2000 filler bytes, not built by EncodeImageAnswer;
    // the window must store nothing from them.
    QVERIFY(batchtest::TestController::Send(endpoint, QByteArray("QZIM") + QByteArray(2000, '\x7F')));
    // 300 ms gives the window time to handle both sends before the data is checked to be empty.
    QTest::qWait(300);
    QVERIFY(window.logic().data().empty());

    const batch::HandOverRequest request = controller.requests.first().request;
    // Answers with the token of the first recorded request, as family 0.
    QVERIFY(batchtest::TestController::Send(endpoint, EncodeImageAnswer(request.token, 0, image)));
    QTRY_VERIFY_WITH_TIMEOUT(!window.logic().data().empty(), 2000);
    QCOMPARE(window.logic().data(), std::vector<std::uint8_t>(image.begin(), image.end()));
    // Family 0 leaves mode() false, unlike the family-1 answer in the previous test.
    QVERIFY(!window.logic().mode());

    // The same token once more, now with other bytes: not taken.
    QVERIFY(
        batchtest::TestController::Send(endpoint, EncodeImageAnswer(request.token, 0, QByteArray(50, 1))));
    QTest::qWait(300);
    // Still the 40 bytes of the first accepted answer, not the 50 of the repeat.
    QCOMPARE(window.logic().data().size(), std::size_t(40));
}

// Checks the title, the stay-on-top flag and the object names of each slot's number label,
// progress bar and status label, plus Button1 and Bevel1.
void BatchWindowTest::controlsCarryTheirFormNames() {
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices(bus);
    batchtest::TestController controller;
    BatchWindow window(devices, {MakeStartOnly, controller.address()});
    QCOMPARE(window.windowTitle(), QStringLiteral("Programming"));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    for (int n = 0; n < kSlotCount; ++n) {
        QLabel* number = window.findChild<QLabel*>(QStringLiteral("labBJ%1").arg(n));
        QVERIFY(number);
        // Names count from 0 while the label shows n + 1, e.g. labBJ0 shows 1.
        QCOMPARE(number->text(), QString::number(n + 1));
        QVERIFY(window.findChild<QProgressBar*>(QStringLiteral("ProgressBar%1").arg(n)));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("labStatus%1").arg(n)));
    }
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("Button1")));
    QVERIFY(window.findChild<QFrame*>(QStringLiteral("Bevel1")));

    // Three slots in different states, for the picture in the developer notes.
    window.setSlotEnabled(0, true);
    window.setSlotProgress(0, 10, 10);
    window.setSlotStatus(0, QStringLiteral("Completed successfully."), StatusColor::Done);
    window.setSlotEnabled(1, true);
    window.setSlotProgress(1, 10, 4);
    window.setSlotStatus(1, QStringLiteral("Data accepted."), StatusColor::WindowText);
    window.setSlotEnabled(2, true);
    window.setSlotProgress(2, 10, 2);
    window.setSlotStatus(2, QStringLiteral("An error occurred. The operation failed."), StatusColor::Failed);
    for (int n = 3; n < kSlotCount; ++n) {
        window.setSlotEnabled(n, false);
        window.setSlotStatus(n, QStringLiteral("The USB remote control is not connected."),
                             StatusColor::WindowText);
    }
    auto* failed = window.findChild<QLabel*>(QStringLiteral("labStatus2"));
    // StatusColor::Failed sets the status label's WindowText colour to pure red.
    QCOMPARE(failed->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    auto* done = window.findChild<QLabel*>(QStringLiteral("labStatus0"));
    // StatusColor::Done sets it to dark green, (0, 128, 0).
    QCOMPARE(done->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The picture is saved only when QUZ_SCREENSHOT_DIR is set; otherwise the test ends after the
    // colour checks.
    const QString dir = qEnvironmentVariable("QUZ_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(window.grab().save(dir + QStringLiteral("/multiloader.png")));
}

// The window takes the user's language from config.ini when it is made; in
// each default language every text of it but the slot numbers is that
// language's own.
void BatchWindowTest::everyTextIsTranslated() {
    // Makes a program folder and points the app paths at it while appPath lives, so UserFilePath
    // resolves config.ini inside it.
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    const testsupport::ScopedAppPath appPath(folder.path(), folder.userFolder());
    const QString config = UserFilePath(u"config.ini");
    // Writes the language number under Config/lang before each window is built, because the window
    // reads it when constructed. It returns the visible texts keyed by control name, with the
    // window title under Caption.
    const auto textsIn = [&config](int language) {
        platform::IniFile(config).writeInteger(u"Config", u"lang", language);
        platform::EmulatedHidBus bus;
        BatchDeviceManager devices(bus);
        batchtest::TestController controller;
        BatchWindow window(devices, {MakeStartOnly, controller.address()});
        std::map<QString, QString> texts = apptest::VisibleTexts(window);
        texts[QStringLiteral("Caption")] = window.windowTitle();
        return texts;
    };
    const std::map<QString, QString> first = textsIn(1);
    // Makes sure the status label was found, so the comparisons below are not empty.
    QVERIFY(first.count(QStringLiteral("labStatus0.Caption")));
    QVERIFY(LanguageCount() >= 2);
    // Languages count from 1; each other language is compared with language 1.
    for (int language = 2; language <= LanguageCount(); ++language) {
        QStringList untranslated;
        // A text counts as untranslated only if the same control exists in language 1 with the
        // same text.
        for (const auto& [name, text] : textsIn(language))
            if (first.count(name) && first.at(name) == text)
                untranslated << name + QStringLiteral(" \"") + text + u'"';
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
}

// The built program starts, shows its window and asks the controlling program
// of this user for the image.
void BatchWindowTest::theProgramAsksForItsImage() {
    // XDG_RUNTIME_DIR points at a fresh temporary directory for this test, and the old value or
    // its absence is restored at the end. The check below expects the program's endpoint to lie
    // under this directory.
    QTemporaryDir runtime;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Listens at ControllerAddress(), the address the started program contacts, rather than at a
    // fresh test address.
    batchtest::TestController controller(ControllerAddress());
    QProcess program;
    // BuiltAppDir() is joined directly to the program name, so it must end with a separator.
    program.setProgram(testsupport::BuiltAppDir() + QStringLiteral("multiloader"));
    program.start();
    QVERIFY(program.waitForStarted(5000));
    // Two requests show that the program keeps asking; 10 s allows for start-up.
    QTRY_VERIFY_WITH_TIMEOUT(controller.requests.size() >= 2, 10000);
    QVERIFY(controller.requests[0].request.endpoint.startsWith(runtime.path()));
    program.kill();
    program.waitForFinished(5000);
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// Creates the application object the widgets need and runs every test slot.
QTEST_MAIN(BatchWindowTest)
#include "BatchWindowTest.moc"
