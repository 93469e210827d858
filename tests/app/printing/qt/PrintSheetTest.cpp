// "Print" of the main window through the real print module: default models
// filled from the factory library are printed, the preview's PDF export is
// driven as a user would, and the PDF's words are read back with their
// positions (pdftotext). Every label and header must be there whole and inside
// its box, and no section of a page without codes may be printed. With
// QUZ_SCREENSHOT_DIR set, the first sheet of the largest model is saved as a
// picture.

#include "app/mainwindow/MainWindow.h"
#include "app/printing/ModulePrintBridge.h"
#include "app/shared/KeyPictures.h"
#include "app/support/MainWindowFakes.h"
#include "app/support/ProgramFolder.h"
#include "data/AppGlobals.h"
#include "platform/TextCodec.h"
#include "printbridge/TemplateFile.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/ScopedAppPath.h"
#include "support/WidgetPictures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct PdfWord {
    int page = 0;
    QRectF box; // points
    QString text;
};

QString Unescape(QString text) {
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The words of a PDF file with their boxes, read by pdftotext; the page count in `pages`.
std::vector<PdfWord> PdfWords(const QString& pdf, int& pages) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    pages = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0) == u"<page ") {
            ++pages;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        // Ligatures such as "ff" come back as one character.
        words.push_back({pages - 1, QRectF(topLeft, bottomRight),
                         Unescape(match.captured(5)).normalized(QString::NormalizationForm_KC)});
    }
    return words;
}

// A memo view of the template with the page it lies on.
struct Place {
    int page = -1;
    QRectF box; // points
};

Place FindPlace(const ReportTemplate& report, const QString& name) {
    for (std::size_t p = 0; p < report.Pages.size(); ++p)
        for (const MemoView& memo : report.Pages[p].Memos)
            if (memo.Name == name)
                return {int(p), QRectF(memo.Left, memo.Top, memo.Width, memo.Height)};
    return {};
}

QRectF ToPoints(const QRectF& units) {
    const double k = 72.0 / 96.0;
    return QRectF(units.x() * k, units.y() * k, units.width() * k, units.height() * k);
}

// The text printed in a place: the words whose middle lies in it, in reading
// order; empty when a word crosses its edge (text cut off or running out).
QString TextIn(const std::vector<PdfWord>& words, const Place& place, bool& crosses) {
    const QRectF box = ToPoints(place.box);
    std::vector<const PdfWord*> inside;
    for (const PdfWord& word : words)
        if (word.page == place.page && box.contains(word.box.center()))
            inside.push_back(&word);
    std::sort(inside.begin(), inside.end(), [](const PdfWord* a, const PdfWord* b) {
        if (std::abs(a->box.top() - b->box.top()) > 1)
            return a->box.top() < b->box.top();
        return a->box.left() < b->box.left();
    });
    QStringList texts;
    crosses = false;
    for (const PdfWord* word : inside) {
        texts << word->text;
        crosses = crosses || !box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word->box);
    }
    return texts.join(u' ');
}

// Drives the preview the module opens: exports the PDF through its file
// dialog, then closes it. Any other window is noted and closed.
class PreviewDriver {
public:
    explicit PreviewDriver(QString pdf) : pdf_(std::move(pdf)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(20);
    }
    QStringList windows;

private:
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->selectFile(pdf_);
            static_cast<QDialog*>(files)->accept(); // QFileDialog's own accept() is protected
            return;
        }
        if (modal->windowTitle() != QStringLiteral("Preview")) {
            windows << modal->windowTitle();
            modal->close();
            return;
        }
        if (!windows.contains(QStringLiteral("Preview")))
            windows << QStringLiteral("Preview");
        if (!exported_) {
            exported_ = true;
            QAction* pdf = modal->findChild<QAction*>(QStringLiteral("pdf"));
            if (pdf)
                QMetaObject::invokeMethod(pdf, &QAction::trigger, Qt::QueuedConnection);
            return;
        }
        if (QFileInfo::exists(pdf_))
            modal->close();
    }

    QString pdf_;
    bool exported_ = false;
    QTimer timer_;
};

} // namespace

class PrintSheetTest : public QObject {
    Q_OBJECT

    apptest::ProgramFolder folder_;
    testsupport::ScopedAppPath paths_{folder_.path(), folder_.userFolder()};
    testsupport::ScopedFixtureLibrary library_;
    QTemporaryDir output_;
    CodeSet codes_;
    app::RunOptions options_;
    app::KeyPictureList pictures_;

    app::AppContext context() {
        app::AppContext context;
        context.codeSet = &codes_;
        context.options = &options_;
        context.keyPictures = &pictures_;
        return context;
    }

    const RemoteModel* model(const char* name) const {
        for (const RemoteModel& m : library_.Models())
            if (m.Name == name)
                return &m;
        return nullptr;
    }

    // The main window shows `model` with a factory code on every page, some
    // labels and header texts of the longest kind, and prints it into `pdf`.
    void printModel(app::MainWindow& window, const RemoteModel& model, const QString& pdf,
                    QStringList& windows) {
        options_.UsbMode = model.IsUsb;
        QVERIFY(window.logic().SelectRemoteModel(model.ModelId, true, false));
        codes_ = testsupport::DefaultModelWithCodes(library_.Models(), model);
        std::vector<ColumnCode>& first = codes_.Keys[0];
        QVERIFY(first.size() >= 3);
        first[0].Caption = "Living room lights on/off";
        first[1].Caption = "OPEN/CLOSE";
        first[2].Caption = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // 32 bytes, one word
        codes_.PageBrand[0] = "PANASONICXYZ1234";
        codes_.PageModel[0] = "TX-55FZ800BAXYZW";
        PreviewDriver driver(pdf);
        window.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
        windows = driver.windows;
    }

    // What a sheet must show of the code set: every label of a visible key
    // (only a key with a code has one), the page names and header lines, the
    // model's name.
    void checkSheet(const QString& pdf, const QString& modelName, int expectedSheets) {
        int pages = 0;
        const std::vector<PdfWord> words = PdfWords(pdf, pages);
        QVERIFY2(!words.empty(), "pdftotext reads the sheet (run scripts/setup.sh)");
        QCOMPARE(pages, expectedSheets);
        const auto report = LoadTemplateFile(
            AppFilePath(codes_.PageCount < 5 ? u"data/quzPrintModel4.frf" : u"data/quzPrintModel6.frf"));
        QVERIFY(report);

        const auto expect = [&](const QString& memo, const QString& text) {
            const Place place = FindPlace(*report, memo);
            QVERIFY2(place.page >= 0, qPrintable(memo));
            bool crosses = false;
            QCOMPARE(TextIn(words, place, crosses), text.simplified());
            QVERIFY2(!crosses, qPrintable(memo + QStringLiteral(" runs out of its box")));
        };
        expect(QStringLiteral("Text1"), QStringLiteral("Key layout of ") + modelName);
        int sections = 0;
        for (int p = 0; p < codes_.PageCount; ++p) {
            const auto text = [](const std::string& cp936) { return platform::FromCp936(cp936); };
            expect(QStringLiteral("Header%1").arg(p), text(codes_.PageNames[std::size_t(p)]));
            expect(QStringLiteral("Brand%1").arg(p),
                   QStringLiteral("Brand: %1 Model: %2")
                       .arg(text(codes_.PageBrand[std::size_t(p)]), text(codes_.PageModel[std::size_t(p)])));
            ++sections;
            for (std::size_t n = 0; n < codes_.KeyList.size() && n < codes_.Keys[std::size_t(p)].size();
                 ++n) {
                const ColumnCode& key = codes_.Keys[std::size_t(p)][n];
                if (!codes_.KeyList[n].Visible || key.Caption.empty())
                    continue;
                expect(QStringLiteral("Custom%1_%2").arg(p).arg(n), text(key.Caption));
            }
        }
        // No section beyond the model's pages.
        const auto brands =
            std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == u"Brand:"; });
        QCOMPARE(int(brands), sections);
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.ok());
        QVERIFY(library_.Loaded());
        QVERIFY(pictures_.loadFile(AppFilePath(u"data/hh.img")));
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: run scripts/setup.sh");
    }

    // The largest default models, of four, six and eight pages: every key label
    // and header whole and inside its box, one section per page.
    void printsEveryLabelOfTheLargestModels() {
        testsupport::HangGuard guard(120s, "printing the key sheets");
        apptest::MainWindowFakes fakes;
        app::MainWindow window(
            context(), fakes.ports(), [this] { return library_.Models(); }, fakes.transferParts());
        app::ModulePrintBridge bridge(AppPath + QStringLiteral("data/QUZPrint"));
        window.logic().setPrintBridge(&bridge);
        struct Case {
            const char* model;
            int sheets;
        };
        for (const Case c : {Case{"URC-4 Universal", 1}, Case{"URC-6 USB", 2}, Case{"URC-8 Master", 2}}) {
            const RemoteModel* m = model(c.model);
            QVERIFY2(m, c.model);
            QCOMPARE(int(m->Keys.size()), 43);
            const QString pdf = output_.filePath(QString::fromLatin1(c.model).replace(u' ', u'-') + ".pdf");
            QStringList windows;
            printModel(window, *m, pdf, windows);
            QCOMPARE(windows, QStringList{QStringLiteral("Preview")});
            QVERIFY(fakes.prompts.shown.empty());
            checkSheet(pdf, QString::fromLatin1(c.model), c.sheets);
            if (QTest::currentTestFailed())
                return;
        }
        const QString pictures = testsupport::ScreenshotFolder();
        if (!pictures.isEmpty()) {
            const QString base = QDir(pictures).filePath(QStringLiteral("key-sheet"));
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                        QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                        output_.filePath(QStringLiteral("URC-8-Master.pdf")), base}),
                     0);
        }
    }

    // Without the module in the program folder "Print" and the editor print
    // nothing and say so, naming the module's file.
    void missingModuleIsNamedByPrintAndTheEditor() {
        const QString module = AppPath + QStringLiteral("data/QUZPrint.so");
        QVERIFY(QFile::rename(module, module + QStringLiteral(".away")));
        apptest::MainWindowFakes fakes;
        fakes.texts.texts[1110] = QStringLiteral("The print module %s was not found.");
        app::MainWindow window(
            context(), fakes.ports(), [this] { return library_.Models(); }, fakes.transferParts());
        app::ModulePrintBridge bridge(AppPath + QStringLiteral("data/QUZPrint"));
        window.logic().setPrintBridge(&bridge);
        const QString pdf = output_.filePath(QStringLiteral("none.pdf"));
        QStringList windows;
        printModel(window, *model("URC-4 Universal"), pdf, windows);
        window.findChild<QAction*>(QStringLiteral("mnuPrtEditor"))->trigger();
        QTest::qWait(60);
        QVERIFY(QFile::rename(module + QStringLiteral(".away"), module));
        QVERIFY(windows.isEmpty());
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(fakes.prompts.shown.size(), std::size_t(2));
        for (const auto& shown : fakes.prompts.shown) {
            QCOMPARE(
                shown.text,
                QStringLiteral("The print module %1 was not found.").arg(QDir::toNativeSeparators(module)));
            QCOMPARE(shown.icon, platform::MessageIcon::Error);
        }
    }
};

QTEST_MAIN(PrintSheetTest)
#include "PrintSheetTest.moc"
