#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace testsupport {

// The text a person reads in the tooltip `widget` shows for the pointer resting
// at `at` (in the widget's coordinates): the tooltip is asked for as the
// pointer asks for it, and its label is read as the label shows it, markup
// rendered as Qt renders it. Empty when no tooltip shows.
QString ShownToolTip(QWidget* widget, QPoint at);

} // namespace testsupport
