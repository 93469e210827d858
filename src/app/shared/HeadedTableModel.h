#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A table model whose columns are its headings: the grids of the windows take
// their headings from here, and the form translation replaces them.
namespace app {

class HeadedTableModel : public QAbstractTableModel {
public:
    explicit HeadedTableModel(QStringList headings, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A heading of a column the model has takes a new text.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QStringList headings_;
};

} // namespace app
