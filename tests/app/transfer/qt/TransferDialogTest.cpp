// The transfer dialog's view, run modally as the main window runs it, with
// fake transfers: its controls by name, closing accepted after a write, the
// Cancel button during the wait for the device.
#include "app/transfer/TransferDialog.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransfers.h"
#include "app/transfer/TransferPictures.h"

#include "support/CodeSets.h"
#include "support/FakeMessageService.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Each slot runs the real TransferDialog against fakes. init resets those fakes before every test,
// so no test sees another's texts, requests, history or dialog.
class TransferDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function; the code set gets 4 keys and the image bytes
    // {9, 8, 7}.
    void init();
    void writeClosesAcceptedWithTheControlsFilled();
    void cancelButtonEndsTheWaitForTheDevice();
    void failedWriteStaysOpenUntilTheButtonClosesIt();
    void statePicturesDifferFromEachOther();

private:
    // Replaces any earlier dialog; the returned reference stays valid until the next makeDialog or
    // init.
    app::TransferDialog& makeDialog();
    // Runs `step` on the dialog's event loop every few milliseconds until it returns true.
    void whileRunning(std::function<bool()> step);

    // context_ holds only a pointer to this, so codes_ must outlive every dialog built from
    // context_.
    CodeSet codes_;
    app::AppContext context_;
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;
    apptest::FakeTransfers transfers_;
    apptest::FakeHistory history_;
    apptest::FakeReadBackReceiver readBack_;
    // Declared last, so it is destroyed before the fakes and context_ it was built from.
    std::unique_ptr<app::TransferDialog> dialog_;
};

void TransferDialogTest::init() {
    codes_ = testsupport::CodeSetWithKeys(4, false);
    codes_.ImageData = {9, 8, 7};
    // Points at the member and not a copy, so later edits to codes_ in a test, such as IsUsb, are
    // seen by the dialog.
    context_.codeSet = &codes_;
    device_ = {};
    texts_.texts.clear();
    transfers_.requests.clear();
    history_.recorded.clear();
    dialog_.reset();
}

app::TransferDialog& TransferDialogTest::makeDialog() {
    dialog_ = std::make_unique<app::TransferDialog>(
        context_, app::TransferDialogLogic::Ports{texts_, prompts_, device_, transfers_, history_, readBack_},
        app::TransferDialogTimings{5, 10, 5, 2});
    return *dialog_;
}

void TransferDialogTest::whileRunning(std::function<bool()> step) {
    // Parented to the dialog, so it is deleted with it; it is only stopped, not deleted, once step
    // returns true.
    auto* timer = new QTimer(dialog_.get());
    // The timer is the connection's context, so the lambda goes with it. step's captured
    // references must last until it returns true; each test keeps them alive across the
    // runTransfer call.
    connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step())
            timer->stop();
    });
    // Started before runTransfer, but its ticks are served inside the dialog's modal loop.
    timer->start(5);
}

void TransferDialogTest::writeClosesAcceptedWithTheControlsFilled() {
    device_.open = true;
    codes_.IsUsb = true;
    app::TransferDialog& dialog = makeDialog();
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
    auto* unit = dialog.findChild<QLabel*>(QStringLiteral("Label3"));
    auto* adapter = dialog.findChild<QLabel*>(QStringLiteral("Image1"));
    auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(status && unit && adapter && progress && dialog.findChild<QLabel*>(QStringLiteral("Image2")));
    QCOMPARE(dialog.objectName(), QStringLiteral("frmDownProc"));

    QString shownStatus;
    int shownPosition = -1;
    bool adapterShown = true;
    int statusWidth = 0;
    // The first tick that finds a run emits the signals; a later tick reads the controls, after
    // the dialog has handled them.
    whileRunning([&] {
        apptest::FakeTransferRun* run = transfers_.current();
        if (!run)
            return false;
        // shownPosition below zero marks that the signals are not yet sent; setting it to 0 moves
        // on.
        if (shownPosition < 0) {
            emit run->progressMaximum(4);
            emit run->progressPosition(2);
            emit run->statusText(QStringLiteral("busy"));
            shownPosition = 0;
            return false;
        }
        shownStatus = status->text();
        shownPosition = progress->value();
        adapterShown = adapter->isVisible();
        statusWidth = status->width();
        // With QUZ_SCREENSHOT_DIR set, the running dialog is kept as a picture.
        if (const QString dir = qEnvironmentVariable("QUZ_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + QStringLiteral("/transfer-dialog.png"));
        // Ending the run here makes the dialog close and runTransfer return.
        emit run->finished(40, {}, 0);
        return true;
    });
    QVERIFY(dialog.runTransfer(true, true));
    QCOMPARE(shownStatus, QStringLiteral("busy"));
    QCOMPARE(shownPosition, 2);
    QVERIFY(!adapterShown);
    // The status label must have exactly this width while the dialog runs.
    QCOMPARE(statusWidth, 394);
    // After the write ends, the status shows text 41 as the fake texts give it.
    QCOMPARE(status->text(), apptest::FakeTexts::DefaultText(41));
    QCOMPARE(history_.recorded.size(), std::size_t(1));
    QCOMPARE(transfers_.stops, 1);
    QVERIFY(!dialog.isVisible());
}

// device_ stays closed after init, so the dialog sits waiting for the device.
void TransferDialogTest::cancelButtonEndsTheWaitForTheDevice() {
    app::TransferDialog& dialog = makeDialog();
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
    QVERIFY(cancel && status);
    QString shown;
    int ticks = 0;
    // At 5 ms per tick, the sixth tick is about 30 ms into the wait.
    whileRunning([&] {
        if (++ticks < 6) // a while into the wait
            return false;
        shown = status->text();
        cancel->click();
        return true;
    });
    QVERIFY(!dialog.runTransfer(false, false));
    QCOMPARE(shown, apptest::FakeTexts::DefaultText(6));
    // Opening the device after Cancel and waiting 30 ms must start no transfer, so the cancelled
    // wait no longer watches for the device.
    device_.open = true;
    QTest::qWait(30);
    QVERIFY(transfers_.requests.empty());

    // Shown again for the next transfer, it starts afresh.
    whileRunning([&] {
        // Now that the device is open, a run starts; finishing it with 8 bytes of 0x11 must pass
        // them to readBack_.
        if (!transfers_.current())
            return false;
        emit transfers_.current()->finished(8, QByteArray(8, '\x11'), 0);
        return true;
    });
    QVERIFY(!dialog.runTransfer(false, false)); // a read closes without accepting
    QCOMPARE(readBack_.calls.size(), std::size_t(1));
    QCOMPARE(readBack_.calls[0].data, std::vector<std::uint8_t>(8, 0x11));
}

// A failed write stops on its reason with the failure picture; the button, now
// "Close", closes the dialog, and the next showing has "Cancel" again.
void TransferDialogTest::failedWriteStaysOpenUntilTheButtonClosesIt() {
    device_.open = true;
    const QString close = QStringLiteral("&Close");
    // Overriding text 42 lets the test see when the button switches to its failure text.
    texts_.texts.insert(42, close);
    app::TransferDialog& dialog = makeDialog();
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(status && button);
    // The button's text before any run, used to tell when the failure has reached the button.
    const QString cancelText = button->text();
    const QString reason = QStringLiteral("Programming failed: the remote control did not take the codes.");
    bool failed = false;
    QString shownStatus;
    QString shownButton;
    whileRunning([&] {
        if (!failed) {
            apptest::FakeTransferRun* run = transfers_.current();
            if (!run)
                return false;
            // failed comes before finished, so the dialog holds the reason while the run ends with
            // count 0.
            emit run->failed(reason);
            emit run->finished(0, {}, 0);
            failed = true;
            return false;
        }
        if (button->text() == cancelText)
            return false; // the failure is not shown yet
        shownStatus = status->text();
        shownButton = button->text();
        // With QUZ_SCREENSHOT_DIR set, the dialog after a failed write is kept as a picture.
        if (const QString dir = qEnvironmentVariable("QUZ_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + QStringLiteral("/transfer-dialog-failed.png"));
        // Clicking the button, now labelled Close, ends the modal run.
        button->click();
        return true;
    });
    QVERIFY(!dialog.runTransfer(true, false));
    QCOMPARE(shownStatus, reason);
    QCOMPARE(shownButton, close);
    // A failed write records no history.
    QVERIFY(history_.recorded.empty());

    QString nextButton;
    // The second showing is cancelled as soon as its run starts; the button's text is read first.
    whileRunning([&] {
        if (!transfers_.current())
            return false;
        nextButton = button->text();
        button->click();
        return true;
    });
    QVERIFY(!dialog.runTransfer(true, false));
    QCOMPARE(nextButton, cancelText);
}

void TransferDialogTest::statePicturesDifferFromEachOther() {
    using app::TransferPicture;
    const TransferPicture all[] = {TransferPicture::DeviceAbsent, TransferPicture::DevicePresent,
                                   TransferPicture::Running, TransferPicture::Finished,
                                   TransferPicture::Failed};
    // Comparing each picture only with later ones checks every pair once: 10 comparisons for the
    // five states.
    for (std::size_t i = 0; i < std::size(all); ++i) {
        const QImage a = app::DrawTransferPicture(all[i]);
        QCOMPARE(a.size(), QSize(73, 65));
        for (std::size_t j = i + 1; j < std::size(all); ++j)
            QVERIFY(a != app::DrawTransferPicture(all[j]));
    }
    QCOMPARE(app::DrawAdapterPicture().size(), QSize(210, 128));
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TransferDialogTest)
#include "TransferDialogTest.moc"
