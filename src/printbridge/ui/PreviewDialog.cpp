/*
 * Shows a prepared report in a QPrintPreviewWidget that repaints by calling PaintReport on the
 * dialog's own `report_`. The tool bar is wired to the dialog's command methods. The widget and
 * showPage count pages from 1 and PageChoice counts from 0, so the conversions happen in the
 * PageChoice callback and in showPageChoice. Printing and PDF export paint the same `report_`
 * again into a new printer or file, apart from the preview's screen-resolution printer.
 */
#include "printbridge/ui/PreviewDialog.h"

#include "platform/screen/ScreenRoom.h"
#include "printbridge/FileDialogFolder.h"
#include "printbridge/ReportPrinting.h"
#include "printbridge/ui/ToolBarActions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The size the preview opens at where the screen has room for it.
constexpr QSize kDesignedSize(900, 760);

QString AskPdfPath(QWidget* parent, const QString& folder) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export to PDF"), folder,
                                        QStringLiteral("PDF files (*.pdf)"));
}

} // namespace

PreviewDialog::PreviewDialog(ReportTemplate prepared, QWidget* parent)
    : QDialog(parent), report_(std::move(prepared)), choosePdfPath_(AskPdfPath) {
    setWindowTitle(QStringLiteral("Preview"));

    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    // A full page puts the origin at the paper corner rather than inside the printer margins, the
    // same as print() uses.
    printer->setFullPage(true);
    preview_ = new QPrintPreviewWidget(printer, this);
    // The printer belongs to the preview's lifetime, not the preview widget's.
    connect(this, &QObject::destroyed, [printer] { delete printer; });
    preview_->setObjectName(QStringLiteral("preview"));
    // The widget asks for the pages again whenever it needs them, so `report_` must outlive
    // `preview_`.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* target) { PaintReport(*target, report_); });
    // previewChanged also follows zoom and page steps made inside the widget, keeping the page
    // button current.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { showPageChoice(); });

    auto* bar = new QToolBar(this);
    const auto add = [&](const char* name, const QString& text, auto slot) {
        AddToolAction(bar, name, text, this, slot);
    };
    add("print", QStringLiteral("Print..."), [this] { print(); });
    add("pdf", QStringLiteral("Export PDF..."), [this] { exportPdf(); });
    bar->addSeparator();
    add("zoomIn", QStringLiteral("Zoom in"), [this] { zoomIn(); });
    add("zoomOut", QStringLiteral("Zoom out"), [this] { zoomOut(); });
    add("fitPage", QStringLiteral("Whole page"), [this] { fitPage(); });
    bar->addSeparator();
    add("firstPage", QStringLiteral("First"), [this] { showPage(1); });
    // On page 1 this asks for page 0, which showPage clamps back to 1.
    add("previousPage", QStringLiteral("Previous"), [this] { showPage(currentPage() - 1); });
    // The page shown, a command with the list of pages rather than a label,
    // which a bar too short for it would leave out of its extension's menu.
    pages_ = std::make_unique<PageChoice>(bar, "pages", [this](int page) { showPage(page + 1); });
    add("nextPage", QStringLiteral("Next"), [this] { showPage(currentPage() + 1); });
    add("lastPage", QStringLiteral("Last"), [this] { showPage(pageCount()); });
    bar->addSeparator();
    add("close", QStringLiteral("Close"), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    platform::FitWindowToScreen(*this, kDesignedSize);
    // Fitting after the window has been sized makes the first page fill the view at its final
    // size.
    preview_->fitInView();
}

void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // With no pages the printer keeps its default page size.
    if (!report_.Pages.empty())
        printer.setPageSize(TemplatePageSize(report_.Pages.front()));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failed print is only reported; the preview stays open.
    if (!PaintReport(printer, report_))
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("The report could not be printed."));
}

bool PreviewDialog::exportPdf() {
    // A chooser cleared through setPdfPathChooser turns export off.
    if (!choosePdfPath_)
        return false;
    QString path =
        PrintDialogFolder().choose([this](const QString& folder) { return choosePdfPath_(this, folder); });
    if (path.isEmpty())
        return false;
    // For example "report" becomes "report.pdf", while "A.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (ExportReportPdf(report_, path))
        return true;
    QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("%1 cannot be written.").arg(path));
    return false;
}

void PreviewDialog::zoomIn() {
    preview_->zoomIn();
}
void PreviewDialog::zoomOut() {
    preview_->zoomOut();
}
void PreviewDialog::fitPage() {
    preview_->fitInView();
}

void PreviewDialog::showPage(int page) {
    // Out-of-range requests are clamped. With 3 pages, 0 becomes 1 and 5 becomes 3. With no pages
    // the range collapses to 1.
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    showPageChoice();
}

int PreviewDialog::currentPage() const {
    return preview_->currentPage();
}
int PreviewDialog::pageCount() const {
    return preview_->pageCount();
}

void PreviewDialog::showPageChoice() {
    // The widget's page 2 of 3 becomes index 1 for PageChoice.
    pages_->show(currentPage() - 1, pageCount());
}
