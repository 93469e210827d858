/*
 * Holds the code editor's grid as rows of texts and serves them to Qt views through the
 * table-model overrides. setRows resets the whole model, while setText, swapTexts and
 * setPictureMode signal dataChanged only over the cells they touch. A user's edit goes through
 * setData, which stores the text and then calls the edit handler so the editor logic hears of it;
 * setText alone never calls the handler. Picture mode replaces the protocol column's text with an
 * image on cells that hold "0".
 */
#include "app/codes/CodeSlotGridModel.h"

namespace app {

namespace {

// Three fixed headings and then one "CodeN" per value column, so with kValueColumns at 8 there are
// 11 headings, "Code0" to "Code7", the same count as kColumns.
QStringList Headings() {
    QStringList headings{QStringLiteral("No."), QStringLiteral("Key Name"), QStringLiteral("IR Code")};
    for (int k = 0; k < CodeSlotGridModel::kValueColumns; ++k)
        headings << QStringLiteral("Code") + QString::number(k);
    return headings;
}

} // namespace

CodeSlotGridModel::CodeSlotGridModel() : HeadedTableModel(Headings()) {}

void CodeSlotGridModel::setPictureMode(bool on, QImage picture) {
    pictureMode_ = on;
    picture_ = std::move(picture);
    // With no rows, index(rowCount() - 1, ...) would be an invalid index, so the signal is sent
    // only when rows exist; just the protocol column changes how it looks.
    if (!rows_.empty())
        emit dataChanged(index(0, ProtocolColumn), index(rowCount() - 1, ProtocolColumn));
}

void CodeSlotGridModel::setRows(std::vector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Padding lets any column below kColumns be read from a row once valid() has passed; a row of
    // 3 texts gets 8 empty ones appended.
    for (QStringList& row : rows_)
        while (row.size() < kColumns)
            row.push_back({});
    endResetModel();
}

bool CodeSlotGridModel::valid(int row, int column) const {
    return row >= 0 && std::size_t(row) < rows_.size() && column >= 0 && column < kColumns;
}

void CodeSlotGridModel::setText(int row, int column, const QString& text) {
    if (!valid(row, column))
        return;
    rows_[std::size_t(row)][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

QString CodeSlotGridModel::text(int row, int column) const {
    return valid(row, column) ? rows_[std::size_t(row)][column] : QString();
}

// Columns before `first` stay put: with `first` at NameColumn the numbers stay in place while
// names and codes trade rows. One range from the lower to the higher row is reported, which also
// covers any rows between them; an invalid row on either side changes nothing.
void CodeSlotGridModel::swapTexts(int a, int b, int first) {
    if (!valid(a, first) || !valid(b, first))
        return;
    for (int column = first; column < kColumns; ++column)
        std::swap(rows_[std::size_t(a)][column], rows_[std::size_t(b)][column]);
    emit dataChanged(index(std::min(a, b), first), index(std::max(a, b), kColumns - 1));
}

int CodeSlotGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CodeSlotGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !valid(index.row(), index.column()))
        return {};
    const QString& text = rows_[std::size_t(index.row())][index.column()];
    const bool picture = pictureMode_ && index.column() == ProtocolColumn;
    switch (role) {
    case Qt::DisplayRole:
        return picture ? QVariant() : QVariant(text);
    case Qt::EditRole:
        return text;
    case Qt::DecorationRole:
        // Only the exact text "0" gets the picture, and only when one was given; any other text in
        // this column shows nothing in picture mode, since the display role is empty there.
        return picture && text == QStringLiteral("0") && !picture_.isNull() ? QVariant(picture_) : QVariant();
    case Qt::TextAlignmentRole:
        // The value columns, from "Code0" on, are right-aligned; the others keep the view's
        // default alignment.
        return index.column() >= FirstValueColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                  : QVariant();
    default:
        return {};
    }
}

// Checking flags() here keeps the number and protocol columns unchanged by the view even if an
// editor is opened on them. The text is stored before the handler runs, so a handler that reads
// text() sees the new value.
bool CodeSlotGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setText(index.row(), index.column(), value.toString());
    if (onEdit_)
        onEdit_(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags CodeSlotGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The number is read-only and the protocol is chosen, never typed.
    if (index.column() == NumberColumn || index.column() == ProtocolColumn)
        return base;
    return base | Qt::ItemIsEditable;
}

} // namespace app
