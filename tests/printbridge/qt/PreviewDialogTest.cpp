// The preview of a prepared default template.

#include "printbridge/ui/PreviewDialog.h"
#include "printbridge/PdfPages.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/TemplateEditing.h"
#include "printbridge/TemplateFile.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>
#include <QtTest>

class PreviewDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsPagesAndExportsThePdf() {
        QTemporaryDir dir;
        auto report =
            LoadTemplateFile(testsupport::BuiltAppDir() + QStringLiteral("data/quzPrintModel4.frf"));
        QVERIFY(report.has_value());
        report->Pages.push_back(report->Pages.front()); // two pages to step through
        VariableNameHost names;
        PreviewDialog preview(PrepareReport(*report, &names));
        preview.show();
        QTRY_COMPARE(preview.pageCount(), 2);
        preview.showPage(2);
        QCOMPARE(preview.currentPage(), 2);
        preview.showPage(7);
        QCOMPARE(preview.currentPage(), 2);

        const QString path = dir.filePath(QStringLiteral("keys"));
        preview.setPdfPathChooser([&](QWidget*) { return path; });
        QVERIFY(preview.exportPdf());
        QCOMPARE(printtest::PdfPageCount(path + QStringLiteral(".pdf")), 2);

        preview.setPdfPathChooser([](QWidget*) { return QString(); });
        QVERIFY(!preview.exportPdf());
    }
};

QTEST_MAIN(PreviewDialogTest)
#include "PreviewDialogTest.moc"
