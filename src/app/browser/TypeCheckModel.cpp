/*
 * A flat Qt list model of captions with one check box each, where checks_ is kept as long as
 * captions_. A view changes a check through setData. That either hands the change to the click
 * handler, leaving the stored state to a later setChecks or setItems, or stores the change
 * directly.
 */
#include "app/browser/TypeCheckModel.h"

namespace app {

TypeCheckModel::TypeCheckModel(QObject* parent) : QAbstractListModel(parent) {}

void TypeCheckModel::setItems(QStringList captions, TypeChecks checks) {
    beginResetModel();
    captions_ = std::move(captions);
    checks_ = std::move(checks);
    // Pads missing checks with false and drops extra ones: 5 captions with 3 checks give two
    // unchecked items at the end.
    checks_.resize(std::size_t(captions_.size()), false);
    endResetModel();
}

void TypeCheckModel::setChecks(const TypeChecks& checks) {
    // Items beyond the given checks become unchecked, and one dataChanged covers every row.
    for (std::size_t i = 0; i < checks_.size(); ++i)
        checks_[i] = i < checks.size() && checks[i];
    if (!checks_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int TypeCheckModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(captions_.size());
}

QVariant TypeCheckModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return captions_[index.row()];
    if (role == Qt::CheckStateRole)
        return checks_[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TypeCheckModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // Only Qt::Checked counts as checked; a partially checked value is stored as unchecked.
    const bool checked = value.toInt() == Qt::Checked;
    if (clicked_) {
        // With a handler the stored check is left alone until setChecks or setItems is called.
        clicked_(index.row(), checked);
    } else {
        checks_[std::size_t(index.row())] = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

Qt::ItemFlags TypeCheckModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace app
