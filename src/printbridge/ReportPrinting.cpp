/*
 * Paints prepared reports on paged devices. Before each page is begun, its paper is set to the
 * template page's size with zero margins. The painter scale is device dots per page unit, so
 * template coordinates land where the template puts them. PDF export goes through the same
 * painting path, with a fixed resolution.
 */
#include "printbridge/ReportPrinting.h"

#include "printbridge/PageRenderer.h"

#include <QMarginsF>
#include <QPainter>
#include <QPdfWriter>

namespace {

void SetPaper(QPagedPaintDevice& device, const ReportPage& page) {
    device.setPageSize(TemplatePageSize(page));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

} // namespace

QPageSize TemplatePageSize(const ReportPage& page) {
    return QPageSize(QSizeF(page.Width / kUnitsPerInch, page.Height / kUnitsPerInch), QPageSize::Inch,
                     QString(), QPageSize::ExactMatch);
}

bool PaintReport(QPagedPaintDevice& device, const ReportTemplate& report) {
    if (report.Pages.empty())
        return false;
    SetPaper(device, report.Pages.front());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device dots per page unit: at 300 dpi this is 300 / 96 = 3.125, so x = 96 lands one inch in.
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
        // The paper for each later page is set before newPage, so the new page takes that page's
        // size; the first page's paper was set before begin.
        if (i > 0) {
            SetPaper(device, report.Pages[i]);
            if (!device.newPage())
                return false;
        }
        RenderPage(painter, report.Pages[i], scale);
    }
    return painter.end();
}

bool ExportReportPdf(const ReportTemplate& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("QUZPrint"));
    return PaintReport(writer, report);
}
