#pragma once

#include "app/shared/HeadedTableModel.h"

#include <QImage>

#include <functional>
#include <vector>

// The code editor's grid: one row per key slot, the texts its logic fills and
// the user edits. Columns: "No.", "Key Name", "IR Code" (the protocol name, or
// in picture mode the has-code picture), "Code0" to "Code7".
namespace app {

class CodeSlotGridModel : public HeadedTableModel {
public:
    enum Column { NumberColumn, NameColumn, ProtocolColumn, FirstValueColumn };
    static constexpr int kValueColumns = 8;
    static constexpr int kColumns = FirstValueColumn + kValueColumns;

    using EditHandler = std::function<void(int row, int column, const QString& text)>;

    CodeSlotGridModel();

    // Called after the user typed a cell's text into the grid.
    void setEditHandler(EditHandler handler) { onEdit_ = std::move(handler); }
    // Picture mode: a protocol cell holding "0" shows `picture` instead of text.
    void setPictureMode(bool on, QImage picture);

    // Replaces every row; rows are kColumns texts (shorter ones are padded).
    void setRows(std::vector<QStringList> rows);
    void setText(int row, int column, const QString& text);
    // Empty outside the rows and columns.
    QString text(int row, int column) const;
    // Exchanges the texts of columns `first` onward of two rows.
    void swapTexts(int a, int b, int first);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool valid(int row, int column) const;

    std::vector<QStringList> rows_;
    EditHandler onEdit_;
    bool pictureMode_ = false;
    QImage picture_;
};

} // namespace app
