/*
 * Checks PDF export: one PDF page per report page at that page's size, and failure when there are
 * no pages or the target folder does not exist.
 */
#include "printbridge/ReportPrinting.h"
#include "PdfPages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ReportPrinting, PdfHasOnePagePerReportPageInItsSize) {
    QTemporaryDir dir;
    ReportTemplate report;
    // In these units 384 gives 4 inches, so 96 units make an inch. 1123 by 794 must come out wider
    // than tall.
    for (const QSize size : {QSize(794, 1123), QSize(1123, 794), QSize(384, 384)}) {
        ReportPage page;
        page.Width = size.width();
        page.Height = size.height();
        MemoView memo;
        memo.Lines = {QStringLiteral("Page text")};
        memo.Width = 200;
        memo.Height = 40;
        page.Memos.push_back(memo);
        report.Pages.push_back(page);
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(ExportReportPdf(report, path));
    EXPECT_EQ(printtest::PdfPageCount(path), 3);

    const QSizeF square = TemplatePageSize(report.Pages[2]).size(QPageSize::Inch);
    EXPECT_DOUBLE_EQ(square.width(), 4.0);
    EXPECT_DOUBLE_EQ(square.height(), 4.0);
    const QSizeF wide = TemplatePageSize(report.Pages[1]).size(QPageSize::Inch);
    EXPECT_GT(wide.width(), wide.height());
}

TEST(ReportPrinting, NothingToPrintOrNowhereToWriteFails) {
    QTemporaryDir dir;
    EXPECT_FALSE(ExportReportPdf(ReportTemplate{}, dir.filePath(QStringLiteral("empty.pdf"))));
    ReportTemplate one;
    one.Pages.emplace_back();
    // A single default page still fails when the folder in the path does not exist.
    EXPECT_FALSE(ExportReportPdf(one, dir.filePath(QStringLiteral("missing/folder/report.pdf"))));
}
