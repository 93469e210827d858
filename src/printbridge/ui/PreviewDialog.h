#pragma once

#include "printbridge/ReportTemplate.h"
#include "printbridge/ui/PageChoice.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPrintPreviewWidget;

// The preview of a prepared report: its pages on screen, with printing through
// the printer dialog, export to PDF, zoom, page steps and close.
class PreviewDialog : public QDialog {
public:
    // Asks for the name of the PDF file to write, starting in `folder`; empty
    // to cancel. Replaceable so that tests need no file dialog.
    using PdfPathChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    explicit PreviewDialog(ReportTemplate prepared, QWidget* parent = nullptr);

    void setPdfPathChooser(PdfPathChooser chooser) { choosePdfPath_ = std::move(chooser); }

    // The toolbar's commands. The PDF file is asked for in the folder the
    // module's dialogs share (PrintDialogFolder).
    void print();
    bool exportPdf();
    void zoomIn();
    void zoomOut();
    void fitPage();
    void showPage(int page); // 1-based
    int currentPage() const;
    int pageCount() const;

private:
    void showPageChoice();

    ReportTemplate report_;
    QPrintPreviewWidget* preview_ = nullptr;
    std::unique_ptr<PageChoice> pages_;
    PdfPathChooser choosePdfPath_;
};
