/*
 * Tests NetworkClient against the local test service, whose "/echo" operation answers with the
 * request's method and body. The client reads the fixture's settings, so a test changes the
 * service address, proxy choice or limits by assigning to settings before making a call. Await
 * runs a call to its end, and Watch records how often a call finished and with what reply. The
 * cases cover query encoding, proxy use, each failure ending once with a message, reply size
 * limits, aborts, removal of secrets from messages, TLS trust and serving fixture folders.
 */
#include "OnlineFixture.h"

#include "online/NetworkClient.h"
#include "platform/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

namespace {

using namespace onlinetest;
using online::CallOptions;
using online::NetworkReply;
using testservice::ServiceAnswer;
using testservice::ServiceFault;
using testservice::ServiceRequest;

const QString kEcho = QStringLiteral("/echo");

class NetworkClientTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Echoing the method and body lets a test see what the client sent from the reply alone,
        // for example "GET " for a get with no body.
        service.handle(kEcho, [](const ServiceRequest& request) {
            return ServiceAnswer::Data(request.method + ' ' + request.body);
        });
    }
};

TEST_F(NetworkClientTest, GetsAndPostsAgainstTheService) {
    // The query item n=1 does not appear in the echo, which carries only the method and the body.
    const NetworkReply got = Await(client.get(kEcho, {{QStringLiteral("n"), QStringLiteral("1")}}, {}));
    EXPECT_TRUE(got.ok()) << got.error.toStdString();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "GET ");
    EXPECT_EQ(got.contentType, "application/octet-stream");

    // Ten bytes including a zero byte, given with an explicit length so that the zero does not end
    // the array. The echo shows the body arrives unchanged.
    const QByteArray body("\x00\x01 binary\xFF", 10);
    const NetworkReply posted = Await(client.post(kEcho, body, "application/octet-stream", {}));
    EXPECT_TRUE(posted.ok()) << posted.error.toStdString();
    EXPECT_EQ(posted.body, "POST " + body);
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[1].header("Content-Type"), "application/octet-stream");
    // The default settings send directly, so the service does not see this request as proxied.
    EXPECT_FALSE(service.requests()[1].proxied);

    // A service address with a path of its own keeps it in front of the operation's.
    settings.service.setPath(QStringLiteral("/base/"));
    service.handle(QStringLiteral("/base/echo"),
                   [](const ServiceRequest&) { return ServiceAnswer::Text("based"); });
    // The call still names "/echo"; the path of the service address is joined in front of it, so
    // the request lands on "/base/echo".
    EXPECT_EQ(Await(client.get(kEcho, {}, {})).body, "based");
}

// Names and passwords are typed by users: every character reaches the service
// as it was typed, whatever a query string gives a meaning to.
TEST_F(NetworkClientTest, QueryValuesArriveAsTyped) {
    // Each value holds characters that carry meaning in a URL or query string: separators, percent
    // signs, spaces, plus, fragment and path marks, non-ASCII letters, and the empty string.
    const QString values[] = {
        QStringLiteral("a&b=c"),     QStringLiteral("100%"),
        QStringLiteral("two words"), QStringLiteral("plus+sign"),
        QStringLiteral("%41%2"),     QStringLiteral("#frag?x/y"),
        QString::fromUtf8("中文é"),  QString(),
    };
    for (const QString& value : values) {
        service.clearRequests();
        const NetworkReply reply =
            Await(client.get(kEcho, {{QStringLiteral("user"), value}, {"x", "1"}}, {}));
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        ASSERT_EQ(service.requests().size(), 1u);
        const ServiceRequest& request = service.requests()[0];
        EXPECT_EQ(request.path, kEcho);
        // Exactly two items arrive, so no character in the value started a new item or ended the
        // query early.
        EXPECT_EQ(request.query.size(), 2) << "a value split the query: " << request.target.toStdString();
        EXPECT_EQ(request.queryValue(QStringLiteral("user")), value) << request.target.toStdString();
        EXPECT_EQ(request.queryValue(QStringLiteral("x")), QStringLiteral("1"));
    }
}

// The proxy of config.ini is used only when the user chose it and named a
// host. The service is its own proxy: a request that went through it arrives
// in absolute form, naming a host that does not exist.
TEST_F(NetworkClientTest, ProxyOnlyWhenTheUserChoseIt) {
    const struct {
        const char* what;
        bool direct;
        QString proxyHost;
        bool throughProxy;
    } cases[] = {
        {"proxy chosen", false, QStringLiteral("127.0.0.1"), true},
        {"direct connection chosen, a proxy named", true, QStringLiteral("127.0.0.1"), false},
        {"proxy chosen without a host", false, QStringLiteral("  "), false},
    };
    // The ".invalid" domain never resolves, so a successful reply for this address can only come
    // through the proxy, which is the service itself on its own port.
    const QUrl unreachable(QStringLiteral("http://share.service.invalid:8080"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        settings.direct = c.direct;
        settings.proxyHost = c.proxyHost;
        settings.proxyPort = service.port();
        // When no proxy is to be used, the address must be reachable directly, so it is the
        // service's own URL.
        settings.service = c.throughProxy ? unreachable : service.url();
        const NetworkReply reply =
            Await(client.get(kEcho, {{QStringLiteral("q"), QStringLiteral("a b")}}, {}));
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].proxied, c.throughProxy);
        EXPECT_EQ(service.proxiedRequests().size(), c.throughProxy ? 1u : 0u);
        if (c.throughProxy) {
            // In absolute form, the target names the unreachable host and port, and the space in
            // the query value is encoded as %20.
            EXPECT_EQ(service.requests()[0].target, "http://share.service.invalid:8080/echo?q=a%20b");
        }
    }
}

// Every way a request can fail ends it once, with a message that says what
// happened and no body.
TEST_F(NetworkClientTest, FailuresEndOnceWithAClearError) {
    // Each fault names a piece that the message must contain: the timeout, the host of a broken
    // connection, or the status line. A redirect counts as a failure here.
    const struct {
        const char* what;
        ServiceFault fault;
        const char* expected;
    } cases[] = {
        {"a slow answer", {.delay = 2s}, "did not answer within 0.2 s"},
        {"a broken connection", {.breakConnection = true}, "127.0.0.1"},
        {"a server error", {.status = 500}, "answered with HTTP status 500 Internal Server Error"},
        {"a redirect", {.status = 302}, "answered with HTTP status 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each fault is applied to a handler that would otherwise send a full body, so an empty
        // body in the reply shows that the failure discarded it.
        service.handle(kEcho, [](const ServiceRequest&) { return ServiceAnswer::Text("a whole answer"); });
        service.setFault(kEcho, c.fault);
        CallOptions options;
        // Only the slow case gets a 200 ms read timeout. This is well under the 2 s delay and
        // matches the "0.2 s" in its expected message.
        if (c.fault.delay > 0ms)
            options.readTimeout = 200ms;
        auto* call = client.get(kEcho, {}, options);
        const auto end = Watch(call);
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return end->finished > 0; }));
        // The extra 50 ms gives a second finished signal time to appear, which makes the check for
        // exactly one meaningful.
        ServeEventsFor(50ms);
        EXPECT_EQ(end->finished, 1);
        EXPECT_FALSE(end->reply.ok());
        EXPECT_TRUE(end->reply.body.isEmpty());
        EXPECT_TRUE(end->reply.error.contains(QLatin1String(c.expected))) << end->reply.error.toStdString();
        // Faults are cleared after each round, so the next case sees only its own.
        service.clearFaults();
    }
}

// Settings that cannot form a request fail the call without contacting the service. The failure
// still arrives through the finished signal after the call object has been returned.
TEST_F(NetworkClientTest, NoRequestWithoutAUsableAddress) {
    const struct {
        const char* what;
        online::ConnectionSettings settings;
        const char* expected;
    } cases[] = {
        {"no address", {}, "No address of the online service is set."},
        {"not http",
         {.service = QUrl(QStringLiteral("ftp://127.0.0.1/"))},
         "is not an http or https address"},
        {"a proxy port out of range",
         {.service = QUrl(QStringLiteral("http://127.0.0.1:1")),
          .direct = false,
          .proxyHost = "p",
          .proxyPort = 70000},
         "The proxy port 70000 is not a port number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = c.settings;
        auto* call = client.get(kEcho, {}, {});
        const auto end = Watch(call); // connected after the call was made: the end still comes
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return end->finished > 0; }));
        EXPECT_TRUE(end->reply.error.contains(QLatin1String(c.expected))) << end->reply.error.toStdString();
    }
    // None of the refused settings produced a request at the service.
    EXPECT_TRUE(service.requests().empty());

    settings = {};
    settings.service = QUrl(QStringLiteral("http://127.0.0.1:1")); // nothing listens there
    const NetworkReply refused = Await(client.get(kEcho, {}, {}));
    // A refused connection's message begins with the host and port that were tried.
    EXPECT_TRUE(refused.error.startsWith(QLatin1String("127.0.0.1:1: "))) << refused.error.toStdString();
}

// A reply is never read whole beyond its limit, whether or not it declares
// its length.
TEST_F(NetworkClientTest, RepliesBeyondTheLimitFail) {
    // An answer of 5000 bytes against a limit of 4999 fails both when the service declares its
    // length and when it does not, so the limit applies to the bytes received as well as to the
    // declared length. With a limit of 5000, the same answer passes.
    service.handle(kEcho, [](const ServiceRequest&) { return ServiceAnswer::Data(QByteArray(5000, 'x')); });
    CallOptions options;
    options.maxReplyBytes = 4999;
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "length declared" : "length not declared");
        service.setFault(kEcho, {.undeclaredLength = !declared});
        const NetworkReply reply = Await(client.get(kEcho, {}, options));
        EXPECT_EQ(
            reply.error,
            QStringLiteral("The answer of 127.0.0.1:%1 is larger than 4999 bytes.").arg(service.port()));
        EXPECT_TRUE(reply.body.isEmpty());
    }
    options.maxReplyBytes = 5000;
    service.clearFaults();
    EXPECT_EQ(Await(client.get(kEcho, {}, options)).body.size(), 5000);
}

// An abort before any answer and an abort from inside a progress handler both keep finished from
// firing, and the aborted call object is deleted.
TEST_F(NetworkClientTest, AbortedCallsNeverFinish) {
    service.setFault(kEcho, {.delay = 100ms});
    auto* waiting = client.get(kEcho, {}, {});
    const auto waitingEnd = Watch(waiting);
    // The QPointer becomes null once the call is deleted, which is checked after events have run.
    QPointer<online::NetworkCall> gone(waiting);
    waiting->abort();

    // Abort from the call's own progress signal, with the body under way.
    service.handle(kEcho, [](const ServiceRequest&) { return ServiceAnswer::Data(QByteArray(200000, 'y')); });
    service.clearFaults();
    auto* receiving = client.get(kEcho, {}, {});
    const auto receivingEnd = Watch(receiving);
    int progressed = 0;
    // The abort runs inside the call's own progress signal. The count afterwards shows that no
    // further progress arrives.
    QObject::connect(receiving, &online::NetworkCall::progress, [&](qint64, qint64) {
        ++progressed;
        receiving->abort();
    });
    // The first progress may come late on a busy machine; after it, nothing more.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return progressed > 0; }));
    ServeEventsFor(300ms);
    EXPECT_EQ(waitingEnd->finished, 0);
    EXPECT_EQ(receivingEnd->finished, 0);
    EXPECT_EQ(progressed, 1) << "no progress after the abort";
    EXPECT_TRUE(gone.isNull()) << "an aborted call is deleted";

    // A client that goes away takes its running calls with it, silently.
    auto client2 = std::make_unique<online::NetworkClient>([this] { return settings; });
    const auto orphanEnd = Watch(client2->get(kEcho, {}, {}));
    client2.reset();
    ServeEventsFor(100ms);
    EXPECT_EQ(orphanEnd->finished, 0);
}

// The request's URL holds the password; no message about it may.
TEST_F(NetworkClientTest, PasswordsNeverAppearInMessages) {
    // The password holds a space, an ampersand, a non-ASCII letter and a percent sign, so its raw,
    // percent-encoded and decoded forms all differ.
    const QString password = QString::fromUtf8("pa ss&wörd%");
    CallOptions options;
    // secrets lists the values that must be removed from any message built for this call.
    options.secrets = {password};
    options.readTimeout = 200ms;
    const online::QueryItems query{{QStringLiteral("user"), QStringLiteral("u")},
                                   {QStringLiteral("pswd"), password}};
    const ServiceFault faults[] = {
        {.status = 500}, {.status = 404}, {.breakConnection = true}, {.delay = 1s}};
    std::vector<QString> errors;
    for (const ServiceFault& fault : faults) {
        service.setFault(kEcho, fault);
        errors.push_back(Await(client.get(kEcho, query, options)).error);
    }
    settings.service = QUrl(QStringLiteral("http://127.0.0.1:1"));
    errors.push_back(Await(client.get(kEcho, query, options)).error);
    settings.service = QUrl(QStringLiteral("http://no.such.host.invalid"));
    errors.push_back(Await(client.get(kEcho, query, options)).error);
    for (const QString& error : errors) {
        EXPECT_FALSE(error.isEmpty());
        // Pieces of the password as typed and in encoded forms; none may remain in any message.
        for (const char* piece : {"wörd", "w%C3%B6rd", "pa%20ss", "pa ss", "ss%26"})
            EXPECT_FALSE(error.contains(QString::fromUtf8(piece))) << error.toStdString();
    }
}

TEST(RedactSecrets, EveryPrintedFormOfTheValueGoes) {
    const QString password = QString::fromUtf8("pa ss&wörd%");
    QUrl url(QStringLiteral("http://h/p"));
    // The query takes EncodeQuery's encoding of the password minus its first character and is set
    // in StrictMode, so QUrl keeps the encoding as given.
    url.setQuery(QString::fromLatin1("user=u&pswd=" + online::EncodeQuery({{"", password}}).mid(1)),
                 QUrl::StrictMode);
    for (const QString& printed : {url.toString(), url.toDisplayString(), url.toString(QUrl::FullyEncoded),
                                   url.query(QUrl::FullyDecoded), password}) {
        const QString redacted =
            online::RedactSecrets(QStringLiteral("Error transferring %1 - x").arg(printed), {password});
        // "rd" ends the password and reads the same in every printed form, encoded or not, so
        // finding it would mean some form survived.
        EXPECT_FALSE(redacted.contains(QStringLiteral("rd"))) << redacted.toStdString();
        EXPECT_TRUE(redacted.contains(online::kRedacted)) << redacted.toStdString();
    }
    // An empty secret leaves the text unchanged.
    EXPECT_EQ(online::RedactSecrets(QStringLiteral("nothing to hide"), {QString()}),
              QStringLiteral("nothing to hide"));
}

// Runs the echo over TLS with a certificate from the fixtures folder. The client fails until that
// certificate is trusted through the default SSL configuration.
TEST(NetworkClientTls, HttpsWorksAsHttpDoes) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS back end";
    const QString folder = QStringLiteral(QUZ_ONLINE_FIXTURES "/tls/");
    QFile certificateFile(folder + QStringLiteral("localhost.crt"));
    QFile keyFile(folder + QStringLiteral("localhost.key"));
    ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);

    testservice::TestService service;
    ASSERT_TRUE(service.listenTls(certificate, key));
    service.handle(
        kEcho, [](const ServiceRequest& request) { return ServiceAnswer::Text(request.queryValue("v")); });
    online::ConnectionSettings settings{.service = service.url()};
    online::NetworkClient client([&] { return settings; });

    // Without trust in the certificate the request fails ...
    const NetworkReply untrusted = Await(client.get(kEcho, {{QStringLiteral("v"), QStringLiteral("x")}}, {}));
    EXPECT_FALSE(untrusted.ok());

    // ... and with it, it works (on a client of its own: the first keeps what
    // it met at that host).
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    online::NetworkClient client2([&] { return settings; });
    const NetworkReply trusted =
        Await(client2.get(kEcho, {{QStringLiteral("v"), QStringLiteral("a&b")}}, {}));
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_TRUE(trusted.ok()) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, "a&b");
    // The service address is https, so the same client path is exercised over TLS.
    EXPECT_EQ(settings.service.scheme(), QStringLiteral("https"));
}

// Later services serve whole folders of fixtures (update files): a file comes
// back byte for byte.
TEST_F(NetworkClientTest, TheServiceServesFixtureFolders) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("served/sub")));
    // Eight bytes that begin with zero, one and two, written with WriteFileBytes; the reply must
    // match them exactly.
    const QByteArray content("\x00\x01\x02 data", 8);
    ASSERT_TRUE(platform::WriteFileBytes(root.filePath(QStringLiteral("served/sub/file.bin")),
                                         {reinterpret_cast<const std::uint8_t*>(content.constData()), 8}));
    service.serveFolder(QStringLiteral("/files/"), root.filePath(QStringLiteral("served")));
    EXPECT_EQ(Await(client.get(QStringLiteral("/files/sub/file.bin"), {}, {})).body, content);
    // A path under the served prefix with no file behind it answers 404.
    EXPECT_EQ(Await(client.get(QStringLiteral("/files/missing"), {}, {})).status, 404);
}

} // namespace
