#pragma once

#include "app/browser/SendToPageItem.h"
#include "app/mainwindow/KeyTableRows.h"
#include "data/CodeSet.h"

#include <QString>

#include <vector>

// Moving the code of a key-table row up or down, and the items that send the
// browser's selected code to a page: decided from the code set and the rows
// the key table lists, without a window.
namespace app {

// The row whose code a move of `row` swaps with: the next row before it (up,
// `direction` -1) or after it (down, +1) of the same layer on the same page.
// Macro rows do not move. -1 when there is none.
int MoveTargetRow(const std::vector<KeyTableRow>& rows, int row, int direction);

// Whether "Move up" and "Move down" can act on the selected row of `page`:
// the page is one of the model's, the row has a neighbour to swap with, and no
// transfer is running (moving up only, as it always was).
bool CanMoveUp(const CodeSet& info, int page, int row, bool transferRunning);
bool CanMoveDown(const CodeSet& info, int page, int row);

// Swaps the codes of two rows' entries on their page: the whole records change
// places, then each takes back the key code and key number of its position. The
// code set's history index is reset and a library page (status 0) becomes an
// edited one (3). False, with nothing changed, when an entry is not in the page's
// table or the rows lie on different pages.
bool SwapRowCodes(CodeSet& info, const KeyTableRow& a, const KeyTableRow& b);

// One item for each of the model's first six pages.
std::vector<SendToPageItem> SendToPageItems(const CodeSet& info);

} // namespace app
