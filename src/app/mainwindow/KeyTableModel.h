#pragma once

#include "app/mainwindow/KeyTableRows.h"
#include "app/shared/KeyPictures.h"
#include "data/CodeSet.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <map>

namespace app {

// The main window's key table: the rows KeyTableRows lists for the shown page.
// Columns: running number, key name, the key's label (editable; an edit stays
// in the table until it lists its rows anew and never reaches the code set,
// whose labels the history, exchange files and print-outs carry), the has-code
// mark (a picture; HasCodeRole tells it as a boolean), learned status (always
// empty), the entry in the page's key table, the macro tick (a check box on
// macro rows only, kept in the table) and the button that sends the key once.
class KeyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Name, Caption, HasCode, Learned, KeyIndex, Mac, Transmit, ColumnCount };
    static constexpr int HasCodeRole = Qt::UserRole + 1;

    KeyTableModel(CodeSet& codes, QObject* parent = nullptr);

    // The headings of the eight columns.
    void setHeadings(const QStringList& headings);
    // The hint of each column, shown over its cells.
    void setHints(const QStringList& hints) { hints_ = hints; }
    // The has-code column shows picture "0" of these pictures for a key that
    // holds a code (looked up when shown: the pictures may be loaded later);
    // nullptr shows none.
    void setKeyPictures(const KeyPictureList* pictures);

    // Lists the rows of `page` anew (after every change of the code set).
    void showPage(int page);
    int page() const { return page_; }
    const std::vector<KeyTableRow>& rows() const { return rows_; }
    // The row's entry in its page's key table; -1 outside the rows.
    int entryOfRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ColumnCode* entryOf(int row) const;

    CodeSet& codes_;
    QStringList headings_;
    QStringList hints_;
    const KeyPictureList* pictures_ = nullptr;
    int page_ = 0;
    std::vector<KeyTableRow> rows_;
    std::map<int, bool> macTicks_;    // by key; nothing reads them
    std::map<int, QString> captions_; // labels edited in the table, by row
};

} // namespace app
