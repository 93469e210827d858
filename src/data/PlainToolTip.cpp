/*
 * Wraps markup-like tooltip text in an escaped, whitespace-preserving paragraph; plain text passes
 * unchanged.
 */
#include "data/PlainToolTip.h"

#include <QTextDocument>

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
