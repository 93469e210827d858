/*
 * Decides and performs key-table row moves from the code set alone. MoveTargetRow picks the
 * neighbour row, and CanMoveUp and CanMoveDown list the page's rows with KeyTableRows to test for
 * one. SwapRowCodes exchanges the two entries in the page's key table. SendToPageItems names the
 * first pages for the browser's send-to-page menus.
 */
#include "app/mainwindow/KeyMoves.h"

#include "data/KeyNames.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {

constexpr int kSendToPageMenuPages = 6;
constexpr qsizetype kSendToPageNameLength = 19;
constexpr std::uint8_t kLibraryPage = 0;
constexpr std::uint8_t kEditedPage = 3;

bool ValidPage(const CodeSet& info, int page) {
    // With PageCount 2 only pages 0 and 1 are valid, whatever kCodeSetPages allows.
    return page >= 0 && page < std::min<int>(info.PageCount, kCodeSetPages);
}

} // namespace

int MoveTargetRow(const std::vector<KeyTableRow>& rows, int row, int direction) {
    const int target = row + direction;
    if (row < 0 || row >= int(rows.size()) || target < 0 || target >= int(rows.size()))
        return -1;
    const KeyTableRow& from = rows[std::size_t(row)];
    const KeyTableRow& to = rows[std::size_t(target)];
    // Rows of different layers or pages never swap, so the last Normal row has no target below it
    // when the next row is a Shift row.
    if (from.Kind == KeyRowKind::Macro || to.Kind != from.Kind || to.SourcePage != from.SourcePage)
        return -1;
    return target;
}

bool CanMoveUp(const CodeSet& info, int page, int row, bool transferRunning) {
    return ValidPage(info, page) && !transferRunning && MoveTargetRow(KeyTableRows(info, page), row, -1) >= 0;
}

bool CanMoveDown(const CodeSet& info, int page, int row) {
    return ValidPage(info, page) && MoveTargetRow(KeyTableRows(info, page), row, +1) >= 0;
}

bool SwapRowCodes(CodeSet& info, const KeyTableRow& a, const KeyTableRow& b) {
    if (a.SourcePage != b.SourcePage || a.SourcePage < 0 || a.SourcePage >= kCodeSetPages)
        return false;
    std::vector<ColumnCode>& keys = info.Keys[std::size_t(a.SourcePage)];
    const auto inTable = [&](int entry) { return entry >= 0 && std::size_t(entry) < keys.size(); };
    if (!inTable(a.Entry) || !inTable(b.Entry))
        return false;
    std::swap(keys[std::size_t(a.Entry)], keys[std::size_t(b.Entry)]);
    // After the swap each record still carries the key code and number of its old position. Both
    // are rewritten from the position the record now sits in, so only the codes themselves change
    // places.
    for (const int entry : {a.Entry, b.Entry}) {
        keys[std::size_t(entry)].KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(info, entry));
        keys[std::size_t(entry)].KeyNumber = KeyNumberOfColumn(info, entry);
    }
    // The code set no longer equals a history entry, so it drops its history index.
    info.HistoryIndex = -1;
    std::uint8_t& status = info.PageStatus[std::size_t(a.SourcePage)];
    if (status == kLibraryPage)
        status = kEditedPage;
    return true;
}

std::vector<SendToPageItem> SendToPageItems(const CodeSet& info) {
    std::vector<SendToPageItem> items;
    const int pages = std::min<int>({info.PageCount, kCodeSetPages, kSendToPageMenuPages});
    // With 10 pages six items are made, with 2 pages two. Each name comes from code page 936 and
    // is cut to 19 characters after the arrow.
    for (int p = 0; p < pages; ++p)
        items.push_back({QStringLiteral("-->") +
                             platform::FromCp936(info.PageNames[std::size_t(p)]).left(kSendToPageNameLength),
                         p});
    return items;
}

} // namespace app
