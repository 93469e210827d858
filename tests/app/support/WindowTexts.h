#pragma once

#include "app/shared/TextPort.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace apptest {

// The visible texts of a window by the object that shows them: labels,
// buttons, group boxes, tabs (those of a bare tab bar or strip as
// "name.Tabs[n]"), menu titles, menu items, hints and the headings of its grids
// ("grid.COL[n]"). A text shown by an object without a name, which the
// language files cannot reach, is listed as "unnamed <class> <n>". Texts
// without a letter (numbers, signs) are left out: no language changes them.
std::map<QString, QString> VisibleTexts(QWidget& window);

// The texts of `make`'s window, made anew in each language but the first, that
// read as in the first language, but for those named in `kept` (the names of
// VisibleTexts; "Caption" is the window's title).
QStringList UntranslatedTexts(app::TextPort& texts, const std::function<std::unique_ptr<QWidget>()>& make,
                              const QStringList& kept = {});

} // namespace apptest
