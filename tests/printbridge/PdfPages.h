#pragma once

#include <QString>

namespace printtest {

// Number of pages of a PDF file as its page objects count them; -1 when the
// file cannot be read.
int PdfPageCount(const QString& path);

} // namespace printtest
