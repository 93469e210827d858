/*
 * Shows a CandidateList's rows to a Qt list view by reading the list on every call. The model
 * keeps no copy of its own, so reload must run after the list's rows change; otherwise views keep
 * stale row counts and texts.
 */
#include "app/search/CandidateListModel.h"

namespace app {

CandidateListModel::CandidateListModel(const CandidateList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int CandidateListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : list_.RowCount();
}

QVariant CandidateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() >= list_.RowCount())
        return {};
    if (role == Qt::DisplayRole)
        return list_.RowText(index.row());
    if (role == Qt::UserRole)
        return list_.CandidateOfRow(index.row());
    return {};
}

void CandidateListModel::reload() {
    // Nothing lies between the two calls because the list was already refilled; the reset only
    // makes attached views query rowCount and data again.
    beginResetModel();
    endResetModel();
}

} // namespace app
