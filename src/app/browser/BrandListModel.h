#pragma once

#include "app/codedb/BrandList.h"

#include <QAbstractListModel>

#include <vector>

// A brand list of the code database browser: the brand items a page's filters
// listed, shown as their texts. A new list replaces the old one whole.
namespace app {

class BrandListModel : public QAbstractListModel {
public:
    explicit BrandListModel(QObject* parent = nullptr);

    void setBrands(std::vector<BrandItem> brands);
    const std::vector<BrandItem>& brands() const { return brands_; }
    // The item of a row; nullptr outside the rows.
    const BrandItem* brand(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<BrandItem> brands_;
};

} // namespace app
