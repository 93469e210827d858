#pragma once

#include "app/shared/HeadedTableModel.h"
#include "data/CodeLibrary.h"
#include "online/ShareRecords.h"
#include "userdata/UserDatabase.h"

#include <functional>
#include <vector>

// The code grids of the browser's pages: one row per item the page's filters
// listed (a model of the factory code list or of the user database index, or
// an item of the shared list), its texts made when a cell is shown. A new list
// of items replaces the old one whole.
namespace app {

// The columns of the My Database and factory grids.
enum CodeGridColumn { GridDevice, GridModel, GridCode, GridId, CodeGridColumns };
// The columns of the shared grid.
enum ShareGridColumn { ShareId, ShareDevice, ShareModel, ShareProvider, ShareCode, ShareGridColumns };

// The cell texts of a row of each grid; empty outside the columns.
// Factory: device type name, model name, the displayed factory code, the code record.
QString FactoryGridCell(const CodeCatalogue& db, int model, int column);
// My Database: device name, model name, "M" and the code number, the entry of the user database.
QString MyDatabaseGridCell(const MyDatabaseCatalogue& index, int model, int column);
// Shared: item id, device, model, provider, "S" and the item id.
QString ShareGridCell(const std::vector<online::ShareItem>& items, int item, int column);

class CodeGridModel : public HeadedTableModel {
public:
    using CellText = std::function<QString(int item, int column)>;

    CodeGridModel(QStringList headings, CellText cell, QObject* parent = nullptr);

    void setItems(std::vector<int> items);
    const std::vector<int>& items() const { return items_; }
    // The item of a row; -1 outside the rows.
    int item(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CellText cell_;
    std::vector<int> items_;
};

} // namespace app
