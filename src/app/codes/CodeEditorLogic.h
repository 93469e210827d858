#pragma once

#include "app/codes/CodeSlotGridModel.h"
#include "app/codes/LearnedCodeDecoder.h"
#include "app/shared/AppContext.h"
#include "app/shared/DevicePort.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "data/CodeSet.h"

#include <QString>

#include <vector>

// The code editor "IR Code Editor" of one remote of the user database: its
// device type, brand and model, and for every key slot the protocol and up to
// eight values typed in hexadecimal or a protocol chosen with the protocol
// selector. It saves into the user database, as the entry it came from or as a
// new one, and exports the coded slots as key-map text.
namespace app {

// Opens the editor on a remote. The caller fills the names, the entry (index
// -1 and no id for a remote not yet stored) and one slot per key slot of the
// current model, slot i standing for key-table column i: its key number, key
// code, caption and code. After the editor closed, `saved` tells whether the
// user database was written, so the caller reloads its index.
struct CodeEditRequest : DialogRequest {
    QString device;
    QString brand;
    QString model;
    QString entryId;
    int entryIndex = -1;
    std::vector<ColumnCode> keySlots;
    bool saved = false;
};

// What the logic reports to its view.
class CodeEditorView {
public:
    virtual ~CodeEditorView() = default;
    virtual void showHeader(const QString& device, const QString& brand, const QString& model) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void showAdvancedButton(bool visible) = 0;
    // A value column for each entry of `digits` is shown, as wide as its
    // number of hexadecimal digits; the others are hidden.
    virtual void showParamColumns(const std::vector<int>& digits) = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual void closeWindow() = 0;
    // Learning is on or off: the learning button's state.
    virtual void showLearning(bool on) = 0;
    // A line in the status bar.
    virtual void showStatus(const QString& text) = 0;
};

// Which actions can run now.
struct CodeEditorActions {
    bool addToDatabase = false; // some slot has a code
    bool save = false;          // some slot has a code and something changed
    bool exportFile = false;    // some slot has a code
    bool moveUp = false;
    bool moveDown = false;
    bool remove = false;   // the current slot has a code
    bool learning = false; // the device is open and the grid has rows
};

struct CodeEditorPorts {
    PromptPort& prompts;
    TextPort& texts;
    DialogPort& dialogs;
    DevicePort& device;
    LearnedDecoderPort& decoder;
};

class CodeEditorLogic {
public:
    // `advancedButton`: config.ini [Config] "Advance" is 1.
    CodeEditorLogic(AppContext context, CodeEditorPorts ports, CodeEditorView& view, CodeEditRequest& request,
                    bool advancedButton);
    // Learning still on is switched off quietly: no handler of the editor
    // outlives it.
    ~CodeEditorLogic();
    CodeEditorLogic(const CodeEditorLogic&) = delete;
    CodeEditorLogic& operator=(const CodeEditorLogic&) = delete;

    CodeSlotGridModel& grid() { return grid_; }

    // Handlers, one per event of the window. Rows are slot indexes.
    void FormCreate();
    void FormShow();
    void AdvancedClick(bool down);
    void DeviceChange(const QString& text);
    void BrandChange(const QString& text);
    void ModelChange(const QString& text);
    void RowChanged(int row);
    // A cell of the key name or a value column was edited.
    void CellEdit(int row, int column, const QString& text);
    // The button of the protocol cell.
    void ProtocolButton(int row);
    void MoveUp();
    void MoveDown();
    void Delete();
    void FileNew();
    void SaveIntoDatabase();
    void AddToDatabase();
    void ExportKeyText();
    void EscapePressed();
    // False keeps the window open.
    bool CloseQuery();
    // The window closes (any way): learning is switched off.
    void Closed();

    // "To Learning": switches learning on, or off with the exit step the
    // connected product needs.
    void SetLearning();
    bool learning() const { return learning_; }
    // A learned signal: decoded, and the best result put on the current row,
    // which moves one row down.
    void UsbLearned(const DurationList& durations, int carrierHz);
    int preferredFormat() const { return preferredFormat_; }

    CodeEditorActions actions() const;
    bool modified() const { return modified_; }
    bool advanced() const { return advanced_; }
    int currentRow() const { return currentRow_; }
    const std::vector<ColumnCode>& keySlots() const { return request_.keySlots; }
    int codedSlotCount() const;

    // The key-map text of the coded slots: no "keymap" line, so the key id of
    // a line is its slot index. Returns the number of key lines.
    int ExportUrcText(std::string& text) const;

private:
    void fillGrid();
    QStringList rowTexts(int row) const;
    // The slot's format, when it has one that the protocol table holds.
    const FormatTree* formatOf(const ColumnCode& slot) const;
    // Gives the slot the format with its protocol id and name; a format the
    // table does not hold leaves the slot as it was.
    bool setSlotFormat(ColumnCode& slot, int formatIndex) const;
    // The number of hexadecimal digits of each of the slot's values: as many
    // as its parameter's bits need. Empty without a format.
    std::vector<int> valueDigitsOf(const ColumnCode& slot) const;
    void showParamsOf(int row);
    bool validRow(int row) const;
    void swapSlots(int a, int b);
    bool askSaveChanges();
    bool validateHeader();
    bool storeEntry(bool asNew);
    void updateCaption();
    void showNotWritten(const QString& path, const QString& reason);
    void applyDecodedCode(const Identification& result);
    // Removes the editor's handlers and switches learn mode off.
    void detachLearning();

    AppContext context_;
    CodeEditorPorts ports_;
    CodeEditorView& view_;
    CodeEditRequest& request_;
    bool advancedButton_;
    CodeSlotGridModel grid_;
    std::vector<std::uint8_t> columnKeyCodes_; // the key code of each slot's column
    bool modified_ = false;
    bool filling_ = false;
    bool advanced_ = false;
    int currentRow_ = -1;
    bool learning_ = false;
    int preferredFormat_ = -1;
    DevicePort::LearnedHandler previousLearned_;
    DevicePort::ChangeHandler previousChange_;
};

} // namespace app
