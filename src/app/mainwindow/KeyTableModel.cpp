/*
 * Serves the rows of one page of the shared code set to a Qt view. showPage resets the model,
 * refills rows_ from KeyTableRows and drops the captions edited in the table, which are keyed by
 * row number. data reads names and labels from the code set through code page 936 unless the table
 * holds an edit, and it asks RowHasCode afresh for each has-code cell. Macro ticks are keyed by
 * model key, so they outlive showPage. Headings, hints and pictures are set from outside; the view
 * is told of the headings and pictures through header and data change signals.
 */
#include "app/mainwindow/KeyTableModel.h"

#include "data/PlainToolTip.h"
#include "platform/TextCodec.h"

namespace app {

KeyTableModel::KeyTableModel(CodeSet& codes, QObject* parent) : QAbstractTableModel(parent), codes_(codes) {
    // Page 0's rows are listed at once, so the table has rows before the first showPage.
    rows_ = KeyTableRows(codes_, page_);
}

void KeyTableModel::setHeadings(const QStringList& headings) {
    headings_ = headings;
    // The headers of all eight columns (0 to 7) are announced, however many headings were given.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void KeyTableModel::setKeyPictures(const KeyPictureList* pictures) {
    pictures_ = pictures;
    // Only the has-code column's pictures change; with no rows there is no range to announce.
    if (!rows_.empty())
        emit dataChanged(index(0, HasCode), index(rowCount() - 1, HasCode), {Qt::DecorationRole});
}

void KeyTableModel::showPage(int page) {
    // A page outside the code set's arrays leaves the table as it was.
    if (page < 0 || page >= kCodeSetPages)
        return;
    beginResetModel();
    page_ = page;
    rows_ = KeyTableRows(codes_, page_);
    // A row number may belong to another key once the rows are listed again, so the edited
    // captions are dropped.
    captions_.clear();
    endResetModel();
}

int KeyTableModel::entryOfRow(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].Entry : -1;
}

const ColumnCode* KeyTableModel::entryOf(int row) const {
    if (row < 0 || row >= int(rows_.size()))
        return nullptr;
    const KeyTableRow& r = rows_[std::size_t(row)];
    // The row's page comes from KeyTableRows: the page showPage bounded, or 0 for macro rows.
    const std::vector<ColumnCode>& keys = codes_.Keys[std::size_t(r.SourcePage)];
    return r.Entry >= 0 && std::size_t(r.Entry) < keys.size() ? &keys[std::size_t(r.Entry)] : nullptr;
}

int KeyTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int KeyTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KeyTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const KeyTableRow& row = rows_[std::size_t(index.row())];
    if (role == Qt::ToolTipRole)
        return index.column() < hints_.size() ? QVariant(PlainToolTip(hints_[index.column()])) : QVariant();
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (index.column()) {
    case Number:
        // The running number counts from 1, so row 0 shows 1.
        return text ? QVariant(index.row() + 1) : QVariant();
    case Name:
        return text ? QVariant(platform::FromCp936(row.Name)) : QVariant();
    case Caption: {
        if (!text)
            return {};
        // An edit made in the table takes the place of the code set's label until showPage drops
        // it.
        if (const auto edited = captions_.find(index.row()); edited != captions_.end())
            return edited->second;
        const ColumnCode* entry = entryOf(index.row());
        return entry != nullptr ? platform::FromCp936(entry->Caption) : QString();
    }
    case HasCode:
        if (role == HasCodeRole)
            return RowHasCode(codes_, row);
        if (role == Qt::DecorationRole && RowHasCode(codes_, row) && pictures_ != nullptr) {
            // The picture is looked up each time the cell is drawn, so pictures loaded after
            // setKeyPictures still show; an empty picture shows nothing.
            const QImage mark = pictures_->picture(QStringLiteral("0"));
            return mark.isNull() ? QVariant() : QVariant(mark);
        }
        return {};
    case KeyIndex:
        return text ? QVariant(row.Entry) : QVariant();
    case Mac:
        if (row.Kind != KeyRowKind::Macro)
            return {};
        if (role == Qt::CheckStateRole) {
            const auto tick = macTicks_.find(row.Key);
            // A macro row never ticked shows unchecked.
            return tick != macTicks_.end() && tick->second ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Transmit:
        // The send button's cell shows the column heading as its text.
        return text ? headerData(Transmit, Qt::Horizontal) : QVariant();
    default:
        return {};
    }
}

bool KeyTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return false;
    const KeyTableRow& row = rows_[std::size_t(index.row())];
    if (index.column() == Caption && role == Qt::EditRole) {
        // A row whose entry lies beyond its page's table has no label to edit; flags likewise
        // leaves it not editable.
        if (entryOf(index.row()) == nullptr)
            return false;
        captions_[index.row()] = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    if (index.column() == Mac && role == Qt::CheckStateRole && row.Kind == KeyRowKind::Macro) {
        // The tick is stored by model key, not by row, so it survives showPage.
        macTicks_[row.Key] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    return false;
}

Qt::ItemFlags KeyTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Caption && entryOf(index.row()) != nullptr)
        return flags | Qt::ItemIsEditable;
    if (index.column() == Mac && index.row() < int(rows_.size()) &&
        rows_[std::size_t(index.row())].Kind == KeyRowKind::Macro)
        return flags | Qt::ItemIsUserCheckable;
    return flags;
}

QVariant KeyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and columns beyond the given headings get no text.
    if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size())
        return {};
    // The tooltip shows a heading that a narrow column cuts short whole.
    if (role == Qt::ToolTipRole)
        return PlainToolTip(headings_[section]);
    return role == Qt::DisplayRole ? QVariant(headings_[section]) : QVariant();
}

} // namespace app
