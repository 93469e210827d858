/*
 * Gives the browser's code grids their cell texts. The three free functions turn an index into a
 * catalogue's model list, the My Database index or the shared item list into a column's text.
 * CodeGridModel holds only the item indices the page listed. When a cell is shown, it passes the
 * row's item index and the column to its CellText function, so the texts are never stored.
 */
#include "app/browser/CodeGridModel.h"

#include "platform/TextCodec.h"

namespace app {

namespace {

// The sign is checked before the cast to size_t, so a negative index such as -1 fails instead of
// wrapping to a huge value.
template <typename List> bool InRange(const List& list, int i) {
    return i >= 0 && std::size_t(i) < list.size();
}

// A name index outside the list, for example a device type of -1 or one past the end, gives an
// empty cell rather than a fault.
QString NameAt(const std::vector<std::string>& names, int i) {
    return InRange(names, i) ? platform::FromCp936(names[std::size_t(i)]) : QString();
}

} // namespace

// The cell stays empty for a model index outside db.Models and for a column outside the four grid
// columns.
QString FactoryGridCell(const CodeCatalogue& db, int model, int column) {
    if (!InRange(db.Models, model))
        return {};
    const CatalogueModel& m = db.Models[std::size_t(model)];
    switch (column) {
    case GridDevice:
        return NameAt(db.DeviceTypes, m.DeviceType);
    case GridModel:
        return platform::FromCp936(m.Name);
    case GridCode:
        return QString::fromLatin1(DisplayedCode(int(m.DeviceType), m.CodeNumber));
    case GridId:
        // The id column shows the model's own position in db.Models, whereas the My Database grid
        // shows the stored Entry number.
        return QString::number(model);
    default:
        return {};
    }
}

QString MyDatabaseGridCell(const MyDatabaseCatalogue& index, int model, int column) {
    if (!InRange(index.Models, model))
        return {};
    const MyDatabaseModel& m = index.Models[std::size_t(model)];
    switch (column) {
    case GridDevice:
        return NameAt(index.Devices, m.Device);
    case GridModel:
        return platform::FromCp936(m.Name);
    case GridCode:
        // The code number gets the letter M in front, so code number 12 shows as "M12".
        return u'M' + QString::number(m.CodeNumber);
    case GridId:
        return QString::number(m.Entry);
    default:
        return {};
    }
}

QString ShareGridCell(const std::vector<online::ShareItem>& items, int item, int column) {
    if (!InRange(items, item))
        return {};
    const online::ShareItem& i = items[std::size_t(item)];
    switch (column) {
    case ShareId:
        return QString::number(i.Id);
    case ShareDevice:
        return platform::FromCp936(i.Device);
    case ShareModel:
        return platform::FromCp936(i.Model);
    case ShareProvider:
        return platform::FromCp936(i.Provider);
    case ShareCode:
        // This is the same number as the ShareId column with the letter S in front: id 305 shows
        // as "S305".
        return u'S' + QString::number(i.Id);
    default:
        return {};
    }
}

CodeGridModel::CodeGridModel(QStringList headings, CellText cell, QObject* parent)
    : HeadedTableModel(std::move(headings), parent), cell_(std::move(cell)) {}

void CodeGridModel::setItems(std::vector<int> items) {
    // The reset brackets the swap so that attached views drop every old row and read the new list
    // whole.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int CodeGridModel::item(int row) const {
    return InRange(items_, row) ? items_[std::size_t(row)] : -1;
}

int CodeGridModel::rowCount(const QModelIndex& parent) const {
    // The grid is a flat table, so only the invisible root has rows.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant CodeGridModel::data(const QModelIndex& index, int role) const {
    // Only display texts are served, and a column beyond the headings' count gives nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    const int shown = item(index.row());
    // cell_ receives the item index the row stands for, not the row number. A row outside items_
    // yields -1 and an empty variant.
    return shown < 0 ? QVariant() : QVariant(cell_(shown, index.column()));
}

} // namespace app
