#pragma once

#include <QHeaderView>

// A table header that cuts a heading too long for its section short with an
// ellipsis at its end, as a narrowed column needs; the style does not on every
// Qt version (it clips the text on both sides). The whole heading is the
// model's to give as the section's tooltip.
class ElidedHeaderView : public QHeaderView {
public:
    explicit ElidedHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The text the section of `logicalIndex` shows at its present size.
    QString shownHeading(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
