#include "widgets/ElidedHeaderView.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionHeader>

ElidedHeaderView::ElidedHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setTextElideMode(Qt::ElideRight);
}

QString ElidedHeaderView::shownHeading(int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

void ElidedHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The label's room in the section as the style lays it out (the section's
    // rectangle is set again when it is painted).
    const int size = sectionSize(logicalIndex);
    option->rect = orientation() == Qt::Horizontal ? QRect(0, 0, size, height()) : QRect(0, 0, width(), size);
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, option, this);
    const int room = orientation() == Qt::Horizontal ? label.width() : label.height();
    // A highlighted section's heading is drawn in bold: cut to that width
    // whether or not it is highlighted, so that no state clips it.
    QFont font = this->font();
    font.setBold(font.bold() || highlightSections());
    option->text = QFontMetrics(font).elidedText(option->text, textElideMode(), room);
}
