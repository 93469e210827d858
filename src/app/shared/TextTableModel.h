#pragma once

#include "app/shared/HeadedTableModel.h"

#include <vector>

// A read-only grid of texts with column headings, for the windows' list grids
// whose rows the logic fills whole.
namespace app {

class TextTableModel : public HeadedTableModel {
public:
    explicit TextTableModel(QStringList headings, QObject* parent = nullptr);

    // Replaces every row; a row shorter than the headings shows empty cells.
    void setRows(std::vector<QStringList> rows);
    void clear() { setRows({}); }
    // Empty outside the rows and columns.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<QStringList> rows_;
};

} // namespace app
