/*
 * Holds rows of texts that setRows replaces whole, served for display only.
 */
#include "app/shared/TextTableModel.h"

namespace app {

TextTableModel::TextTableModel(QStringList headings, QObject* parent)
    : HeadedTableModel(std::move(headings), parent) {}

void TextTableModel::setRows(std::vector<QStringList> rows) {
    // The reset brackets the swap, so views drop their old rows before the vector changes.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString TextTableModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // QStringList::value gives an empty string for a column the row lacks, so short rows show
    // blanks.
    return rows_[std::size_t(row)].value(column);
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for a child level, which this flat table does not have.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return text(index.row(), index.column());
}

} // namespace app
