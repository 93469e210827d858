// The built program quztoolLite as a process, on the offscreen platform with a
// runtime folder of the test and its messages written to standard error: a
// second start hands its ".quz" file to the first and ends, also while the first
// is still loading its data and when XDG_RUNTIME_DIR is relative; a damaged data
// file the program needs ends it with its message, a missing user library does not.
// Asked to, it reports its main window's first frame (for timing the start).
#include "app/session/WindowShownReport.h"
#include "app/support/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStartLimitMs = 30000; // a sanitizer build on a busy machine
// A second start only hands its argument over and ends; a sanitizer build on a
// busy machine needs seconds for that alone, while a start that opened a window
// of its own would never end.
constexpr int kHandOverLimitMs = 15000;
constexpr const char* kFirstWindow = "first window after";
constexpr const char* kHandedOver = "handed over to the running program";

// A started program and everything it wrote to standard error so far.
class Program {
public:
    // `runtimeFolder` is what XDG_RUNTIME_DIR is set to; the temporary folder
    // (TMPDIR) and the working folder are kept unless given.
    Program(const QString& program, const QString& runtimeFolder, const QStringList& arguments,
            const QString& temporaryFolder = {}, const QString& workingFolder = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        if (!temporaryFolder.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        if (!workingFolder.isEmpty())
            process_.setWorkingDirectory(workingFolder);
        env.insert(QStringLiteral("QUZ_MESSAGES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quztool.*=true"));
        env.insert(QStringLiteral("QUZ_REPORT_SHOWN"), QStringLiteral("1"));
        process_.setProcessEnvironment(env);
        process_.setReadChannel(QProcess::StandardError);
        process_.start(program, arguments);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits until standard error holds `text`; false when the time ran out or the program ended first.
    bool waitFor(const QString& text, int limitMs = kStartLimitMs) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            errors_ += QString::fromUtf8(process_.readAllStandardError());
            if (errors_.contains(text))
                return true;
            if (clock.elapsed() > limitMs || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
    }
    bool finish(int limitMs) {
        const bool ended = process_.waitForFinished(limitMs);
        errors_ += QString::fromUtf8(process_.readAllStandardError());
        return ended;
    }

    QProcess& process() { return process_; }
    const QString& errors() const { return errors_; }

private:
    QProcess process_;
    QString errors_;
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ExchangeFileText(const char* brand) {
    return QByteArray("[QUZ]\r\nPageCounts=1\r\nDescription=test\r\n[PAGE0]\r\nButtonsCounts=0\r\nDevice="
                      "TV\r\nBrand=") +
           brand + "\r\nModel=M1\r\nCode=\r\n";
}

QString Loaded(const QString& path) {
    return QStringLiteral("exchange file loaded: \"%1\"").arg(path);
}

// Opens the pipe `path` for writing as soon as a reader has it open; -1 when none
// came within the time.
int OpenPipeOnceRead(const QString& path, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || clock.elapsed() > limitMs)
            return fd;
        QThread::msleep(50);
    }
}

} // namespace

class ProgramProcessTest : public QObject {
    Q_OBJECT

private slots:
    void secondStartHandsOverItsFileAndEnds();
    void secondStartDuringTheFirstsLoadingIsDelivered();
    void relativeRuntimeFolderIsIgnored();
    void damagedDataFileEndsTheProgramWithItsMessage_data();
    void damagedDataFileEndsTheProgramWithItsMessage();
};

void ProgramProcessTest::secondStartHandsOverItsFileAndEnds() {
    apptest::ProgramFolder folder(true);
    QVERIFY(folder.ok());
    QTemporaryDir runtime, files;
    QVERIFY(runtime.isValid() && files.isValid());
    const QString first = files.filePath(QStringLiteral("First.quz"));
    const QString mixed = files.filePath(QStringLiteral("Mixed Case.QuZ"));
    const QString broken = files.filePath(QStringLiteral("broken.quz"));
    QVERIFY(WriteFile(first, ExchangeFileText("First")));
    QVERIFY(WriteFile(mixed, ExchangeFileText("Handed")));
    QVERIFY(WriteFile(broken, "not an exchange file"));

    Program running(folder.program(), runtime.path(), {first});
    QVERIFY2(running.waitFor(QLatin1String(kFirstWindow)), qPrintable(running.errors()));
    QVERIFY(running.errors().contains(Loaded(first)));
    QVERIFY2(running.waitFor(QLatin1String(app::kWindowShownLine)), qPrintable(running.errors()));

    // Each later start: its argument, and what the running program then writes.
    const struct {
        QString argument;
        QString shown;
    } starts[] = {
        {mixed, Loaded(mixed)},
        {QStringLiteral("USB"), QStringLiteral("hand-over received: \"\"")},
        {broken, QStringLiteral("[Error] Invalid file:") + broken},
    };
    for (const auto& start : starts) {
        Program second(folder.program(), runtime.path(), {start.argument});
        QVERIFY2(second.finish(kHandOverLimitMs), qPrintable(start.argument));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(running.waitFor(start.shown, 5000), qPrintable(running.errors()));
    }
    // Only the two good files were loaded, and the second start opened no window.
    QCOMPARE(running.errors().count(QStringLiteral("exchange file loaded:")), 2);
    QCOMPARE(running.errors().count(QLatin1String(kFirstWindow)), 1);
    QCOMPARE(running.errors().count(QLatin1String(app::kWindowShownLine)), 1);
}

// The first start's data loading waits on its user library, a pipe that the
// test writes only once the second start has ended: the second start reports the
// hand-over delivered, and the first opens the file once its window is up.
void ProgramProcessTest::secondStartDuringTheFirstsLoadingIsDelivered() {
    apptest::ProgramFolder folder(true);
    QVERIFY(folder.ok());
    QTemporaryDir runtime, files;
    QVERIFY(runtime.isValid() && files.isValid());
    const QString handed = files.filePath(QStringLiteral("Handed.quz"));
    QVERIFY(WriteFile(handed, ExchangeFileText("Handed")));
    const QString library = folder.dataFile(QStringLiteral("MyProtocol.lib"));
    QVERIFY(QFile::remove(library));
    QCOMPARE(::mkfifo(QFile::encodeName(library).constData(), 0600), 0);

    Program loading(folder.program(), runtime.path(), {});
    QVERIFY2(
        QTest::qWaitFor([&] { return QFileInfo::exists(runtime.filePath(QStringLiteral("quztool-main"))); },
                        kStartLimitMs),
        qPrintable(loading.errors())); // it takes hand-overs from now on
    Program second(folder.program(), runtime.path(), {handed});
    const bool secondEnded = second.finish(kHandOverLimitMs);
    loading.waitFor(QLatin1String(kFirstWindow), 0);
    const bool stillLoading = !loading.errors().contains(QLatin1String(kFirstWindow));
    // The loading goes on, without a user library, which does no harm.
    const int libraryWriter = OpenPipeOnceRead(library, kStartLimitMs);
    ::unlink(QFile::encodeName(library).constData());
    if (libraryWriter >= 0)
        ::close(libraryWriter);

    QVERIFY(secondEnded);
    QVERIFY(stillLoading);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(second.errors().contains(QLatin1String(kHandedOver)), qPrintable(second.errors()));
    QVERIFY(libraryWriter >= 0);
    QVERIFY2(loading.waitFor(Loaded(handed)), qPrintable(loading.errors()));
    QCOMPARE(loading.errors().count(QLatin1String(kFirstWindow)), 1);
}

// Taken as it stands, a relative XDG_RUNTIME_DIR would give each working folder a
// lock of its own; it counts as unset, so both starts meet in the temporary folder.
void ProgramProcessTest::relativeRuntimeFolderIsIgnored() {
    apptest::ProgramFolder folder(true);
    QVERIFY(folder.ok());
    QTemporaryDir temporary, firstFolder, secondFolder, files;
    QVERIFY(temporary.isValid() && firstFolder.isValid() && secondFolder.isValid() && files.isValid());
    const QString handed = files.filePath(QStringLiteral("Handed.quz"));
    QVERIFY(WriteFile(handed, ExchangeFileText("Handed")));

    Program running(folder.program(), QStringLiteral("run"), {}, temporary.path(), firstFolder.path());
    QVERIFY2(running.waitFor(QLatin1String(kFirstWindow)), qPrintable(running.errors()));
    Program second(folder.program(), QStringLiteral("run"), {handed}, temporary.path(), secondFolder.path());
    QVERIFY2(second.finish(kHandOverLimitMs), qPrintable(second.errors()));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(second.errors().contains(QLatin1String(kHandedOver)), qPrintable(second.errors()));
    QVERIFY2(running.waitFor(Loaded(handed), 5000), qPrintable(running.errors()));
    QCOMPARE(running.errors().count(QLatin1String(kFirstWindow)), 1);
    QVERIFY(QDir(firstFolder.path()).isEmpty());
    QVERIFY(QDir(secondFolder.path()).isEmpty());
}

void ProgramProcessTest::damagedDataFileEndsTheProgramWithItsMessage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("remove"); // else cut to a few bytes
    QTest::addColumn<QString>("message");
    QTest::newRow("sys02.lib cut") << "sys02.lib" << false << "^\\[File Error\\] Error founded:sys02\\.lib$";
    QTest::newRow("keysData.rif cut")
        << "keysData.rif" << false << "^\\[File Error\\] Error founded:keysData\\.rif$";
    QTest::newRow("remote.db missing")
        << "remote.db" << true << "^\\[File Error\\] Error founded:remote\\.db:\\d+$";
    QTest::newRow("remote.db cut") << "remote.db" << false
                                   << "^\\[File Error\\] Error founded:remote\\.db:\\d+$";
    QTest::newRow("user library missing") << "MyProtocol.lib" << true << QString();
}

void ProgramProcessTest::damagedDataFileEndsTheProgramWithItsMessage() {
    QFETCH(QString, file);
    QFETCH(bool, remove);
    QFETCH(QString, message);
    apptest::ProgramFolder folder(true);
    QVERIFY(folder.ok());
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    if (remove) {
        QVERIFY(QFile::remove(folder.dataFile(file)));
    } else {
        QFile data(folder.dataFile(file));
        QVERIFY(data.open(QIODevice::ReadWrite) && data.resize(5));
    }

    Program program(folder.program(), runtime.path(), {});
    if (message.isEmpty()) { // the program starts as usual
        QVERIFY2(program.waitFor(QLatin1String(kFirstWindow)), qPrintable(program.errors()));
        return;
    }
    QVERIFY2(program.finish(kStartLimitMs), qPrintable(program.errors()));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(program.process().exitCode() != 0);
    const QRegularExpression expected(message, QRegularExpression::MultilineOption);
    QVERIFY2(expected.match(program.errors()).hasMatch(), qPrintable(program.errors()));
    QVERIFY(!program.errors().contains(QLatin1String(kFirstWindow)));
}

QTEST_GUILESS_MAIN(ProgramProcessTest)
#include "ProgramProcessTest.moc"
