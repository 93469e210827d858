// The preview of a prepared default template.

#include "printbridge/ui/PreviewDialog.h"
#include "printbridge/FileDialogFolder.h"
#include "printbridge/PdfPages.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/TemplateEditing.h"
#include "printbridge/TemplateFile.h"
#include "support/TestPaths.h"
#include "support/WindowOnScreen.h"

#include <QDir>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class PreviewDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsPagesAndExportsThePdf() {
        QTemporaryDir dir;
        auto report =
            LoadTemplateFile(testsupport::BuiltAppDir() + QStringLiteral("data/quzPrintModel4.frf"));
        QVERIFY(report.has_value());
        // Duplicating the first page gives two pages to step through.
        report->Pages.push_back(report->Pages.front()); // two pages to step through
        VariableNameHost names;
        PreviewDialog preview(PrepareReport(*report, &names));
        preview.show();
        // QTRY_COMPARE keeps processing events until the count reaches 2 or it times out.
        QTRY_COMPARE(preview.pageCount(), 2);
        preview.showPage(2);
        QCOMPARE(preview.currentPage(), 2);
        // Pages count from 1 here. Page 7 is beyond the count, so the current page stays at 2.
        preview.showPage(7);
        QCOMPARE(preview.currentPage(), 2);

        // The chooser answers without an extension, and the file is then expected at path plus
        // ".pdf".
        const QString path = dir.filePath(QStringLiteral("keys"));
        preview.setPdfPathChooser([&](QWidget*, const QString&) { return path; });
        QVERIFY(preview.exportPdf());
        QCOMPARE(printtest::PdfPageCount(path + QStringLiteral(".pdf")), 2);

        // An empty answer acts as a cancel, so the export reports false.
        preview.setPdfPathChooser([](QWidget*, const QString&) { return QString(); });
        QVERIFY(!preview.exportPdf());
    }

    // A preview narrowed below its tool bar's width keeps every command of
    // the bar and the page shown, with the list of pages, in its extension
    // button's menu.
    void aNarrowWindowReachesEveryPage() {
        auto report =
            LoadTemplateFile(testsupport::BuiltAppDir() + QStringLiteral("data/quzPrintModel4.frf"));
        QVERIFY(report.has_value());
        report->Pages.push_back(report->Pages.front());
        report->Pages.push_back(report->Pages.front());
        VariableNameHost names;
        PreviewDialog preview(PrepareReport(*report, &names));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTRY_COMPARE(preview.pageCount(), 3);
        auto* bar = preview.findChild<QToolBar*>();
        QVERIFY(bar != nullptr);
        QCOMPARE(testsupport::NarrowedToolBarOutOfReach(preview, *bar), QString());

        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 3")));
        // The preview numbers its pages from 1, and "First" returns to page 1.
        QCOMPARE(preview.currentPage(), 3);
        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 2")));
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("First")));
        QCOMPARE(preview.currentPage(), 1);
    }

    // The program's folder is the working folder: the first PDF of a session
    // is asked for in the home folder, later ones where the last one went, by
    // any preview.
    void thePdfIsAskedForInTheHomeFolderFirstThenInTheLastOnes() {
        // Resets the folder memory that all previews share.
        PrintDialogFolder() = FileDialogFolder();
        QTemporaryDir dir;
        auto report =
            LoadTemplateFile(testsupport::BuiltAppDir() + QStringLiteral("data/quzPrintModel4.frf"));
        QVERIFY(report.has_value());
        VariableNameHost names;
        QStringList folders;
        // Builds a chooser that records the folder it is offered and returns the fixed answer.
        const auto chooser = [&](const QString& answer) {
            return [&folders, answer](QWidget*, const QString& folder) {
                folders.push_back(folder);
                return answer;
            };
        };
        {
            PreviewDialog first(PrepareReport(*report, &names));
            first.setPdfPathChooser(chooser(QString()));
            // After the cancel, the second request is again offered the home folder.
            QVERIFY(!first.exportPdf()); // cancelled: the folder stays
            first.setPdfPathChooser(chooser(dir.filePath(QStringLiteral("keys.pdf"))));
            QVERIFY(first.exportPdf());
        }
        // The first preview is already destroyed, so the folder of its PDF can reach this preview
        // only through the shared folder memory.
        PreviewDialog second(PrepareReport(*report, &names));
        second.setPdfPathChooser(chooser(QString()));
        QVERIFY(!second.exportPdf());
        QCOMPARE(folders, QStringList({QDir::homePath(), QDir::homePath(), QDir(dir.path()).absolutePath()}));
    }
};

QTEST_MAIN(PreviewDialogTest)
#include "PreviewDialogTest.moc"
