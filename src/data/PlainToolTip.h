#pragma once

#include <QString>

// Qt shows a tooltip that looks like markup (Qt::mightBeRichText) as rich
// text, so a link or a tag in a text from a language file, a data file or a
// server would turn into a link or formatting. Such a text goes on a widget
// as the tooltip this gives: escaped and preformatted, it shows as it stands,
// line breaks and runs of blanks included. Any other text stays as it is.
QString PlainToolTip(const QString& text);
