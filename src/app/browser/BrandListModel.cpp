/*
 * A flat Qt list model with one row per brand item, showing each item's CP936 text converted to a
 * QString. setBrands swaps the whole vector inside a model reset, so attached views reload every
 * row.
 */
#include "app/browser/BrandListModel.h"

#include "platform/TextCodec.h"

namespace app {

BrandListModel::BrandListModel(QObject* parent) : QAbstractListModel(parent) {}

void BrandListModel::setBrands(std::vector<BrandItem> brands) {
    beginResetModel();
    brands_ = std::move(brands);
    endResetModel();
}

const BrandItem* BrandListModel::brand(int row) const {
    return row >= 0 && row < rowCount() ? &brands_[std::size_t(row)] : nullptr;
}

int BrandListModel::rowCount(const QModelIndex& parent) const {
    // Child indexes have no rows; the list is flat.
    return parent.isValid() ? 0 : int(brands_.size());
}

QVariant BrandListModel::data(const QModelIndex& index, int role) const {
    // An invalid index maps to row -1, which brand() turns into nullptr and so an empty QVariant.
    const BrandItem* item = brand(index.isValid() ? index.row() : -1);
    if (item == nullptr || role != Qt::DisplayRole)
        return {};
    return platform::FromCp936(item->text);
}

} // namespace app
