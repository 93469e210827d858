/*
 * Lists the protocol table's selectable formats that match the search, keeps the listed rows
 * beside the grid model so a row maps back to a table index, and tracks the current row and the
 * chosen format. Each refill makes the first match current and previews it through the view;
 * DblClick records the chosen index and closes as accepted, EscapePressed closes as rejected.
 */
#include "app/codes/ProtocolSelectorLogic.h"

#include "platform/TextCodec.h"

namespace app {
namespace {

QString Upper(const std::string& cp936) {
    return platform::FromCp936(cp936).toUpper();
}

// Selectable means class below 3, selector flag exactly "1" and a tree with a root record.
bool Selectable(const LibraryFormat& format) {
    return format.FormatClass < 3 && format.SelectorFlag == "1" && format.Tree && format.Tree->RootRecord();
}

} // namespace

std::vector<SelectableFormat> SelectableRows(const std::vector<LibraryFormat>& protocols,
                                             const QString& search) {
    // The search is trimmed and matched in upper case, so matching ignores case; an empty search
    // lists every selectable format.
    const QString wanted = search.trimmed().toUpper();
    std::vector<SelectableFormat> rows;
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        const LibraryFormat& format = protocols[i];
        if (!Selectable(format))
            continue;
        const FormatRoot& root = *format.Tree->RootRecord();
        const QString chipName = platform::FromCp936(format.ChipName).trimmed();
        if (!wanted.isEmpty() && !Upper(root.Name()).contains(wanted) &&
            !Upper(root.ProtocolId()).contains(wanted) && !chipName.toUpper().contains(wanted))
            continue;
        // formatIndex is the position in the whole protocol table, not in the filtered list.
        rows.push_back({int(i), platform::FromCp936(root.ProtocolId()), platform::FromCp936(root.Name()),
                        format.FormatClass != 0 ? chipName : platform::FromCp936(root.ChipText())});
    }
    return rows;
}

ProtocolSelectorLogic::ProtocolSelectorLogic(AppContext context, ProtocolSelectorView& view)
    : context_(context), view_(view), grid_({QStringLiteral("id"), QStringLiteral("PID NO."),
                                             QStringLiteral("Name"), QStringLiteral("Chip Name")}) {}

void ProtocolSelectorLogic::FormShow() {
    fillGrid();
}

void ProtocolSelectorLogic::SearchChanged(const QString& text) {
    search_ = text;
    fillGrid();
}

void ProtocolSelectorLogic::fillGrid() {
    listed_ = SelectableRows(*context_.protocols, search_);
    std::vector<QStringList> rows;
    rows.reserve(listed_.size());
    for (const SelectableFormat& format : listed_)
        rows.push_back({QString::number(format.formatIndex), format.pid, format.name, format.chipName});
    grid_.setRows(std::move(rows));
    // An empty list leaves no current row, -1, which clears the selection and the preview.
    const int row = listed_.empty() ? -1 : 0;
    view_.setCurrentRow(row);
    RowChanged(row);
}

void ProtocolSelectorLogic::RowChanged(int row) {
    // Any row outside the listed formats, including -1, means no current row.
    currentRow_ = row >= 0 && std::size_t(row) < listed_.size() ? row : -1;
    showRow(currentRow_);
}

void ProtocolSelectorLogic::Click() {
    showRow(currentRow_);
}

void ProtocolSelectorLogic::showRow(int row) {
    if (row < 0) {
        preview_.Clear();
        view_.showPreview(nullptr, -1);
        return;
    }
    const int index = listed_[std::size_t(row)].formatIndex;
    // The preview works on a copy of the format's tree held by the logic, and the view is given a
    // pointer to that copy.
    preview_.Assign(*(*context_.protocols)[std::size_t(index)].Tree);
    view_.showPreview(&preview_, index);
}

void ProtocolSelectorLogic::DblClick() {
    if (currentRow_ < 0)
        return;
    // The chosen index is set only here, so Escape or a close without a current row leaves it as
    // it was.
    selectedIndex_ = listed_[std::size_t(currentRow_)].formatIndex;
    view_.closeWindow(true);
}

void ProtocolSelectorLogic::EscapePressed() {
    view_.closeWindow(false);
}

} // namespace app
