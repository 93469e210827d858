/*
 * Serves a Qt table of the code set's visible keys. collectRows maps each row to the index of its
 * key in KeyList. data reads names and the shown page's captions through the CP936 codec, and
 * setData writes an edited caption straight back into the code set. showPage and refresh rebuild
 * that map inside a model reset, so they must be called after the keys' visibility or captions
 * change elsewhere.
 */
#include "app/support/SampleKeyModel.h"

#include "platform/TextCodec.h"

namespace apptest {

SampleKeyModel::SampleKeyModel(CodeSet& codes, QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), codes_(codes), headings_(std::move(headings)) {
    collectRows();
}

// An out-of-range page returns before the reset, so the page and rows stay as they were.
void SampleKeyModel::showPage(int page) {
    if (page < 0 || page >= kCodeSetPages)
        return;
    // The reset brackets the rebuild so that views drop the indexes they hold on the old rows.
    beginResetModel();
    page_ = page;
    collectRows();
    endResetModel();
}

void SampleKeyModel::refresh() {
    showPage(page_);
}

// Example: with Visible false, true, true in KeyList, rows_ becomes {1, 2}, and row 0 shows key 1.
void SampleKeyModel::collectRows() {
    rows_.clear();
    for (std::size_t i = 0; i < codes_.KeyList.size(); ++i)
        if (codes_.KeyList[i].Visible)
            rows_.push_back(static_cast<int>(i));
}

int SampleKeyModel::keyOfRow(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : -1;
}

int SampleKeyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int SampleKeyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SampleKeyModel::data(const QModelIndex& index, int role) const {
    const int key = keyOfRow(index.row());
    if (key < 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (index.column()) {
    case Number:
        // The number counts rows, not key indexes, so it runs 1 to n even when keys are hidden.
        return index.row() + 1;
    case Name:
        return platform::FromCp936(codes_.KeyList[std::size_t(key)].Name);
    case Caption: {
        // The page's entry list can be shorter than KeyList; a key beyond it shows an empty
        // caption.
        const auto& entries = codes_.Keys[std::size_t(page_)];
        return std::size_t(key) < entries.size() ? platform::FromCp936(entries[std::size_t(key)].Caption)
                                                 : QString();
    }
    default:
        return {};
    }
}

bool SampleKeyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int key = keyOfRow(index.row());
    auto& entries = codes_.Keys[std::size_t(page_)];
    if (role != Qt::EditRole || index.column() != Caption || key < 0 || std::size_t(key) >= entries.size())
        return false;
    // The text is encoded to CP936 and fitted to kKeyTextCapacity before it replaces the caption.
    entries[std::size_t(key)].Caption = platform::ToCp936Fixed(value.toString(), kKeyTextCapacity);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags SampleKeyModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == Caption ? flags | Qt::ItemIsEditable : flags;
}

QVariant SampleKeyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A section beyond the given headings has no heading.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= headings_.size())
        return {};
    return headings_[section];
}

} // namespace apptest
