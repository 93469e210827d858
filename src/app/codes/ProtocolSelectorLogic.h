#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/TextTableModel.h"
#include "data/ProtocolLibrary.h"
#include "ircode/FormatTree.h"

#include <QString>

#include <vector>

// The protocol selector "IR Protocol Selector": the formats of the protocol
// table that the system library offers for choosing, narrowed by a search on
// protocol id, name and chip name, with a waveform preview of the current row.
namespace app {

// Asks the user for a protocol. After OK, `formatIndex` is the chosen index of
// the protocol table.
struct ProtocolSelectRequest : DialogRequest {
    int formatIndex = -1;
};

// One listed format.
struct SelectableFormat {
    int formatIndex = -1;
    QString pid;
    QString name;
    QString chipName; // the directory chip name, or a class-0 format's own chip text
};

// The formats listed for `search`: class 0 to 2 with the selector flag "1", in
// table order; a search that is not blank (trimmed, compared in upper case)
// keeps those whose name, protocol id or trimmed directory chip name holds it.
std::vector<SelectableFormat> SelectableRows(const std::vector<LibraryFormat>& protocols,
                                             const QString& search);

// What the logic reports to its view.
class ProtocolSelectorView {
public:
    virtual ~ProtocolSelectorView() = default;
    virtual void setCurrentRow(int row) = 0;
    // Rebuilds the preview from the tree copy, tagged with the format index;
    // a null tree (tag -1) clears and redraws it.
    virtual void showPreview(FormatTreeCopy* tree, int tag) = 0;
    virtual void closeWindow(bool accepted) = 0;
};

class ProtocolSelectorLogic {
public:
    // Columns of the grid: the hidden format index, then what the user sees.
    enum Column { IdColumn, PidColumn, NameColumn, ChipColumn };

    ProtocolSelectorLogic(AppContext context, ProtocolSelectorView& view);

    TextTableModel& rows() { return grid_; }

    // Handlers, one per event of the window.
    void FormShow();
    void SearchChanged(const QString& text);
    void RowChanged(int row);
    void Click();
    void DblClick(); // also Ok and Enter: closes with OK when there are rows
    void EscapePressed();

    // The chosen format index; -1 until a row is accepted.
    int selectedIndex() const { return selectedIndex_; }
    int currentRow() const { return currentRow_; }

private:
    void fillGrid();
    void showRow(int row);

    AppContext context_;
    ProtocolSelectorView& view_;
    TextTableModel grid_;
    std::vector<SelectableFormat> listed_;
    QString search_;
    FormatTreeCopy preview_;
    int currentRow_ = -1;
    int selectedIndex_ = -1;
};

} // namespace app
