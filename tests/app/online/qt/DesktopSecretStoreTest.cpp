// The program's secret store on a machine without a desktop session, as in
// CI: it says it is not available, a read answers soon with nothing, and a
// password given to it lands in no file (no store in the clear in place of
// the desktop's).
#include "app/online/SecretStore.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

class DesktopSecretStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase() {
        // No session bus to find: the store cannot be reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus").toUtf8());
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    }

    void withoutADesktopNothingIsKeptAnywhere() {
        const QString password = QStringLiteral("Kp9-unkept-secret");
        app::DesktopSecretStore store;
        store.write(QStringLiteral("test-login"), password);

        QObject receiver;
        bool answered = false;
        std::optional<QString> secret;
        store.read(QStringLiteral("test-login"), &receiver, [&](const std::optional<QString>& read) {
            answered = true;
            secret = read;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY(!secret.has_value());

        std::optional<bool> available;
        store.checkAvailable(&receiver, [&](bool answer) { available = answer; });
        QTRY_VERIFY_WITH_TIMEOUT(available.has_value(), 10000);
        QVERIFY(!*available);

        store.remove(QStringLiteral("test-login"));
        QTest::qWait(100);
        for (QDirIterator it(home_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(DesktopSecretStoreTest)
#include "DesktopSecretStoreTest.moc"
