// Loads the print module as the program does and calls its two exports.

#include "printbridge/PrintCallback.h"
#include "printbridge/ReportTemplate.h"
#include "printbridge/TemplateFile.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// How the recording host answers.
enum class Mode { Normal, Throw, Unterminated, HugeLength };

// Records every request, in the order the module makes them, as "picture:" or "text:" followed by
// the name, and answers it according to mode.
struct Recorder {
    Mode mode = Mode::Normal;
    QStringList requests;
};

void Record(void* context, const char* name, void** buffer, int* len) {
    auto& recorder = *static_cast<Recorder*>(context);
    const bool picture = *len == -1;
    recorder.requests << (picture ? QStringLiteral("picture:") : QStringLiteral("text:")) +
                             QString::fromLatin1(name);
    switch (recorder.mode) {
    case Mode::Throw:
        // Throws out of a callback that the module called through its C interface. The test
        // expects the module to survive this and make its remaining requests.
        throw std::runtime_error("host failed");
    case Mode::Unterminated:
        // Fills the buffer without a terminating zero: 16 bytes for a picture, or a whole text
        // block for a text.
        std::memset(*buffer, 'A', picture ? 16 : QUZ_PRINT_TEXT_BLOCK);
        break;
    case Mode::HugeLength:
        if (picture) {
            std::memcpy(*buffer, "BM", 2);
            *len = QUZ_PRINT_PICTURE_BLOCK + 1;
        } else {
            std::strcpy(static_cast<char*>(*buffer), "Key 1");
        }
        break;
    case Mode::Normal:
        // Answers texts only; picture requests leave the buffer untouched.
        if (!picture)
            std::strcpy(static_cast<char*>(*buffer), "Key 1");
        break;
    }
}

// Closes the first modal window that opens, after noting its title.
class WindowCloser {
public:
    WindowCloser() {
        // The timer polls every 20 ms because the modal window opens only while the call under
        // test is already running.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                titles << window->windowTitle();
                window->close();
            }
        });
        timer_.start(20);
    }
    QStringList titles;

private:
    QTimer timer_;
};

} // namespace

class ModuleTest : public QObject {
    Q_OBJECT

    QLibrary module_{testsupport::BuiltAppDir() + QStringLiteral("data/QUZPrint")};
    // These are resolved once in initTestCase, and every test relies on them being non-null.
    QuzPrintFunction print_ = nullptr;
    QuzPrintEditFunction edit_ = nullptr;
    QuzPrintErrorFunction lastError_ = nullptr;
    QTemporaryDir dir_;

    // Writes a one-page template with a single 100 by 60 memo named Key that holds the given
    // lines. Returns the path in file-system encoding, or an empty array when saving fails.
    QByteArray writeTemplate(const QStringList& firstMemoLines) {
        ReportTemplate report;
        report.Pages.emplace_back();
        MemoView memo;
        memo.Name = QStringLiteral("Key");
        memo.Width = 100;
        memo.Height = 60;
        memo.Lines = firstMemoLines;
        report.Pages.front().Memos.push_back(memo);
        const QString path = dir_.filePath(QStringLiteral("key.frf"));
        if (!SaveTemplateFile(path, report))
            return {};
        return QFile::encodeName(path);
    }

private slots:
    void initTestCase() {
        QVERIFY2(module_.load(), qPrintable(module_.errorString()));
        print_ = reinterpret_cast<QuzPrintFunction>(module_.resolve("QUZ_print"));
        edit_ = reinterpret_cast<QuzPrintEditFunction>(module_.resolve("QUZ_printEdit"));
        lastError_ = reinterpret_cast<QuzPrintErrorFunction>(module_.resolve("QUZ_printError"));
        QVERIFY(print_ && edit_ && lastError_);
    }

    // Nothing opens, and the result and reason say why.
    void missingOrUnreadableTemplateOpensNothing() {
        QFile bad(dir_.filePath(QStringLiteral("bad.frf")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a template");
        bad.close();
        const QByteArray missing = QFile::encodeName(dir_.filePath(QStringLiteral("missing.frf")));
        const QByteArray unreadable = QFile::encodeName(bad.fileName());
        const QByteArray folder = QFile::encodeName(dir_.path());
        // A folder counts as no template, like a missing file, rather than as a malformed one.
        const std::pair<QByteArray, int> cases[] = {{missing, QUZ_PRINT_NO_TEMPLATE},
                                                    {unreadable, QUZ_PRINT_BAD_TEMPLATE},
                                                    {folder, QUZ_PRINT_NO_TEMPLATE}};
        for (const auto& [path, result] : cases) {
            WindowCloser closer;
            Recorder recorder;
            // Both exports must fail with the same result and name the path, without any callback
            // and without opening a window.
            QCOMPARE(print_(path.constData(), nullptr, Record, &recorder), result);
            QVERIFY(QByteArray(lastError_()).contains(path));
            QCOMPARE(edit_(path.constData(), nullptr), result);
            QVERIFY(QByteArray(lastError_()).contains(path));
            QVERIFY(recorder.requests.isEmpty());
            QVERIFY(closer.titles.isEmpty());
        }
        // Null arguments throughout are reported as no template.
        QCOMPARE(print_(nullptr, nullptr, nullptr, nullptr), QUZ_PRINT_NO_TEMPLATE);
    }

    void previewAsksPictureThenTextAndCloses() {
        const QByteArray path = writeTemplate({QStringLiteral("[Deskey1]")});
        WindowCloser closer;
        Recorder recorder;
        QCOMPARE(print_(path.constData(), nullptr, Record, &recorder), QUZ_PRINT_OK);
        QCOMPARE(lastError_(), "");
        // For a key, the module asks for the picture before the text.
        QCOMPARE(recorder.requests, QStringList({"picture:Deskey1", "text:Deskey1"}));
        QCOMPARE(closer.titles, QStringList{QStringLiteral("Preview")});
    }

    // Faulty hosts: under the sanitizers a read beyond the module's blocks
    // would fail the test.
    void faultyHostsAreSurvived() {
        const QByteArray path = writeTemplate({QStringLiteral("[Deskey1]"), QStringLiteral("[Company]")});
        for (Mode mode : {Mode::Throw, Mode::Unterminated, Mode::HugeLength}) {
            WindowCloser closer;
            Recorder recorder{mode, {}};
            // In each faulty mode the call still returns 0, makes every request (even after a
            // throw) and opens exactly one preview.
            QCOMPARE(print_(path.constData(), nullptr, Record, &recorder), 0);
            QCOMPARE(recorder.requests, QStringList({"picture:Deskey1", "text:Deskey1", "text:Company"}));
            QCOMPARE(closer.titles.size(), 1);
        }
    }

    void designerOpensOnADefaultTemplate() {
        const QString source = testsupport::BuiltAppDir() + QStringLiteral("data/quzPrintModel4.frf");
        const QString copy = dir_.filePath(QStringLiteral("quzPrintModel4.frf"));
        QVERIFY(QFile::copy(source, copy));
        WindowCloser closer;
        // The designer opens as a modal window; once it is closed without changes, the call
        // returns 0.
        QCOMPARE(edit_(QFile::encodeName(copy).constData(), nullptr), 0);
        QCOMPARE(closer.titles, QStringList{QStringLiteral("Designer - quzPrintModel4.frf")});
        QCOMPARE(LoadTemplateFile(copy), LoadTemplateFile(source)); // closed unchanged: nothing written
    }

    void refusesWithoutTheGuiThread() {
        const QByteArray path = writeTemplate({QStringLiteral("[Deskey1]")});
        Recorder recorder;
        int result = -1;
        QThread* thread =
            QThread::create([&] { result = print_(path.constData(), nullptr, Record, &recorder); });
        thread->start();
        // Waits at most five seconds. The module must refuse without calling back.
        QVERIFY(thread->wait(5000));
        delete thread;
        QCOMPARE(result, QUZ_PRINT_WRONG_THREAD);
        QVERIFY(recorder.requests.isEmpty());
    }

    // The unload itself is checked as well.
    void cleanupTestCase() { QVERIFY(module_.unload()); }
};

QTEST_MAIN(ModuleTest)
#include "ModuleTest.moc"
