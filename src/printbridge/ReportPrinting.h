#pragma once

#include "printbridge/ReportTemplate.h"

#include <QPagedPaintDevice>
#include <QString>

// Putting a prepared report on paper: a printer, a PDF file or a preview. Every
// page gets its template's page size with no margins, so that page units land
// where the template puts them.

// The paper size of a template page.
QPageSize TemplatePageSize(const ReportPage& page);

// Paints every page of `report` on `device`, one device page each. False when
// the device cannot be painted on (e.g. a file that cannot be written) or the
// report has no page.
bool PaintReport(QPagedPaintDevice& device, const ReportTemplate& report);

// Writes `report` as a PDF file of one page per report page.
bool ExportReportPdf(const ReportTemplate& report, const QString& path);
