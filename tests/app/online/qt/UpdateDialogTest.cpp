// The "Update data" dialog driven through its controls against the local test
// service, without a screen. With QUZ_SCREENSHOT_DIR set, its picture during a
// download is written there (docs/images holds the one the developer notes show).
#include "app/online/UpdateDialog.h"
#include "app/support/FakePorts.h"
#include "app/support/LocalUpdateService.h"

#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/WidgetPictures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each test gets a fresh LocalUpdateService serving the "current" case, and the program and user
// folders are kept apart so a test can check what an update writes under the user folder's data.
class UpdateDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir programFolder_;
    QTemporaryDir userFolder_;
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
    std::unique_ptr<apptest::LocalUpdateService> service_;
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeShell shell_;

    // Zero start delay plus auto start makes the dialog begin downloading as soon as it is shown,
    // so tests need not click to start it.
    std::unique_ptr<app::UpdateDialog> makeDialog() {
        auto dialog = std::make_unique<app::UpdateDialog>(
            app::UpdateDialogLogic::Ports{texts_, prompts_, service_->network, shell_},
            app::UpdateDialogTimes{.startDelay = std::chrono::milliseconds(0)});
        dialog->logic().setAutoStart(true);
        return dialog;
    }

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        texts_.texts[28] = QStringLiteral("Downloading, please wait...");
        texts_.texts[32] = QStringLiteral(
            "The update is complete. The new data is used from the next start of the program.");
        texts_.texts[43] = QStringLiteral("&OK");
    }

    void init() {
        // The program folder and the user folder are separate; downloaded data goes to the user's.
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(programFolder_.path(), userFolder_.path());
        service_ = std::make_unique<apptest::LocalUpdateService>();
        QVERIFY(service_->listening());
        // A test can still replace single paths after this, as serverTextIsShownAsItStands does
        // with up.txt.
        QVERIFY(service_->serveCase(QStringLiteral("current")));
    }

    void cleanup() {
        service_.reset();
        appPath_.reset();
    }

    void showsTheDownloadAndAbortInstallsNothing() {
        // Holding remote.db back for two seconds keeps the download in progress while the test
        // inspects the dialog and clicks Abort.
        service_->service.setFault(online::kUpdateServicePath + "remote.db",
                                   {.delay = std::chrono::milliseconds(2000)});
        auto dialog = makeDialog();
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("Gauge_process"));
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        QVERIFY(status && progress && button);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Update data"));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        // The button and progress bar stay hidden until the download starts.
        QVERIFY(button->isHidden() && progress->isHidden());
        dialog->show();
        // Once remote.db has been requested, the dialog is in its downloading state, which the
        // checks below rely on.
        QTRY_COMPARE(service_->requests(QStringLiteral("remote.db")), std::size_t(1));
        QVERIFY(button->isVisible() && progress->isVisible());
        QCOMPARE(status->text(), texts_.text(28));
        QCOMPARE(button->text(), QStringLiteral("&Abort"));
        // Set by hand because the delayed response has sent nothing yet to move the bar.
        progress->setMaximum(100);
        progress->setValue(40); // as a download part-way through shows
        QVERIFY(testsupport::KeepPicture(*dialog, QStringLiteral("update-dialog.png")));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The wait lets any late write land; no data folder means the aborted download installed
        // nothing.
        QTest::qWait(100);
        QVERIFY(!QDir(userFolder_.path()).exists(QStringLiteral("data")));
    }

    void aFinishedUpdateOffersOk() {
        auto dialog = makeDialog();
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        dialog->show();
        // On completion the button switches to the text under 43 and the status to the one under
        // 32.
        QTRY_COMPARE(button->text(), texts_.text(43));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(), texts_.text(32));
        // The downloaded database lands in the user folder's data, not in the program folder.
        QVERIFY(QFile::exists(QDir(userFolder_.path()).filePath(QStringLiteral("data/remote.db"))));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected)); // never OK by itself
    }

    // Names the update server sends are shown as they stand, markup included.
    void serverTextIsShownAsItStands() {
        // The %s takes the names from the index that the dialog does not accept as data files.
        texts_.texts[1083] = QStringLiteral("Not data files: %s");
        // One file whose name is markup, so the dialog rejects it and puts that name into text
        // 1083 unchanged.
        const QByteArray index = "remoteCount=1\nsoftid=26\nfilecount=1\n"
                                 "filename0=<a href=\"https://x.invalid/\"><b>claim</b></a>\nfiledate0=1\n";
        service_->service.handle(online::kUpdateServicePath + "up.txt",
                                 [index](const auto&) { return testservice::ServiceAnswer::Data(index); });
        auto dialog = makeDialog();
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
        dialog->show();
        QTRY_VERIFY(status->text().contains(QStringLiteral("Not data files: ")));
        QVERIFY(status->text().contains(QStringLiteral("<a href=\"https://x.invalid/\"><b>claim</b></a>")));
        // With plain text and no external links, the tags show as characters and nothing in them
        // can be clicked open.
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(!status->openExternalLinks());
    }
};

QTEST_MAIN(UpdateDialogTest)
#include "UpdateDialogTest.moc"
