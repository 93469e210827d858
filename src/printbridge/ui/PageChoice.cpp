/*
 * Builds the tool-bar page chooser: checkable "Page N" entries in an exclusive group, behind a
 * tool-bar command whose text names the current page. Choosing an entry calls `choose_` with its
 * 0-based index.
 */
#include "printbridge/ui/PageChoice.h"

#include "printbridge/ui/ToolBarActions.h"

#include <QActionGroup>
#include <QMenu>

PageChoice::PageChoice(QToolBar* bar, const char* name, std::function<void(int)> choose)
    : menu_(new QMenu(bar)), action_(AddToolMenu(bar, name, QString(), menu_)),
      pages_(new QActionGroup(menu_)), choose_(std::move(choose)) {
    pages_->setExclusive(true);
    show(0, 0);
}

void PageChoice::show(int page, int count) {
    // The entries are rebuilt only when the count changes. Otherwise the menu and its lambdas stay
    // as they are and only the check moves.
    if (menu_->actions().size() != count) {
        menu_->clear();
        for (int i = 0; i < count; ++i) {
            QAction* item = menu_->addAction(QStringLiteral("Page %1").arg(i + 1), [this, i] { choose_(i); });
            item->setCheckable(true);
            pages_->addAction(item);
        }
    }
    const bool shown = page >= 0 && page < count;
    action_->setEnabled(count > 0);
    action_->setText(shown ? QStringLiteral("Page %1 of %2").arg(page + 1).arg(count)
                           : QStringLiteral("Page"));
    if (shown)
        menu_->actions().at(page)->setChecked(true);
}
