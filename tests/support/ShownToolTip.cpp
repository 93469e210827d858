/*
 * Asks a widget for its tooltip by sending it a ToolTip help event at a point, then reads the
 * visible top-level label named qtooltip_label; rich text goes through QTextDocument to plain
 * text. Any tooltip already up is hidden first so a stale label is not read, and the tip is hidden
 * again afterwards.
 */
#include "support/ShownToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace testsupport {
namespace {

// A label shows its text as rich text when told to, or when it looks like markup.
QString ShownText(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

} // namespace

QString ShownToolTip(QWidget* widget, QPoint at) {
    QToolTip::hideText();
    QHelpEvent ask(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &ask);
    QString shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const auto* tip = qobject_cast<QLabel*>(top);
        if (tip != nullptr && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
            shown = ShownText(*tip);
    }
    QToolTip::hideText();
    return shown;
}

} // namespace testsupport
