/*
 * Edits the key slots of one remote held in a CodeEditRequest, which it changes in place. fillGrid
 * turns the slots into grid rows, the window's handlers write edits back into the slots and set
 * modified_, and storeEntry writes the header and every slot into the user database. Learning
 * replaces the device port's learned and change handlers with the editor's own and keeps the
 * previous ones, which detachLearning puts back. filling_ is set while the header and grid are
 * refilled, so the change events the refill causes in the view are ignored. actions() works out
 * from the same state which commands may run.
 */
#include "app/codes/CodeEditorLogic.h"

#include "app/codes/ProtocolSelectorLogic.h"
#include "app/dialogs/ExitWaitLogic.h"
#include "app/shared/FileDialogs.h"
#include "data/LanguageTexts.h"
#include "ircode/Digits.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "userdata/KeyMapText.h"
#include "userdata/UserDatabase.h"

#include <QDir>

namespace app {
namespace {

// A value holds 64 bits: 16 hexadecimal digits beyond leading zeros.
constexpr int kMaxValueDigits = 16;
// Indexes of message texts, passed to ports_.texts.text.
constexpr int kTextFileNotWritten = 1003;
constexpr int kTextNotConnected = 6;
constexpr int kTextDecodingFailed = 19;
constexpr int kTextLearned = 1090;
constexpr int kTextNotIdentified = 1091;
// Products below this number leave learning by the wait-for-exit window; the
// others take the exit report.
constexpr int kFirstExitReportProduct = 4;

// Every character a hexadecimal digit (a blank inside counts as wrong) and the
// value within 64 bits.
bool IsHexValue(const QString& text) {
    const std::string digits = text.toStdString();
    // A value typed as "0012345678901234567" has 19 characters, but its first nonzero digit sits
    // at position 2, so 17 digits count and the value is refused. A run of zeros only has no
    // nonzero digit and passes.
    if (!IsValidInBase(digits, 16))
        return false;
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos || digits.size() - first <= std::size_t(kMaxValueDigits);
}

QString Cp936(const std::string& bytes) {
    return platform::FromCp936(bytes);
}

} // namespace

CodeEditorLogic::CodeEditorLogic(AppContext context, CodeEditorPorts ports, CodeEditorView& view,
                                 CodeEditRequest& request, bool advancedButton)
    : context_(context), ports_(ports), view_(view), request_(request), advancedButton_(advancedButton) {
    // Each slot's key code is recorded once, by column, so swapSlots can give a moved slot back
    // the key code of the column it lands in.
    for (const ColumnCode& slot : request_.keySlots)
        columnKeyCodes_.push_back(slot.KeyCode);
    // The constructor only records state and never calls the view, because the window builds its
    // widgets after constructing this object.
    grid_.setEditHandler([this](int row, int column, const QString& text) { CellEdit(row, column, text); });
}

CodeEditorLogic::~CodeEditorLogic() {
    if (learning_)
        detachLearning();
}

void CodeEditorLogic::FormCreate() {
    view_.showAdvancedButton(advancedButton_);
}

void CodeEditorLogic::FormShow() {
    fillGrid();
    updateCaption();
}

void CodeEditorLogic::AdvancedClick(bool down) {
    advanced_ = down;
    fillGrid();
}

const FormatTree* CodeEditorLogic::formatOf(const ColumnCode& slot) const {
    // Gives null for an index below 0 or past the protocol table, for an empty tree, and for a
    // tree without a root record, so callers can use RootRecord() without checking.
    if (slot.FormatIndex < 0 || std::size_t(slot.FormatIndex) >= context_.protocols->size())
        return nullptr;
    const FormatTree* tree = (*context_.protocols)[std::size_t(slot.FormatIndex)].Tree.get();
    return tree && tree->RootRecord() ? tree : nullptr;
}

std::vector<int> CodeEditorLogic::valueDigitsOf(const ColumnCode& slot) const {
    std::vector<int> digits;
    const FormatTree* tree = formatOf(slot);
    if (tree == nullptr)
        return digits;
    std::vector<FormatParam> params;
    // The bit count of a parameter is its width times the format's bits per symbol; at most
    // kValueColumns parameters are taken, one per value column.
    tree->CollectParams(false, params);
    const int bitsPerSymbol = tree->BitsPerSymbol();
    for (std::size_t k = 0; k < params.size() && k < std::size_t(CodeSlotGridModel::kValueColumns); ++k)
        digits.push_back(HexDigitsForBits(params[k].Width * bitsPerSymbol, false));
    return digits;
}

QStringList CodeEditorLogic::rowTexts(int row) const {
    const ColumnCode& slot = request_.keySlots[std::size_t(row)];
    QStringList texts(CodeSlotGridModel::kColumns);
    // Row numbers start at 1 for display: slot 0 shows "1".
    texts[CodeSlotGridModel::NumberColumn] = QString::number(row + 1);
    texts[CodeSlotGridModel::NameColumn] = Cp936(slot.Caption);
    // A slot without a code shows only its number and name; the protocol and value cells stay
    // empty.
    if (slot.FormatIndex < 0)
        return texts;
    const FormatTree* tree = formatOf(slot);
    if (!advanced_ || tree == nullptr) {
        texts[CodeSlotGridModel::ProtocolColumn] = QStringLiteral("0"); // the has-code picture
        return texts;
    }
    texts[CodeSlotGridModel::ProtocolColumn] = Cp936(tree->RootRecord()->Name());
    // One hexadecimal text per parameter of the format, each padded to the digit count
    // valueDigitsOf gives for that parameter.
    const std::vector<int> digits = valueDigitsOf(slot);
    for (std::size_t k = 0; k < digits.size(); ++k)
        texts[CodeSlotGridModel::FirstValueColumn + int(k)] =
            QString::fromStdString(IntToBase(16, digits[k], slot.Params[k]));
    return texts;
}

void CodeEditorLogic::fillGrid() {
    // Set first, because showHeader makes the view report changes to the edits; the Change
    // handlers must not take them for user edits.
    filling_ = true;
    view_.showHeader(request_.device, request_.brand, request_.model);
    // Outside advanced mode the protocol cell shows the has-code picture instead of the protocol
    // name.
    grid_.setPictureMode(!advanced_, context_.keyPictures->picture(QStringLiteral("0")));
    std::vector<QStringList> rows;
    for (std::size_t j = 0; j < request_.keySlots.size(); ++j)
        rows.push_back(rowTexts(int(j)));
    grid_.setRows(std::move(rows));
    // The current row survives a refill when it still exists; otherwise it becomes the first row,
    // or -1 when there are no slots.
    if (!validRow(currentRow_))
        currentRow_ = request_.keySlots.empty() ? -1 : 0;
    view_.setCurrentRow(currentRow_);
    showParamsOf(currentRow_);
    filling_ = false;
}

void CodeEditorLogic::showParamsOf(int row) {
    // Outside advanced mode, or with no current row, an empty list hides every value column.
    view_.showParamColumns(advanced_ && validRow(row) ? valueDigitsOf(request_.keySlots[std::size_t(row)])
                                                      : std::vector<int>());
}

bool CodeEditorLogic::validRow(int row) const {
    return row >= 0 && std::size_t(row) < request_.keySlots.size();
}

void CodeEditorLogic::DeviceChange(const QString& text) {
    // Ignored during fillGrid, where the view is only showing the request's own values.
    if (filling_)
        return;
    request_.device = text;
    modified_ = true;
}

void CodeEditorLogic::BrandChange(const QString& text) {
    if (filling_)
        return;
    request_.brand = text;
    modified_ = true;
}

void CodeEditorLogic::ModelChange(const QString& text) {
    if (filling_)
        return;
    request_.model = text;
    modified_ = true;
}

void CodeEditorLogic::RowChanged(int row) {
    if (filling_)
        return;
    // A row outside the slots, such as -1 when the selection is cleared, leaves no current row.
    currentRow_ = validRow(row) ? row : -1;
    showParamsOf(currentRow_);
}

void CodeEditorLogic::CellEdit(int row, int column, const QString& text) {
    if (filling_ || !validRow(row))
        return;
    ColumnCode& slot = request_.keySlots[std::size_t(row)];
    if (column == CodeSlotGridModel::NameColumn) {
        // The key name is stored as code page 936 bytes and cut to kKeyTextCapacity.
        slot.Caption = platform::CutCp936(platform::ToCp936(text), kKeyTextCapacity);
        modified_ = true;
        return;
    }
    // k is the value's position among the slot's parameters: the first value column gives 0.
    const int k = column - CodeSlotGridModel::FirstValueColumn;
    // An empty or blank cell is ignored, so the value stays as it was.
    if (k < 0 || k >= CodeSlotGridModel::kValueColumns || text.trimmed().isEmpty())
        return;
    if (!IsHexValue(text)) {
        // A value that is not hexadecimal, or needs more than 16 digits, is refused with an error
        // box.
        ShowErrorBox(ports_.prompts, ports_.texts.text(64));
        grid_.setText(row, column, {}); // the value stays as it was
        return;
    }
    slot.Params[std::size_t(k)] = BaseToInt(text.toStdString(), 16);
    modified_ = true;
}

void CodeEditorLogic::ProtocolButton(int row) {
    if (!validRow(row))
        return;
    ProtocolSelectRequest select;
    // A cancelled selector, or an index outside the protocol table, leaves the slot unchanged.
    if (!ports_.dialogs.run(select) || select.formatIndex < 0 ||
        std::size_t(select.formatIndex) >= context_.protocols->size())
        return;
    ColumnCode& slot = request_.keySlots[std::size_t(row)];
    if (!setSlotFormat(slot, select.formatIndex))
        return;
    // Only the protocol cell is refreshed here; the value columns then take the widths the new
    // format needs.
    grid_.setText(row, CodeSlotGridModel::ProtocolColumn, Cp936(slot.ProtocolName));
    view_.showParamColumns(valueDigitsOf(slot));
    modified_ = true;
}

void CodeEditorLogic::swapSlots(int a, int b) {
    // The key number travels with the slot; the key code stays with its column.
    std::swap(request_.keySlots[std::size_t(a)], request_.keySlots[std::size_t(b)]);
    // For example, after swapping slots 2 and 3, slot 2 takes the key code of column 2 again, even
    // though its other fields came from slot 3.
    request_.keySlots[std::size_t(a)].KeyCode = columnKeyCodes_[std::size_t(a)];
    request_.keySlots[std::size_t(b)].KeyCode = columnKeyCodes_[std::size_t(b)];
    grid_.swapTexts(a, b, CodeSlotGridModel::NameColumn);
    modified_ = true;
}

void CodeEditorLogic::MoveUp() {
    // The first row cannot move up, and nothing moves without a current row.
    if (!validRow(currentRow_) || currentRow_ < 1)
        return;
    swapSlots(currentRow_ - 1, currentRow_);
    // The current row follows the moved slot.
    currentRow_ -= 1;
    view_.setCurrentRow(currentRow_);
}

void CodeEditorLogic::MoveDown() {
    // The last row cannot move down; currentRow_ below 0 means there is no current row.
    if (!validRow(currentRow_ + 1) || currentRow_ < 0)
        return;
    swapSlots(currentRow_, currentRow_ + 1);
    currentRow_ += 1;
    view_.setCurrentRow(currentRow_);
}

void CodeEditorLogic::Delete() {
    if (!validRow(currentRow_))
        return;
    ColumnCode& slot = request_.keySlots[std::size_t(currentRow_)];
    // The slot loses its code, so codedSlotCount and the remove action no longer count it.
    slot.FormatIndex = -1;
    slot.Pid.clear();
    for (int column = CodeSlotGridModel::NameColumn; column < CodeSlotGridModel::kColumns; ++column)
        grid_.setText(currentRow_, column, {});
    modified_ = true;
}

void CodeEditorLogic::FileNew() {
    // Unsaved changes are offered for saving first; Cancel keeps the slots as they are.
    if (!askSaveChanges())
        return;
    // Every slot loses its code and caption; key numbers, key codes and the device, brand and
    // model stay.
    for (ColumnCode& slot : request_.keySlots) {
        slot.FormatIndex = -1;
        slot.Pid.clear();
        slot.Caption.clear();
    }
    fillGrid();
    updateCaption();
}

int CodeEditorLogic::codedSlotCount() const {
    int count = 0;
    for (const ColumnCode& slot : request_.keySlots)
        count += slot.FormatIndex >= 0 ? 1 : 0;
    return count;
}

bool CodeEditorLogic::askSaveChanges() {
    // With no coded slot, or nothing changed, closing and clearing go ahead without a question.
    if (codedSlotCount() == 0 || !modified_)
        return true;
    const QString question = FillTextArgs(ports_.texts.text(61), {QStringLiteral("M") + request_.entryId});
    switch (AskYesNoCancel(ports_.prompts, question, ports_.texts.text(44))) {
    case platform::MessageAnswer::Yes:
        SaveIntoDatabase();
        // Saving can fail (missing field, duplicate entry, file not written); modified_ then stays
        // set and the caller stops.
        return !modified_;
    case platform::MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool CodeEditorLogic::validateHeader() {
    // Only the first empty field is reported, in the order device, brand, model; a field of blanks
    // counts as empty.
    const int missing = request_.device.trimmed().isEmpty()  ? 11
                        : request_.brand.trimmed().isEmpty() ? 12
                        : request_.model.trimmed().isEmpty() ? 13
                                                             : 0;
    if (missing == 0)
        return true;
    Inform(ports_.prompts, ports_.texts.text(missing), ports_.texts.text(10));
    return false;
}

void CodeEditorLogic::SaveIntoDatabase() {
    if (validateHeader())
        storeEntry(false);
}

void CodeEditorLogic::AddToDatabase() {
    if (validateHeader())
        storeEntry(true);
}

bool CodeEditorLogic::storeEntry(bool asNew) {
    MyDatabaseItems items;
    // The user database is loaded anew for each store, so the entry goes into its current
    // contents.
    LoadMyDatabase(MyDatabasePath(), items);
    const std::string device = platform::ToCp936(request_.device);
    const std::string brand = platform::ToCp936(request_.brand);
    const std::string model = platform::ToCp936(request_.model);
    int index = request_.entryIndex;
    // Adding, a request without an entry, or an index the loaded database no longer holds all take
    // the path for a new entry.
    if (asNew || index < 0 || std::size_t(index) >= items.size()) {
        // A new entry with the same brand, device and model as a stored one is refused with a
        // message.
        if (FindMyDatabaseEntry(brand, device, model, items) >= 0) {
            Inform(ports_.prompts,
                   FillTextArgs(ports_.texts.text(26), {request_.brand + QLatin1Char(' ') + request_.model}),
                   ports_.texts.text(44));
            return false;
        }
        // Index -1 makes PutEntryToMyDatabase store the entry as a new one.
        index = -1;
    }
    MyDatabaseEntry entry;
    entry.Device = device;
    entry.Brand = brand;
    entry.Model = model;
    // Every slot is stored, including slots without a code; the key name is cut to what a key
    // record of the user database holds.
    for (const ColumnCode& slot : request_.keySlots) {
        MyDatabaseKey key;
        key.KeyNumber = slot.KeyNumber;
        key.KeyCode = slot.KeyCode;
        key.Name = platform::CutCp936(slot.Caption, kMyDbKeyNameCapacity);
        key.FormatIndex = slot.FormatIndex;
        key.Pid = slot.Pid;
        key.ProtocolName = slot.ProtocolName;
        key.Params = slot.Params;
        entry.Keys.push_back(std::move(key));
    }
    const MyDatabaseStore stored = PutEntryToMyDatabase(index, entry, items);
    // On a failed write, the request and modified_ stay as they were, so the changes still count
    // as unsaved.
    if (!stored.Saved) {
        showNotWritten(MyDatabasePath(), stored.Error);
        return false;
    }
    request_.saved = true;
    // From now on the request points at the stored entry, so a later save replaces it instead of
    // adding again.
    request_.entryIndex = stored.Index;
    // The id is read from items after the store, which must hold the entry at stored.Index.
    request_.entryId = Cp936(items[std::size_t(stored.Index)].Id);
    updateCaption();
    modified_ = false;
    return true;
}

int CodeEditorLogic::ExportUrcText(std::string& text) const {
    return KeyListToKeyText(request_.keySlots, platform::ToCp936(request_.device),
                            platform::ToCp936(request_.brand), platform::ToCp936(request_.model), text);
}

void CodeEditorLogic::ExportKeyText() {
    if (!validateHeader())
        return;
    FileDialogRequest file = KeyTextSaveRequest();
    if (!ports_.dialogs.run(file) || file.fileName.isEmpty())
        return;
    std::string text;
    // The number of key lines returned is not needed here; the code page 936 text is written to
    // the file byte for byte.
    ExportUrcText(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const platform::FileWriteResult written =
        platform::WriteFileBytes(file.fileName, std::span<const std::uint8_t>(bytes, text.size()));
    if (!written)
        showNotWritten(file.fileName, written.error());
}

void CodeEditorLogic::showNotWritten(const QString& path, const QString& reason) {
    // The path is shown with the platform's separators.
    ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(kTextFileNotWritten),
                                              {QDir::toNativeSeparators(path), reason}));
}

void CodeEditorLogic::EscapePressed() {
    // Closing goes through the window's reject, so CloseQuery can still keep the window open.
    view_.closeWindow();
}

bool CodeEditorLogic::CloseQuery() {
    return askSaveChanges();
}

void CodeEditorLogic::Closed() {
    // Unlike the destructor's quiet detach, this goes through SetLearning, so the product also
    // gets its exit step.
    if (learning_)
        SetLearning();
}

// ---- Learning ----

void CodeEditorLogic::SetLearning() {
    if (!learning_) {
        // Learning needs an open device and at least one slot; otherwise the click changes
        // nothing.
        if (!ports_.device.isOpen() || request_.keySlots.empty())
            return;
        learning_ = true;
        ports_.device.setLearnMode(true);
        // The handler the port held before is kept, so detachLearning can put it back.
        previousLearned_ = ports_.device.setLearnedHandler(
            [this](const DurationList& durations, int carrierHz) { UsbLearned(durations, carrierHz); });
        // A learner pulled out ends learning.
        previousChange_ = ports_.device.setChangeHandler([this](bool connected) {
            // Ending learning replaces this handler: nothing of it is used after that.
            CodeEditorLogic* self = this;
            // Copied before detachLearning, which moves previousChange_ out and clears it; the
            // event is still passed on to the handler held before.
            const DevicePort::ChangeHandler previous = previousChange_;
            if (!connected && self->learning_) {
                self->detachLearning();
                Inform(self->ports_.prompts, self->ports_.texts.text(kTextNotConnected));
            }
            if (previous)
                previous(connected);
        });
        view_.showLearning(true);
        return;
    }
    // Switching off: the editor's handlers go first, then the product is told to leave learning.
    detachLearning();
    if (!ports_.device.isOpen())
        return;
    // The product's matched index chooses the exit step: a wait window for the first ones, an exit
    // report for the others.
    if (ports_.device.matchedIndex() < kFirstExitReportProduct) {
        ExitWaitRequest wait;
        ports_.dialogs.run(wait);
    } else {
        ports_.device.sendExit();
    }
}

void CodeEditorLogic::detachLearning() {
    // Cleared first, so a change event that arrives during the detach no longer ends learning a
    // second time.
    learning_ = false;
    // The saved handlers are moved back, then reset, since a moved-from std::function holds an
    // unspecified value.
    ports_.device.setLearnedHandler(std::move(previousLearned_));
    ports_.device.setChangeHandler(std::move(previousChange_));
    previousLearned_ = {};
    previousChange_ = {};
    // Learn mode is switched off only on a device that is still open; after a pull-out there is
    // nothing to tell.
    if (ports_.device.isOpen())
        ports_.device.setLearnMode(false);
    view_.showLearning(false);
}

void CodeEditorLogic::UsbLearned(const DurationList& durations, int carrierHz) {
    // A signal that arrives with no current row is dropped.
    if (!validRow(currentRow_))
        return;
    const LearnedDecoding decoding = DecodeLearnedSignal(ports_.decoder, durations, carrierHz);
    if (decoding.failed) {
        Inform(ports_.prompts, ports_.texts.text(kTextDecodingFailed));
        return;
    }
    // The choice gets the current slot's format and preferredFormat_, plus a callback that tries a
    // strict decode of the same signal in a given format.
    const int chosen = ChooseLearnedResult(
        decoding.results, request_.keySlots[std::size_t(currentRow_)].FormatIndex, preferredFormat_,
        [&](int format) { return ports_.decoder.decodesStrictly(durations, carrierHz, format); });
    if (chosen < 0) {
        // No result fits: the status bar shows the number of durations received.
        view_.showStatus(
            FillTextArgs(ports_.texts.text(kTextNotIdentified), {QString::number(durations.size())}));
        return;
    }
    applyDecodedCode(decoding.results[std::size_t(chosen)]);
}

bool CodeEditorLogic::setSlotFormat(ColumnCode& slot, int formatIndex) const {
    const int previous = slot.FormatIndex;
    // Set first so that formatOf can check the new index; on failure the earlier index is put
    // back.
    slot.FormatIndex = formatIndex;
    const FormatTree* tree = formatOf(slot);
    if (tree == nullptr) {
        slot.FormatIndex = previous;
        return false;
    }
    // Protocol id and name come from the format's root record.
    slot.Pid = tree->RootRecord()->ProtocolId();
    slot.ProtocolName = tree->RootRecord()->Name();
    return true;
}

void CodeEditorLogic::applyDecodedCode(const Identification& result) {
    ColumnCode& slot = request_.keySlots[std::size_t(currentRow_)];
    if (!setSlotFormat(slot, result.FormatIndex))
        return;
    slot.Params = KeyValuesOfResult(result);
    modified_ = true;
    const QStringList texts = rowTexts(currentRow_);
    // The cells from the protocol column onward are refreshed; the number and name stay as they
    // were.
    for (int column = CodeSlotGridModel::ProtocolColumn; column < CodeSlotGridModel::kColumns; ++column)
        grid_.setText(currentRow_, column, texts[column]);
    QStringList values;
    // values.size() is the index of the value being formatted, so each parameter takes its own
    // digit count.
    for (const int digits : valueDigitsOf(slot))
        values.push_back(
            QString::fromStdString(IntToBase(16, digits, slot.Params[std::size_t(values.size())])));
    view_.showStatus(FillTextArgs(ports_.texts.text(kTextLearned),
                                  {Cp936(slot.ProtocolName), values.join(QLatin1Char(' '))}));
    // The current row moves one row down, so the next learned signal fills the next slot; on the
    // last row it stays.
    if (validRow(currentRow_ + 1))
        ++currentRow_;
    view_.setCurrentRow(currentRow_);
    showParamsOf(currentRow_);
}

CodeEditorActions CodeEditorLogic::actions() const {
    const bool coded = codedSlotCount() > 0;
    CodeEditorActions a;
    a.addToDatabase = coded;
    a.save = coded && modified_;
    a.exportFile = coded;
    a.moveUp = validRow(currentRow_) && currentRow_ >= 1;
    a.moveDown = validRow(currentRow_) && validRow(currentRow_ + 1);
    a.remove = validRow(currentRow_) && request_.keySlots[std::size_t(currentRow_)].FormatIndex >= 0;
    // The window still enables the learning button while learning is on, so it can be switched
    // off.
    a.learning = ports_.device.isOpen() && !request_.keySlots.empty();
    return a;
}

void CodeEditorLogic::updateCaption() {
    QString caption = ports_.texts.text(63);
    if (request_.entryIndex < 0)
        caption += QStringLiteral("[New]");
    else
        caption += QStringLiteral("[%1 %2 M%3]").arg(request_.brand, request_.model, request_.entryId);
    view_.setCaption(caption);
}

} // namespace app
