#pragma once

#include "data/CodeSet.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace apptest {

// The grid of the sample window: one row per visible key of the model, with
// its number, its name and the caption it has on the shown page; the caption
// is edited in place and goes straight into the code set.
class SampleKeyModel : public QAbstractTableModel {
public:
    enum Column { Number, Name, Caption, ColumnCount };

    SampleKeyModel(CodeSet& codes, QStringList headings, QObject* parent = nullptr);

    // A page outside the code set's pages is ignored.
    void showPage(int page);
    // The key-table column of a row; -1 outside the rows.
    int keyOfRow(int row) const;
    // The code set changed behind the model's back.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void collectRows();

    CodeSet& codes_;
    QStringList headings_;
    int page_ = 0;
    std::vector<int> rows_; // key-table column of each row
};

} // namespace apptest
