/*
 * Counts PDF page objects by matching "/Type /Page" not followed by a letter, so "/Pages" tree
 * nodes are left out.
 */
#include "PdfPages.h"

#include <QFile>
#include <QRegularExpression>

namespace printtest {

int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(text.count(page));
}

} // namespace printtest
