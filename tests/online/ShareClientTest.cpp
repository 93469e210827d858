/*
 * Tests the share client against the local test service. The service serves the share operations
 * from the default fixtures unless a test installs its own handler or fault for an operation path.
 * Each request goes through Run, which starts the request with a receiver on the stack and serves
 * events until the client hands over a result. The login state, the clock value `now` and the time
 * and size limits are fixture members that the client reads, so tests change them between requests
 * and check the effect. List downloads are also checked against the saved share index file, which
 * may change only when a whole reply arrives.
 */
#include "OnlineFixture.h"

#include "data/LanguageTexts.h"
#include "online/ShareClient.h"
#include "online/ShareIndex.h"
#include "online/SharedRemote.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "userdata/KeyMapText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace onlinetest;
using namespace online;
using testservice::Packed;
using testservice::ServiceAnswer;
using testservice::ServiceFault;
using testservice::ServiceRequest;
using testservice::ShareOperations;

// Copies the bytes into the platform byte type so that file contents and replies compare directly.
platform::Bytes Bytes(const QByteArray& bytes) {
    return platform::Bytes(bytes.begin(), bytes.end());
}

class ShareClientTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_TRUE(programFolder.isValid());
        ASSERT_TRUE(QDir(programFolder.path()).mkpath(QStringLiteral("data")));
        // The app path points into the temporary folder, so the language texts must be copied
        // there; the upload test's LangText(24) matches a real text only if this file is in place.
        QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/Language.ini"),
                    programFolder.filePath(QStringLiteral("data/Language.ini")));
    }

    // Runs a request of the share client to its end and gives what it handed over.
    template <typename Result, typename Start> Result Run(Start start) {
        // The optional stays empty until the client's callback runs, and ServeEventsUntil keeps
        // serving events until then. If no result ever comes, the expectation fails and a default
        // Result is returned, so the caller's own checks still run.
        std::optional<Result> result;
        // The receiver is handed to the client together with the callback, and it is destroyed
        // when Run returns.
        QObject receiver;
        start(&receiver, [&](const Result& r) { result = r; });
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return result.has_value(); })) << "no end";
        return result.value_or(Result{});
    }

    ShareAnswer login(const QString& user, const QString& password) {
        return Run<ShareAnswer>(
            [&](QObject* receiver, auto done) { share.CheckShareUser(user, password, receiver, done); });
    }
    ShareDownload list() {
        return Run<ShareDownload>([&](QObject* receiver, auto done) { share.GetShareList(receiver, done); });
    }
    ShareDownload file(const QString& id) {
        return Run<ShareDownload>(
            [&](QObject* receiver, auto done) { share.GetShareFile(id, receiver, done); });
    }
    int count() {
        return Run<int>([&](QObject* receiver, auto done) { share.GetShareFileCounts(receiver, done); });
    }
    ShareAnswer upload(const std::string& text, const UploadFields& fields) {
        return Run<ShareAnswer>(
            [&](QObject* receiver, auto done) { share.UploadIRData(text, fields, receiver, done); });
    }

    // Answers an operation with these unpacked bytes.
    void answerWith(const char* operation, const QByteArray& unpacked) {
        // Packing is done once, when the handler is installed, and every later request to that
        // path gets the same answer. The failure tests call operations.serve() before each case to
        // start again from the fixture handlers.
        service.handle(ShareOperations::Path(operation), [packed = Packed(unpacked)](const ServiceRequest&) {
            return ServiceAnswer::Data(packed);
        });
    }

    // Declared before appPath, because appPath reads this folder's path while it is being
    // constructed.
    QTemporaryDir programFolder;
    testsupport::ScopedAppPath appPath{programFolder.path()};
    // Uses service from the base class, which is constructed before these members.
    ShareOperations operations{service, DefaultFixtures()};
    ShareLogin state;
    // The client's clock returns this value, and the first login attempt stores it in
    // state.FirstTick.
    std::uint32_t now = 5000;
    // All four time-outs are 5 s. A text reply may have 1000 bytes, and a packed reply and its
    // unpacked form may have 100000 bytes each; the oversize cases in FailedDownloadsSaveNothing
    // go past these limits by one byte.
    ShareClient share{
        client, state, [this] { return now; },
        ShareClient::Options{.timeouts = {.login = 5s, .upload = 5s, .download = 5s, .count = 5s},
                             .limits = {.textReply = 1000, .packedReply = 100000, .unpackedReply = 100000}}};
};

TEST_F(ShareClientTest, LoginSucceedsOrFailsWithTheServicesText) {
    // The fixture user is tester with the password secret, so a wrong password comes back as the
    // service's text with ok false.
    const ShareAnswer refused = login(QStringLiteral("tester"), QStringLiteral("wrong"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reply, QStringLiteral("Wrong user name or password."));
    EXPECT_FALSE(state.LoggedIn);
    EXPECT_EQ(state.Attempts, 1);
    EXPECT_EQ(state.FirstTick, 5000u) << "the first attempt starts the throttle's clock";

    // Moving the clock forward shows that a later attempt does not reset FirstTick.
    now = 9000;
    const ShareAnswer accepted = login(QStringLiteral("tester"), QStringLiteral("secret"));
    EXPECT_TRUE(accepted.ok);
    EXPECT_EQ(accepted.reply, QStringLiteral("17")) << "the reply behind \"ok:\"";
    EXPECT_TRUE(state.LoggedIn);
    EXPECT_EQ(state.UserName, QStringLiteral("tester"));
    EXPECT_EQ(state.Password, QStringLiteral("secret"));
    EXPECT_EQ(state.Score, 17);
    EXPECT_EQ(state.Attempts, 2);
    EXPECT_EQ(state.FirstTick, 5000u) << "only the first attempt sets the clock";

    // A score that is not a number leaves the one there.
    service.handle(ShareOperations::Path("ChkUser"),
                   [](const ServiceRequest&) { return ServiceAnswer::Text("ok:x"); });
    EXPECT_TRUE(login(QStringLiteral("tester"), QStringLiteral("secret")).ok);
    EXPECT_EQ(state.Score, 17);

    // A failed request is no completed attempt, and its message is the answer.
    service.setFault(ShareOperations::Path("ChkUser"), {.status = 500});
    const ShareAnswer failed = login(QStringLiteral("tester"), QStringLiteral("secret"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.reply.contains(QLatin1String("HTTP status 500"))) << failed.reply.toStdString();
    // Attempts reached 1 and 2 with the first two logins and 3 with the ok:x login; the HTTP 500
    // request leaves the count at 3.
    EXPECT_EQ(state.Attempts, 3);

    // LogOut clears the user name, password and score but not the attempt count that the throttle
    // uses.
    state.LogOut();
    EXPECT_FALSE(state.LoggedIn);
    EXPECT_TRUE(state.UserName.isEmpty() && state.Password.isEmpty());
    EXPECT_EQ(state.Score, 0);
    EXPECT_EQ(state.Attempts, 3) << "logging out leaves the throttle";
}

// A user name with "&" and "=" and a password with "%", "+", a blank and a
// letter beyond ASCII reach the service intact: it finds the user.
TEST_F(ShareClientTest, NamesAndPasswordsGoIntoTheQueryIntact) {
    const ShareAnswer answer = login(QStringLiteral("a&b=c"), QString::fromUtf8("p%w d+é"));
    EXPECT_TRUE(answer.ok) << answer.reply.toStdString();
    EXPECT_EQ(state.Score, 3);
    ASSERT_EQ(service.requests().size(), 1u);
    // queryValue gives the decoded value, so a match shows that the & and = were escaped instead
    // of splitting the query.
    EXPECT_EQ(service.requests()[0].queryValue(QStringLiteral("user")), QStringLiteral("a&b=c"));
}

TEST_F(ShareClientTest, UploadSendsTheGoldenHeaderAndTheText) {
    // The login sets the score to 17; the upload's reply then raises it to 18.
    ASSERT_TRUE(login(QStringLiteral("tester"), QStringLiteral("secret")).ok);
    const std::string text = "FileFormat=QUZTOOL\r\nButton's counts=3\r\n1,Power=0045 2 0 C\r\n"
                             "2,Mute=0045 2 0 D\r\n3,Vol+=0045 2 0 E\r\n";
    const ShareAnswer answer =
        upload(text, {.Device = "TV", .Brand = "Brightline", .Model = "BL-200", .KeyCount = 3});
    EXPECT_TRUE(answer.ok) << answer.reply.toStdString();
    // The answer is language text 24. The next check makes sure that this text came from the
    // copied Language.ini and not from the missing-file fallback.
    EXPECT_EQ(answer.reply, LangText(24));
    EXPECT_NE(answer.reply, MessageTextFile::MissingFileText);
    EXPECT_EQ(state.Score, 18) << "the new score of the reply";

    ASSERT_EQ(operations.uploads().size(), 1u);
    // The 440-byte header is zeros except for these fields, and each text field is a length byte
    // followed by its bytes. The length field at 427 holds the header plus the 97 bytes of text:
    // 440 + 97 = 537, stored as 0x19 0x02 0x00 0x00.
    std::string golden(440, '\0');
    const std::pair<std::size_t, std::string> fields[] = {
        {0, "\x01"},
        {1, "\x06tester"},
        {33, "\x06secret"},
        {65, "\x02TV"},
        {72, "\x0A"
             "Brightline"},
        {105, "\x06"
              "BL-200"},
        {170, "\x03"},
        {427, std::string("\x19\x02\x00\x00", 4)},
        {431, "\x01"
              "0"},
    };
    // replace writes each field over the zeros, so the string stays 440 bytes long.
    for (const auto& [at, bytes] : fields)
        golden.replace(at, bytes.size(), bytes);
    // The body is the header followed by the text exactly as given, CR LF line ends included.
    EXPECT_EQ(operations.uploads()[0].body.toStdString(), golden + text);
    EXPECT_EQ(service.requests().back().header("Content-Type"), "application/octet-stream");

    // Without a login the service refuses, and its reply is the answer.
    state.LogOut();
    // The operations record only uploads that the service accepted, so their count stays at 1.
    const ShareAnswer refused = upload(text, {.Device = "TV", .KeyCount = 3});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reply, QStringLiteral("error:Please log in first."));
    EXPECT_EQ(operations.uploads().size(), 1u);
}

TEST_F(ShareClientTest, TheListIsSavedOnlyWhenItReadsWhole) {
    const ShareDownload fixtureList = list();
    ASSERT_TRUE(fixtureList.ok) << fixtureList.message.toStdString();
    // The client hands over the unpacked reply, which equals the bytes the fixtures build for
    // their three remotes, and saves exactly those bytes as the share index.
    EXPECT_EQ(fixtureList.data, testservice::ListReplyBytes(operations.fixtures().remotes));
    EXPECT_EQ(platform::ReadFileBytes(ShareIndexPath()), Bytes(fixtureList.data));
    EXPECT_EQ(GetShareIndexCount(), 3);

    // A reply header alone, 293 bytes long, is a valid empty list.
    const QByteArray header293 = testservice::ReplyHeaderBytes(0, 0, 293, true, {});
    // These are the three items after the header. With the header they make 1151 bytes, so each
    // item takes (1151 - 293) / 3 = 286 bytes.
    const QByteArray threeItems = fixtureList.data.mid(293);
    // Four items would need 293 + 4 × 286 = 1437 bytes, so a header that claims 4 items with 1151
    // bytes is damaged. A refusal hands over the service's own text instead of kTransmissionError.
    const struct {
        const char* what;
        QByteArray reply;
        bool ok;
        QString message;
    } cases[] = {
        {"293 bytes: an empty list", header293, true, {}},
        {"292 bytes", header293.left(292), false, kTransmissionError},
        {"1151 bytes that claim 4 items", testservice::ReplyHeaderBytes(0, 4, 1151, true, {}) + threeItems,
         false, kTransmissionError},
        {"a refusal", testservice::RefusalBytes(QStringLiteral("Closed for the night.")), false,
         QStringLiteral("Closed for the night.")},
    };
    // The cases run in order against the same file. The empty list replaces the fixture list, and
    // each failing case after it must leave that empty list in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = platform::ReadFileBytes(ShareIndexPath());
        answerWith("GetShareList", c.reply);
        const ShareDownload download = list();
        EXPECT_EQ(download.ok, c.ok);
        EXPECT_EQ(download.message, c.message);
        EXPECT_EQ(platform::ReadFileBytes(ShareIndexPath()), c.ok ? Bytes(c.reply) : before);
    }
}

// Whatever goes wrong on the way, the user learns what and the saved list
// stays as it was.
TEST_F(ShareClientTest, FailedDownloadsSaveNothing) {
    // The fixture list is saved first, so every case can show that the file stayed unchanged.
    ASSERT_TRUE(list().ok);
    const auto saved = platform::ReadFileBytes(ShareIndexPath());
    const QString path = ShareOperations::Path("GetShareList");
    // This is the packed size of a whole list reply; the truncation case cuts the stream at half
    // of it.
    const QByteArray whole = Packed(testservice::ListReplyBytes(operations.fixtures().remotes));
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        {"a broken connection", [&] { service.setFault(path, {.breakConnection = true}); }, "127.0.0.1"},
        {"a truncated zlib stream", [&] { service.setFault(path, {.cutBodyAt = whole.size() / 2}); },
         "The share service's answer ends too early."},
        {"a server error", [&] { service.setFault(path, {.status = 500}); }, "HTTP status 500"},
        {"not zlib",
         [&] { service.handle(path, [](const ServiceRequest&) { return ServiceAnswer::Text("<html>"); }); },
         "cannot be unpacked"},
        {"too large as sent",
         [&] {
             service.handle(
                 path, [](const ServiceRequest&) { return ServiceAnswer::Data(QByteArray(100001, 'z')); });
         },
         "is larger than 100000 bytes"},
        {"too large unpacked", [&] { answerWith("GetShareList", QByteArray(100001, '\0')); },
         "unpacks to more than 100000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults and replaced handlers from the previous case are removed and the fixture handlers
        // are served again, so each case sees only its own arrangement.
        service.clearFaults();
        operations.serve();
        c.arrange();
        const ShareDownload download = list();
        EXPECT_FALSE(download.ok);
        EXPECT_TRUE(download.message.contains(QLatin1String(c.message))) << download.message.toStdString();
        EXPECT_TRUE(download.data.isEmpty());
        EXPECT_EQ(platform::ReadFileBytes(ShareIndexPath()), saved);
    }

    // A slow answer ends with the download's read time-out.
    service.clearFaults();
    operations.serve();
    // A 2 s delay outlasts the 300 ms download time-out of the client below.
    service.setFault(path, {.delay = 2s});
    // Only the download time-out is set. The message reports it as 0.3 s next to the service's
    // address and port.
    ShareClient impatient(
        client, state, [] { return 1u; }, ShareClient::Options{.timeouts = {.download = 300ms}});
    const ShareDownload late =
        Run<ShareDownload>([&](QObject* receiver, auto done) { impatient.GetShareList(receiver, done); });
    EXPECT_EQ(late.message, QStringLiteral("127.0.0.1:%1 did not answer within 0.3 s.").arg(service.port()));
    EXPECT_EQ(platform::ReadFileBytes(ShareIndexPath()), saved);

    // A list the user aborted is neither handed over nor saved.
    QFile::remove(ShareIndexPath());
    service.clearFaults();
    operations.serve();
    service.setFault(path, {.delay = 100ms});
    bool handedOver = false;
    QObject receiver;
    // abort() is called on the call that GetShareList returns, before any event is served.
    share.GetShareList(&receiver, [&](const ShareDownload&) { handedOver = true; })->abort();
    // 300 ms is longer than the 100 ms delay, so the reply has had time to arrive. ServeEventsFor
    // then also carries out pending deletions.
    ServeEventsFor(300ms);
    EXPECT_FALSE(handedOver);
    EXPECT_FALSE(QFile::exists(ShareIndexPath()));
}

TEST_F(ShareClientTest, ASharedFileBecomesAUserDatabaseEntry) {
    testsupport::ScopedProtocolTable table(testsupport::BuiltAppDir() + QStringLiteral("data/sys02.lib"));
    ASSERT_TRUE(table.Loaded());
    ASSERT_TRUE(login(QStringLiteral("tester"), QStringLiteral("secret")).ok);
    // The score is reset, so the 17 below can only come from the file reply.
    state.Score = 0;
    const ShareDownload download = file(QStringLiteral("101"));
    ASSERT_TRUE(download.ok) << download.message.toStdString();
    EXPECT_EQ(download.data, operations.fixtures().remotes[0].keyText);
    EXPECT_EQ(state.Score, 17) << "the score of the file reply";
    // The requested id reaches the service as the aid query value.
    EXPECT_EQ(service.requests().back().queryValue(QStringLiteral("aid")), QStringLiteral("101"));

    const CodeSet model = testsupport::CodeSetWithKeys(20, false);
    MyDatabaseItems items;
    const SharedRemoteStore stored =
        AddSharedRemoteToMyDatabase(model, download.data.toStdString(), "Brightline", "BL-200", "TV", items);
    // Result 0 goes with a saved store, and the entry is then read back from the user database
    // file.
    EXPECT_EQ(stored.Result, 0);
    EXPECT_TRUE(stored.Store.Saved);
    MyDatabaseItems loaded;
    ASSERT_EQ(LoadMyDatabase(MyDatabasePath(), loaded), kMyDbLoaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].Brand, "Brightline");
    EXPECT_EQ(loaded[0].Model, "BL-200");
    EXPECT_EQ(loaded[0].Device, "TV");
    ASSERT_EQ(loaded[0].Keys.size(), 3u);
    EXPECT_EQ(loaded[0].Keys[0].Pid, "PID0045");
    EXPECT_EQ(loaded[0].Keys[0].Name, "Power");
    EXPECT_EQ(loaded[0].Keys[2].Params[2], 0x11);

    // Text without a usable key stores nothing.
    const SharedRemoteStore nothing =
        AddSharedRemoteToMyDatabase(model, "FileFormat=QUZTOOL\r\n", "B", "M", "D", items);
    // A header line alone has no key, so Result is nonzero and the database still holds only the
    // first entry.
    EXPECT_NE(nothing.Result, 0);
    ASSERT_EQ(LoadMyDatabase(MyDatabasePath(), loaded), kMyDbLoaded);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(ShareClientTest, FileRefusalsAndOverrunsAreReported) {
    // Before any login the service refuses the file, and its text becomes the message.
    const ShareDownload notLoggedIn = file(QStringLiteral("101"));
    EXPECT_FALSE(notLoggedIn.ok);
    EXPECT_EQ(notLoggedIn.message, QStringLiteral("Please log in first."));

    ASSERT_TRUE(login(QStringLiteral("tester"), QStringLiteral("secret")).ok);
    EXPECT_EQ(file(QStringLiteral("999")).message, QStringLiteral("No shared remote has the id 999."));

    // The header claims a 21-byte payload although only the 20-byte text follows, and it gives a
    // score of 5 that must not be taken.
    const QByteArray text = "FileFormat=QUZTOOL\r\n";
    answerWith("GetShareFile",
               testservice::ReplyHeaderBytes(text.size() + 1, 5, 293 + text.size(), true, {}) + text);
    const ShareDownload overrun = file(QStringLiteral("101"));
    EXPECT_FALSE(overrun.ok);
    EXPECT_EQ(overrun.message, kTransmissionError);
    EXPECT_EQ(state.Score, 17) << "a damaged reply leaves the score";
}

TEST_F(ShareClientTest, TheShareCountIsADecimalNumberOrMinusOne) {
    EXPECT_EQ(count(), 3);
    const QString path = ShareOperations::Path("GetShareFileCounts");
    // Only a reply that is wholly a decimal number counts. Letters, an empty reply and digits with
    // a blank between them each give -1.
    for (const auto& [reply, expected] :
         std::vector<std::pair<QString, int>>{{"42", 42}, {"abc", -1}, {"", -1}, {"4 2", -1}}) {
        service.handle(path, [reply = reply](const ServiceRequest&) { return ServiceAnswer::Text(reply); });
        EXPECT_EQ(count(), expected) << reply.toStdString();
    }
    // A failed request also gives -1.
    service.setFault(path, {.status = 500});
    EXPECT_EQ(count(), -1);
}

} // namespace
