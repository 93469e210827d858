// The share service login against the local test service: the remembered
// login, the throttle on a clock of the test's own, the checks of the typed
// texts, and what is remembered after a login.
#include "app/online/LoginDialogLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSecretStore.h"
#include "app/support/LocalShareService.h"

#include "data/AppGlobals.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using apptest::FakeTexts;
using apptest::LocalShareService;
using namespace std::chrono_literals;

constexpr std::uint32_t kMinute = 60 * 1000;

// Keeps the last value each view call passed, so a test reads the dialog's state after the fact.
// showNoSecretStore also clears remember, so the unchecked box shows in the same field that
// showRemembered sets. accepted is a count, so an accept that fires twice is caught.
struct RecordingLoginView : app::LoginView {
    void showRemembered(bool value, const QString& user) override {
        remember = value;
        userName = user;
    }
    void showRememberedPassword(const QString& value) override { password = value; }
    void showNoSecretStore(const QString& text) override {
        remember = false;
        notices.push_back(text);
    }
    void setBusy(bool value) override { busy = value; }
    void acceptLogin() override { ++accepted; }

    bool remember = false;
    QString userName;
    QString password;
    QStringList notices;
    bool busy = false;
    int accepted = 0;
};

class LoginDialogLogicTest : public ::testing::Test {
protected:
    // If the service could not bind, every test stops here instead of waiting out a
    // ServeEventsUntil timeout.
    void SetUp() override { ASSERT_TRUE(service.listening()); }

    // Called from the member initialiser of logic, so every member it references must be declared
    // above logic.
    std::unique_ptr<app::LoginDialogLogic> makeLogic() {
        return std::make_unique<app::LoginDialogLogic>(
            app::LoginDialogLogic::Ports{texts, prompts, waitBox, shell, secrets, service.share},
            service.login, [this] { return service.now; }, [this] { return service.settings; }, view);
    }

    // Presses Ok with these texts and waits for the end of a request it made.
    void pressOk(const QString& user, const QString& password, bool remember = true) {
        // When a check refuses the texts before any request, busy() is already false and the wait
        // below returns at once.
        logic->btnOkClick(user, password, remember);
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return !logic->busy(); })) << "the login never ended";
    }

    void remember(const QString& user, const QString& password) {
        // A void helper, so a failed ASSERT here returns from the helper and not from the test.
        ASSERT_TRUE(WriteRegString(u"IRCenterRemb", QStringLiteral("1")));
        ASSERT_TRUE(WriteRegString(u"IRCenterUser", user));
        secrets.secrets.insert(app::kRememberedPasswordKey, password);
    }

    // Declared before appPath, which points the program's paths into this folder. Members are
    // destroyed in reverse order, so logic goes first and the folder last.
    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath{folder.path()};
    LocalShareService service;
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeWaitBox waitBox;
    apptest::FakeShell shell;
    apptest::FakeSecretStore secrets;
    RecordingLoginView view;
    // Built last, after the ports and view it holds references to.
    std::unique_ptr<app::LoginDialogLogic> logic = makeLogic();
};

TEST_F(LoginDialogLogicTest, ShowingFillsInTheRememberedLogin) {
    remember(QStringLiteral("walker"), LocalShareService::Password);
    logic->FormShow();
    // The choice and the user name are shown synchronously by FormShow, before any event is
    // served.
    EXPECT_TRUE(view.remember);
    EXPECT_EQ(view.userName, QStringLiteral("walker"));
    // The password comes from the secret store asynchronously, so the test waits for it, up to two
    // seconds.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !view.password.isEmpty(); }, 2s));
    EXPECT_EQ(view.password, LocalShareService::Password);
    // An always-false predicate just serves events for 50 ms, so a late callback that unchecked
    // the box or posted a notice would show below.
    testsupport::ServeEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(view.remember);
    EXPECT_TRUE(view.notices.isEmpty()) << "a store: nothing to say";
}

// Without a store "Remember me" cannot keep the password: the dialog says so
// once, in itself, and leaves the box unchecked; the user name is filled in.
TEST_F(LoginDialogLogicTest, WithoutASecretStoreTheDialogSaysThePasswordIsNotRemembered) {
    // The first pass remembers a login; the second writes "0" over the choice, while the first
    // pass's user name stays in the settings.
    for (const bool remembered : {true, false}) {
        SCOPED_TRACE(remembered);
        if (remembered)
            remember(QStringLiteral("walker"), LocalShareService::Password);
        else
            ASSERT_TRUE(WriteRegString(u"IRCenterRemb", QStringLiteral("0")));
        secrets.available = false;
        // Reset with the logic, so the checks see only this showing.
        view = {};
        logic = makeLogic();
        logic->FormShow();
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !view.notices.isEmpty(); }, 2s));
        testsupport::ServeEventsUntil([] { return false; }, 50ms);
        // Exactly one notice, and it is text 1102: showing again within the same logic does not
        // add a second.
        EXPECT_EQ(view.notices, QStringList{FakeTexts::DefaultText(1102)});
        EXPECT_FALSE(view.remember);
        EXPECT_EQ(view.password, QString());
        EXPECT_TRUE(prompts.shown.empty()) << "no box: the dialog itself says it";
    }
    // The view was reset for the second pass, and the choice "0" hides the user name left over
    // from the first pass.
    EXPECT_EQ(view.userName, QString()) << "the last showing remembered nothing";
}

TEST_F(LoginDialogLogicTest, ALoginNotRememberedFillsInNothing) {
    ASSERT_TRUE(WriteRegString(u"IRCenterRemb", QStringLiteral("0")));
    ASSERT_TRUE(WriteRegString(u"IRCenterUser", QStringLiteral("walker")));
    logic->FormShow();
    EXPECT_FALSE(view.remember);
    EXPECT_EQ(view.userName, QString());
    // With choice "0" the store is never read, not even to discard the result.
    EXPECT_EQ(secrets.reads, 0);
}

TEST_F(LoginDialogLogicTest, ASuccessfulLoginClosesWithOkAndSetsTheLoginAndScore) {
    // The spaces around the typed user name and after the password must be trimmed before the
    // request, yet kept in what is remembered.
    pressOk(QStringLiteral(" walker "), LocalShareService::Password + QStringLiteral(" "));
    EXPECT_EQ(view.accepted, 1);
    EXPECT_TRUE(service.login.LoggedIn);
    EXPECT_EQ(service.login.UserName, QStringLiteral("walker"));
    EXPECT_EQ(service.login.Password, LocalShareService::Password);
    EXPECT_EQ(service.login.Score, LocalShareService::Score);
    // Two wait box events: it is shown with text 15 and later hidden.
    ASSERT_EQ(waitBox.events.size(), 2u);
    EXPECT_EQ(waitBox.events[0].text, FakeTexts::DefaultText(15));
    EXPECT_FALSE(waitBox.visible);
    EXPECT_FALSE(view.busy);
    EXPECT_TRUE(prompts.shown.empty());

    // Remembered as typed: the choice and user name in the settings, the password in the secret store.
    const app::RememberedLogin remembered = app::ReadRememberedChoice();
    EXPECT_TRUE(remembered.remember);
    EXPECT_EQ(remembered.userName, QStringLiteral(" walker "));
    EXPECT_EQ(secrets.secrets.value(app::kRememberedPasswordKey), LocalShareService::Password + " ");
}

TEST_F(LoginDialogLogicTest, UncheckingRememberMeStoresEmptyCredentials) {
    // Remembered first, so the checks show that the unchecked login cleared it.
    remember(QStringLiteral("walker"), LocalShareService::Password);
    pressOk(LocalShareService::UserName, LocalShareService::Password, /*remember=*/false);
    ASSERT_EQ(view.accepted, 1);
    QString choice, user;
    ReadRegString(u"IRCenterRemb", choice);
    ReadRegString(u"IRCenterUser", user);
    EXPECT_EQ(choice, QStringLiteral("0"));
    EXPECT_EQ(user, QString());
    // The key is removed, not set to an empty password.
    EXPECT_FALSE(secrets.secrets.contains(app::kRememberedPasswordKey));
}

TEST_F(LoginDialogLogicTest, ARefusedLoginShowsTheServicesReplyAndStaysOpen) {
    pressOk(LocalShareService::UserName, QStringLiteral("wrong"));
    EXPECT_EQ(view.accepted, 0);
    EXPECT_FALSE(service.login.LoggedIn);
    // Attempts counts the requests the service answered, here the one refused password.
    EXPECT_EQ(service.login.Attempts, 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(prompts.shown[0].text.isEmpty());
    EXPECT_FALSE(waitBox.visible);
    EXPECT_FALSE(view.busy);
    QString choice;
    ReadRegString(u"IRCenterRemb", choice);
    // The temporary folder starts with no settings, so a read gives an empty string. "0" would
    // mean the failed login wrote the choice anyway.
    EXPECT_EQ(choice, QString()) << "nothing is remembered of a failed login";
}

TEST_F(LoginDialogLogicTest, ANetworkErrorIsShownWithItsOwnMessage) {
    // breakConnection drops the ChkUser connection, so no reply arrives.
    service.service.setFault(testservice::ShareOperations::Path("ChkUser"), {.breakConnection = true});
    pressOk(LocalShareService::UserName, LocalShareService::Password);
    EXPECT_EQ(view.accepted, 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, QStringLiteral("Error"));
    // The network message must not carry the typed password.
    EXPECT_FALSE(prompts.shown[0].text.contains(LocalShareService::Password));
    EXPECT_EQ(service.login.Attempts, 0) << "a request that did not complete is no attempt";
}

TEST_F(LoginDialogLogicTest, EmptyUserNameOrPasswordIsRefusedWithoutARequest) {
    struct Case {
        QString user, password;
        int text;
    };
    // Whitespace-only fields count as empty, consistent with the trimming of typed texts. A bad
    // user name gives text 57 and a bad password text 58, both under caption 10.
    for (const Case& c :
         {Case{QString(), QStringLiteral("x"), 57}, Case{QStringLiteral("  "), QStringLiteral("x"), 57},
          Case{QStringLiteral("walker"), QString(), 58},
          Case{QStringLiteral("walker"), QStringLiteral(" \t"), 58}}) {
        // Cleared each pass, so each case must show exactly one message.
        prompts.shown.clear();
        pressOk(c.user, c.password);
        ASSERT_EQ(prompts.shown.size(), 1u) << c.text;
        EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(c.text));
        EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(10));
    }
    // Across all four cases no request reached the service and the wait box was never shown.
    EXPECT_EQ(service.requests("ChkUser"), 0u);
    EXPECT_TRUE(waitBox.events.empty());
}

TEST_F(LoginDialogLogicTest, AThirdAttemptNeedsFifteenMinutesAfterTheSecond) {
    struct Case {
        std::uint32_t start;
        std::uint32_t minutesAfterSecond;
        bool refused;
    };
    // In the last two cases the start is 4294847295. One minute later the clock reads 4294907295,
    // and 15 more minutes wrap it to 839999. The 900000 ms gap must still count as fifteen
    // minutes.
    for (const Case& c : {Case{1000, 14, true}, Case{1000, 15, false},
                          Case{0xFFFFFFFFu - 2 * kMinute, 14, true}, // the tick count wraps meanwhile
                          Case{0xFFFFFFFFu - 2 * kMinute, 15, false}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.minutesAfterSecond << " min");
        // Resets the login record, including Attempts, so each case starts from no failures.
        service.login = {};
        service.service.clearRequests();
        prompts.shown.clear();
        view.accepted = 0;

        service.now = c.start;
        pressOk(LocalShareService::UserName, QStringLiteral("wrong"));
        // The check at 225 shows the second wrong attempt, one minute after the first, is still
        // sent.
        service.now += kMinute; // a second attempt is never held back
        pressOk(LocalShareService::UserName, QStringLiteral("wrong"));
        ASSERT_EQ(service.requests("ChkUser"), 2u);
        prompts.shown.clear();

        // Unsigned 32-bit arithmetic, so this addition wraps in the last two cases.
        service.now += c.minutesAfterSecond * kMinute;
        pressOk(LocalShareService::UserName, LocalShareService::Password);
        // A refused third attempt sends nothing and shows text 70 under caption 10. An allowed one
        // sends the correct password and closes the dialog.
        if (c.refused) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(70));
            EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(10));
            EXPECT_EQ(service.requests("ChkUser"), 2u) << "the service saw no request";
            EXPECT_EQ(view.accepted, 0);
        } else {
            EXPECT_EQ(service.requests("ChkUser"), 3u);
            EXPECT_EQ(view.accepted, 1);
        }
    }
}

TEST_F(LoginDialogLogicTest, RegisterNewOpensTheServicesRegistrationPage) {
    // The page is the service's address with "/reg.aspx" appended, as string concatenation.
    const QString page = service.service.url().toString() + QStringLiteral("/reg.aspx");
    logic->Label3Click();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, page);
    EXPECT_TRUE(prompts.shown.empty());

    // The %s in text 1092 is replaced by the page, as the check at 254 shows.
    texts.texts[1092] = QStringLiteral("Not opened: %s");
    shell.result = false; // the desktop did not open it
    logic->Label3Click();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Not opened: ") + page);
    shell.calls.clear();
    prompts.shown.clear();

    // Read through the settings lambda, so the existing logic sees the empty address without being
    // rebuilt.
    service.settings.service = QUrl();
    logic->Label3Click();
    EXPECT_TRUE(shell.calls.empty());
    ASSERT_EQ(prompts.shown.size(), 1u) << "no address set: said so";
}

TEST_F(LoginDialogLogicTest, ClosingTheDialogDuringTheRequestLeavesTheLoginAsItWas) {
    // The 200 ms delay keeps the request open while the logic is destroyed.
    service.service.setFault(testservice::ShareOperations::Path("ChkUser"), {.delay = 200ms});
    logic->btnOkClick(LocalShareService::UserName, LocalShareService::Password, true);
    ASSERT_TRUE(logic->busy());
    // Destroying the logic mid-request must hide the wait box at once.
    logic.reset();
    EXPECT_FALSE(waitBox.visible);
    // Serves events for 400 ms, twice the delay, so the late reply would have arrived, and it must
    // not log in.
    testsupport::ServeEventsUntil([] { return false; }, 400ms);
    EXPECT_FALSE(service.login.LoggedIn);
}

// The password reaches the secret store only: after logins that remember it,
// no file of the user's folders holds it.
TEST_F(LoginDialogLogicTest, NoFileTheProgramWritesHoldsThePassword) {
    // A failed login comes first, so a wrong password also passes through everything that is
    // written. The correct login then follows a minute later, which is never held back.
    pressOk(LocalShareService::UserName, QStringLiteral("wrong"));
    service.now += kMinute;
    pressOk(LocalShareService::UserName, LocalShareService::Password);
    ASSERT_EQ(view.accepted, 1);
    ASSERT_EQ(secrets.secrets.value(app::kRememberedPasswordKey), LocalShareService::Password);

    int files = 0;
    // The temporary folder and the XDG data and config folders, when set. An unset variable gives
    // an empty root, skipped below.
    for (const QString& root :
         {folder.path(), qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")}) {
        if (root.isEmpty())
            continue;
        // Hidden files included and subfolders walked, so dotfiles and nested settings are
        // searched too.
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            // A file that cannot be read would hide what it holds, so it fails the test.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            ++files;
            EXPECT_FALSE(file.readAll().contains(LocalShareService::Password.toUtf8()))
                << qPrintable(file.fileName());
        }
    }
    // Guards against a scan that passes only because it found no files at all.
    EXPECT_GE(files, 1) << "the remembered user name is in a file";
}

} // namespace
