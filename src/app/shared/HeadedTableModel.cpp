/*
 * Keeps one heading string per column, so the column count is the heading count. Horizontal
 * display headers come from that list; other roles and orientations go to the base class.
 */
#include "app/shared/HeadedTableModel.h"

namespace app {

HeadedTableModel::HeadedTableModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {}

int HeadedTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headings_.size());
}

QVariant HeadedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty string for an out-of-range section instead of failing.
    return headings_.value(section);
}

bool HeadedTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                     int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= headings_.size())
        return false;
    headings_[section] = value.toString();
    // Announcing only the changed section lets attached header views repaint it.
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace app
