// The share service's login and download dialogs driven through their
// controls against the local test service, without a screen. With
// QUZ_SCREENSHOT_DIR set, their pictures are written there (docs/images holds
// the ones the developer notes show).
#include "ShareFixtures.h"
#include "app/online/LoginDialog.h"
#include "app/online/ShareDownloadDialog.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSecretStore.h"
#include "app/support/LocalShareService.h"

#include "data/AppGlobals.h"
#include "online/ShareIndex.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TypedText.h"
#include "support/WidgetPictures.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using apptest::LocalShareService;

// Each test builds its own dialog over a LocalShareService that init starts and cleanup stops, so
// the service's login state, handlers and request counts start fresh each time. The fakes (texts,
// prompts, shell, secrets) last for the whole run instead, so a test that changes one, as
// loginWithoutASecretStoreSaysSo does with secrets_.available, sets it back.
class ShareDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Held by pointer so each init can point the program's paths at dir_ anew and cleanup can undo
    // that.
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
    // The login dialog reads its login state, clock and settings through this pointer, so it must
    // outlive every dialog a test makes; those dialogs are locals and go before cleanup runs.
    std::unique_ptr<LocalShareService> service_;
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeShell shell_;
    // The dialog's secret store: tests put a remembered password into its secrets map or mark it
    // unavailable.
    apptest::FakeSecretStore secrets_;

    // The lambdas capture this rather than the service, so the dialog reads now and settings from
    // whichever service is current when it asks.
    std::unique_ptr<app::LoginDialog> makeLogin() {
        return std::make_unique<app::LoginDialog>(
            app::LoginDialogLogic::Ports{texts_, prompts_, waitBox_, shell_, secrets_, service_->share},
            service_->login, [this] { return service_->now; }, [this] { return service_->settings; });
    }

    // mode picks whether the list or one file (by id) is fetched; delay is how long the dialog
    // waits before it starts, and 0 lets a test watch the whole download run.
    std::unique_ptr<app::ShareDownloadDialog> makeDownload(app::ShareDownloadMode mode, const QString& id,
                                                           std::chrono::milliseconds delay) {
        return std::make_unique<app::ShareDownloadDialog>(
            app::ShareDownloadLogic::Ports{texts_, service_->share}, mode, id, delay);
    }

private slots:
    void initTestCase() {
        // The pictures KeepPicture writes depend on this font, so without it the run stops here.
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        // The download dialog shows this text while it connects;
        // downloadShowsItsStateWhileConnecting compares against it.
        texts_.texts[71] = QStringLiteral("Connecting to the share server, please wait...");
    }

    void init() {
        // Points the program's paths at the temporary folder, so the share index and any files the
        // dialogs write stay inside it.
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(dir_.path());
        service_ = std::make_unique<LocalShareService>();
        // Without a listening service, every dialog would fail on connecting rather than on what
        // the test checks.
        QVERIFY(service_->listening());
        // Removing the index lets downloadOfTheListClosesWithOk show that the download it drives
        // wrote the file.
        QFile::remove(online::ShareIndexPath());
    }

    void cleanup() {
        // Reverse of the order init made them in.
        service_.reset();
        appPath_.reset();
    }

    void loginFillsInTheRememberedLoginAndClosesWithOk() {
        // With the remember flag set and a user name stored, the dialog fills in the name and
        // reads the password kept under kRememberedPasswordKey.
        QVERIFY(WriteRegString(u"IRCenterRemb", QStringLiteral("1")));
        QVERIFY(WriteRegString(u"IRCenterUser", LocalShareService::UserName));
        secrets_.secrets.insert(app::kRememberedPasswordKey, LocalShareService::Password);
        auto dialog = makeLogin();
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("edtUserName"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("edtPasswd"));
        auto* remember = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        QVERIFY(user && password && remember);
        QCOMPARE(user->maxLength(), 20);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // At most 20 characters and the 31 bytes an upload carries them in.
        for (QLineEdit* edit : {user, password}) {
            // Eighteen characters is under the 20-character limit, but at the two bytes each that
            // the count below implies, 16 would take 32 bytes, over 31, so typing keeps 15.
            testsupport::TypeText(edit, QStringLiteral("用户名用户名用户名用户名用户名用户名"));
            QCOMPARE(edit->text(), QStringLiteral("用户名用户名用户名用户名用户名")); // 30 bytes
            // Cleared so the remembered values filled in on show are not mixed with typed ones.
            edit->clear();
        }

        dialog->show();
        // The password may arrive after show returns, hence the retrying compare; once it is
        // there, the user name is already filled in.
        QTRY_COMPARE(password->text(), LocalShareService::Password);
        QCOMPARE(user->text(), LocalShareService::UserName);
        QVERIFY(remember->isChecked());
        QVERIFY(testsupport::KeepPicture(*dialog, QStringLiteral("share-login-dialog.png")));

        // OK logs in against the local service, which sets LoggedIn and the score on the shared
        // login state.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(service_->login.LoggedIn);
        QCOMPARE(service_->login.Score, LocalShareService::Score);
    }

    // Without a secret store the dialog says that the password is not
    // remembered, once, and leaves "Remember me" unchecked.
    void loginWithoutASecretStoreSaysSo() {
        texts_.texts[1102] = QStringLiteral(
            "This computer has no secret store of the desktop: your password will not be remembered here.");
        QVERIFY(WriteRegString(u"IRCenterRemb", QStringLiteral("1")));
        QVERIFY(WriteRegString(u"IRCenterUser", LocalShareService::UserName));
        // Reset at the end of the test because secrets_ is shared with the tests that follow.
        secrets_.available = false;
        auto dialog = makeLogin();
        auto* remember = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        auto* notice = dialog->findChild<QLabel*>(QStringLiteral("labNoSecretStore"));
        QVERIFY(remember && notice);
        // Hidden until the dialog learns, on show, that the store is not available.
        QVERIFY(notice->isHidden());
        dialog->show();
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), texts_.text(1102));
        QVERIFY(!remember->isChecked());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edtUserName"))->text(),
                 LocalShareService::UserName);
        // The notice is a label inside the dialog, not a message box, so no prompt is recorded.
        QVERIFY(prompts_.shown.empty());
        QVERIFY(testsupport::KeepPicture(*dialog, QStringLiteral("share-login-no-secret-store.png")));
        secrets_.available = true;
    }

    void registerNewLabelOpensTheRegistrationPage() {
        auto dialog = makeLogin();
        dialog->show();
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label3"));
        QVERIFY(label);
        // The label acts as a link: it shows the hand cursor, and a click goes to the shell.
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(shell_.calls.size(), std::size_t(1));
        QVERIFY(shell_.calls[0].target.endsWith(QStringLiteral("/reg.aspx")));
    }

    void downloadShowsItsStateWhileConnecting() {
        // With StartDelay the download has not begun when the test inspects and clicks, so the
        // abort comes before any request.
        auto dialog = makeDownload(app::ShareDownloadMode::List, {}, app::ShareDownloadDialog::StartDelay);
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("labStatus"));
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        QVERIFY(status && button);
        QCOMPARE(status->text(), texts_.text(71));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(testsupport::KeepPicture(*dialog, QStringLiteral("share-download-dialog.png")));

        // Abort before the download started: closed with Cancel, nothing started.
        QTest::mouseClick(button, Qt::LeftButton);
        // Clicking before the start closes the dialog at once, so the result is already set
        // without waiting.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The short wait gives a pending start the chance to fire; a zero count shows that the
        // abort cancelled it.
        QTest::qWait(50);
        QCOMPARE(service_->requests("GetShareList"), std::size_t(0));
    }

    void downloadOfTheListClosesWithOk() {
        // Zero delay: the list download starts on show.
        auto dialog = makeDownload(app::ShareDownloadMode::List, {}, std::chrono::milliseconds(0));
        dialog->show();
        // On success the dialog closes itself with Accepted, and the index file removed in init
        // exists again.
        QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(dialog->isHidden());
        QVERIFY(QFile::exists(online::ShareIndexPath()));
    }

    void aFailedDownloadOffersCloseAndEndsWithCancel() {
        // Nobody is logged in to this fresh service, so fetching file 101 fails and the status
        // carries the service's request to log in.
        auto dialog =
            makeDownload(app::ShareDownloadMode::File, QStringLiteral("101"), std::chrono::milliseconds(0));
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        dialog->show();
        // On failure the button switches to the text under 42 and the dialog stays open so the
        // status can be read.
        QTRY_COMPARE(button->text(), texts_.text(42));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labStatus"))->text(),
                 QStringLiteral("Please log in first."));
        QTest::mouseClick(button, Qt::LeftButton);
        // Closing after a failure ends with Rejected, and the logic records no success.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->logic().succeeded());
    }

    // The service's message is shown as it stands, markup included.
    void theServicesMessageIsShownAsItStands() {
        const QString message = QStringLiteral("<a href=\"https://x.invalid/\">Log in</a> <b>here</b>");
        // Replaces the GetShareFile handler with a refusal whose message holds markup, which the
        // status label must show.
        service_->service.handle(testservice::ShareOperations::Path("GetShareFile"), [message](const auto&) {
            return testservice::ServiceAnswer::Data(testservice::Packed(testservice::RefusalBytes(message)));
        });
        auto dialog =
            makeDownload(app::ShareDownloadMode::File, QStringLiteral("101"), std::chrono::milliseconds(0));
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("labStatus"));
        dialog->show();
        QTRY_COMPARE(status->text(), message);
        // Plain text keeps the link and bold tags as visible characters instead of rendering them.
        QCOMPARE(status->textFormat(), Qt::PlainText);
    }
};

// QTEST_MAIN, unlike the GUI-less variant, makes the application object that widgets need.
QTEST_MAIN(ShareDialogsTest)
#include "ShareDialogsTest.moc"
