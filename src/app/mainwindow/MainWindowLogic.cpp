/*
 * Keeps the main window's view in step with the shared CodeSet: loading a remote model fills the
 * picture, hints, macro menu, status panels and window width, and SelectRemoteModel then rebuilds
 * the key grid, both rows of page tabs and the send-to-page menus. A page gets codes from a typed
 * code, the code browser or the user database, and each path ends by refreshing that page's tab
 * texts and the key grid. Transfers and printing are handed to their own objects. Device changes
 * arrive as calls posted to `calls_`, and handlers that show wait boxes or dialogs hold a
 * `DeferredCalls::Handling` for their whole length.
 */
#include "app/mainwindow/MainWindowLogic.h"

#include "app/dialogs/ExitWaitLogic.h"
#include "app/dialogs/MainWindowRequests.h"
#include "app/dialogs/ModelSelectorLogic.h"
#include "app/mainwindow/PageCodes.h"
#include "app/shared/Settings.h"
#include "data/HotMapFile.h"
#include "data/KeySpots.h"
#include "data/ModelLoading.h"
#include "platform/TextCodec.h"
#include "userdata/UserDatabase.h"

#include <algorithm>

namespace app {

namespace {

// PageStatus value of a page that holds the user's own codes; replacing such a page asks first.
constexpr int kPageStatusOwnCodes = 2;
// ResetDevicePages clears at least this many pages: with PageCount 2 it clears pages 0 to 3, with
// PageCount 6 pages 0 to 5, never beyond kCodeSetPages.
constexpr int kMinClearedPages = 4;

// Model and page strings are stored in CP936 and are converted here for display.
QString Text(const std::string& cp936) {
    return platform::FromCp936(cp936);
}

// The key ids of the picture's areas when `page` is shown.
std::vector<KeySpot> SpotsOf(const CodeSet& codes, int page) {
    // KeyCount is capped at the list's real size so the copy never reads past it: KeyCount 40 over
    // 35 entries copies 35.
    const auto count = std::min<std::size_t>(codes.KeyCount, codes.KeyList.size());
    const std::vector<ModelKeyEntry> keys(codes.KeyList.begin(),
                                          codes.KeyList.begin() + std::ptrdiff_t(count));
    return PictureKeySpots(keys, codes.SplitCount, codes.ModelId, page);
}

} // namespace

// The transfer logic gets window ports and transfer ports in one bundle, plus this object and the
// deferred-call queue. Headings are applied at once so the key table has them before the first
// model.
MainWindowLogic::MainWindowLogic(AppContext context, Ports ports, TransferPorts transferPorts,
                                 MainWindowView& view, ModelSource models, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view), models_(std::move(models)),
      keys_(*context.codeSet),
      transfers_(context,
                 {ports.texts, ports.prompts, ports.device, ports.waitBox, transferPorts.builders,
                  transferPorts.transferDialog, transferPorts.uiState, transferPorts.decoder},
                 *this, calls_),
      printing_(context, {ports.texts, ports.prompts}) {
    ApplyKeyTableHeadings();
    // The handler that was installed before is kept so the destructor can put it back; the new one
    // only posts, so UsbDeviceChanged runs after the device's own call has returned.
    previousDeviceHandler_ = ports_.device.setChangeHandler([this](bool connected) {
        // The device object is still inside its re-detection: answer after it returned.
        calls_.post([this, connected] { UsbDeviceChanged(connected); });
    });
}

MainWindowLogic::~MainWindowLogic() {
    // Restoring the earlier handler stops the device from calling a lambda that captures this
    // destroyed object.
    ports_.device.setChangeHandler(std::move(previousDeviceHandler_));
}

// Hints are built from the headings, so the headings must be set before updateHints runs.
void MainWindowLogic::ApplyKeyTableHeadings() {
    // "No.", "Key Name", "Custom Key Name", "Has Coded", "Learned Status", the
    // hidden key index, "Mac", "Transmit"
    keys_.setHeadings({ports_.texts.text(36), ports_.texts.text(37), ports_.texts.text(38),
                       ports_.texts.text(39), ports_.texts.text(40), QStringLiteral("keyIdx"),
                       ports_.texts.text(79), ports_.texts.text(80)});
    updateHints();
}

// The Name column's hint includes pictureHint_, so this must run again whenever the model, and
// with it the hint, changes; the other columns not replaced keep their heading as hint.
void MainWindowLogic::updateHints() {
    // Per column: its heading, or what to do with it.
    QStringList hints;
    for (int c = 0; c < KeyTableModel::ColumnCount; ++c)
        hints.push_back(keys_.headerData(c, Qt::Horizontal).toString());
    hints[KeyTableModel::Name] =
        ports_.texts.text(37) + QStringLiteral(" of ") + pictureHint_; // "Key Name of ..."
    hints[KeyTableModel::Caption] = ports_.texts.text(83);             // give the key your own name
    hints[KeyTableModel::HasCode] = ports_.texts.text(84);             // only keys with the mark have a code
    hints[KeyTableModel::Transmit] = ports_.texts.text(82);            // send the key's code once
    keys_.setHints(hints);
}

// Bounded both by the model's PageCount and by kCodeSetPages, the size of the per-page arrays;
// with PageCount 0 no page is in range and every page loop runs zero times.
bool MainWindowLogic::pageInRange(int page) const {
    return page >= 0 && page < std::min<int>(context_.codeSet->PageCount, kCodeSetPages);
}

// Out of range gives an empty name, which the status panel and tab titles then show.
QString MainWindowLogic::pageName(int page) const {
    return pageInRange(page) ? Text(context_.codeSet->PageNames[std::size_t(page)]) : QString();
}

// The model is looked up first, so an unknown id returns false and leaves the CodeSet and the view
// untouched; only then are the codes loaded with the same id, mode and fallback.
bool MainWindowLogic::LoadRemoteModel(std::int32_t id, bool fallback) {
    CodeSet& codes = *context_.codeSet;
    const std::vector<RemoteModel> models = models_();
    const bool usbMode = context_.options->UsbMode;
    const RemoteModel* model = FindRemoteModel(models, id, usbMode, fallback);
    if (model == nullptr)
        return false;
    ::LoadRemoteModel(codes, models, id, usbMode, fallback);

    const QString name = Text(model->Name);
    pictureHint_ = name + QStringLiteral(", ") + ports_.texts.text(89); // "double-click to choose ..."
    view_.setPictureHint(pictureHint_);
    updateHints();
    view_.setStatusText(1, name);
    modelName_ = name;
    // Each macro key item carries its index in KeyList.
    std::vector<MacroKeyItem> macroKeys;
    for (std::size_t k = 0; k < codes.KeyList.size(); ++k)
        if (codes.KeyList[k].PageAssign == kPageAssignMacro)
            macroKeys.push_back({Text(codes.KeyList[k].Name), int(k)});
    view_.setMacroKeyItems(macroKeys);
    view_.showPicture(model->Picture, HotMapFileName(model->ModelId));
    // The device looks for USB products only when the loaded model is a USB one (1), otherwise 0.
    ports_.device.setProductFilter(codes.IsUsb ? 1 : 0);
    // The id asked for is kept, also when another model was loaded in its place.
    ConfigSettings().setLastModel(id, codes.IsUsb);
    // Models with more than four pages ask for the wide window.
    view_.setWindowWidth(codes.PageCount > 4 ? kWideWidth : kNarrowWidth);
    return true;
}

// With `load` false nothing is loaded and only the view is rebuilt. With `load` true the view is
// still rebuilt when loading failed, from what the CodeSet held before, and the false is returned.
bool MainWindowLogic::SelectRemoteModel(std::int32_t id, bool load, bool fallback) {
    curPage_ = 0;
    const bool loaded = load ? LoadRemoteModel(id, fallback) : true;
    const CodeSet& codes = *context_.codeSet;
    RefreshKeyGrid();
    view_.setKeyTableEnabled(codes.PageCount > 0);
    QStringList titles;
    for (int p = 0; pageInRange(p); ++p)
        titles.push_back(pageName(p));
    view_.setPageTabs(PageTabRow::Edit, titles);
    // The pages keep their codes by position: their tabs show them again.
    RefreshDeviceTabs();
    BuildDeviceMenus();
    curPage_ = 0;
    view_.setStatusText(2, pageName(0));
    return loaded;
}

// HistoryIndex -1 unties the pages from any history entry, as typedCodeNotFound also does.
void MainWindowLogic::ResetDevicePages() {
    CodeSet& codes = *context_.codeSet;
    const int last = std::max<int>(kMinClearedPages, codes.PageCount) - 1;
    for (int p = 0; p <= last && p < kCodeSetPages; ++p)
        ClearPage(codes, p, true);
    codes.HistoryIndex = -1;
}

// Called after each change of the current page or its codes: Mac column visibility, the table's
// rows for curPage_, then the picture's marks for the same page.
void MainWindowLogic::RefreshKeyGrid() {
    view_.setMacColumnVisible(context_.codeSet->HasMac);
    keys_.showPage(curPage_);
    RefreshModelPictureMarks();
}

void MainWindowLogic::RefreshModelPictureMarks() {
    view_.setPictureMarks(PictureKeyMarks(*context_.codeSet, curPage_));
}

// The Edit row also clears the page's not-found mark; the Read row shows only texts.
void MainWindowLogic::showPageTexts(PageTabRow row, int page) {
    const CodeSet& codes = *context_.codeSet;
    const auto p = std::size_t(page);
    view_.setPageTabTexts(row, page, Text(codes.PageCode[p]).trimmed(), Text(codes.PageBrand[p]),
                          Text(codes.PageModel[p]));
    if (row == PageTabRow::Edit)
        view_.setPageCodeFound(page, true);
}

void MainWindowLogic::RefreshDeviceTabs() {
    for (int p = 0; pageInRange(p); ++p)
        showPageTexts(PageTabRow::Edit, p);
}

void MainWindowLogic::ShowPageInfo(int page) {
    if (!pageInRange(page))
        return;
    const CodeSet& codes = *context_.codeSet;
    view_.setPageInfo(PageTabRow::Edit, page, Text(codes.PageBrand[std::size_t(page)]),
                      Text(codes.PageModel[std::size_t(page)]));
}

void MainWindowLogic::RefreshDeviceTabsRead() {
    for (int p = 0; pageInRange(p); ++p)
        showPageTexts(PageTabRow::Read, p);
}

// While the wait box is up, posted calls such as device changes are held by the Handling guard.
// The typed text goes back to CP936 for the lookup; only the tab is updated here, and callers
// refresh the grid.
bool MainWindowLogic::SetPageFromCodeNumber(int codeIndex, int page, const QString& codeText) {
    const DeferredCalls::Handling handling(calls_);
    ports_.waitBox.show(ports_.texts.text(15)); // "Please wait..."
    const bool set =
        ::SetPageFromCodeNumber(*context_.codeSet, codeIndex, page, platform::ToCp936(codeText), pictures_);
    ports_.waitBox.hide();
    if (set)
        showPageTexts(PageTabRow::Edit, page);
    return set;
}

// Same flow as SetPageFromCodeNumber but from the remote database's brand entry, and it refreshes
// the grid itself.
bool MainWindowLogic::SetPageFromBrandCode(int modelIndex, int page) {
    const DeferredCalls::Handling handling(calls_);
    ports_.waitBox.show(ports_.texts.text(15));
    const bool set =
        app::SetPageFromBrandCode(*context_.codeSet, *context_.remoteDb, modelIndex, page, pictures_);
    ports_.waitBox.hide();
    if (!set)
        return false;
    showPageTexts(PageTabRow::Edit, page);
    RefreshKeyGrid();
    return true;
}

// The user database file is read again on every call; no wait box is shown.
bool MainWindowLogic::SetPageFromMyDatabase(int entryIndex, int page) {
    MyDatabaseItems items;
    LoadMyDatabase(MyDatabasePath(), items);
    if (!app::SetPageFromMyDatabase(*context_.codeSet, items, entryIndex, page))
        return false;
    showPageTexts(PageTabRow::Edit, page);
    RefreshKeyGrid();
    return true;
}

// Asks only when the page holds own codes and at least one of its keys is programmed; any other
// page may be replaced without a question.
bool MainWindowLogic::mayReplacePage(int page) {
    const CodeSet& codes = *context_.codeSet;
    if (codes.PageStatus[std::size_t(page)] != kPageStatusOwnCodes ||
        PageProgrammedKeyCount(codes, page) == 0)
        return true;
    // "This page holds your own codes. Replace them?", caption "Attention"
    return AskYesNo(ports_.prompts, ports_.texts.text(17), ports_.texts.text(44));
}

// The second argument is ignored; the page is always curPage_.
void MainWindowLogic::IRDeviceTab1CodeChange(const QString& value, int) {
    // The wait box and the question below let events through: nothing that
    // reloads the model may run before this returns to the tab strip.
    const DeferredCalls::Handling handling(calls_);
    // The tab strip reports the active tab, which is the current page.
    const int page = curPage_;
    if (!pageInRange(page))
        return;
    // Refused: the typed text is removed and the page keeps its codes.
    if (!mayReplacePage(page)) {
        view_.clearTypedCode(page);
        return;
    }
    CodeSet& codes = *context_.codeSet;
    const QString code = value.trimmed();
    const TypedCode typed = LookUpTypedCode(code);
    switch (typed.kind) {
    // The test pattern fills every page in range, not just the current one.
    case TypedCode::TestPattern:
        for (int p = 0; pageInRange(p); ++p)
            InitPage(codes, p, "TEST");
        RefreshDeviceTabs();
        break;
    case TypedCode::MyDatabase:
        // The page's keys are reset before the lookup; when the lookup fails, typedCodeNotFound
        // clears the rest of the page.
        ResetPageKeys(codes, page, false);
        if (!SetPageFromMyDatabase(typed.index, page))
            typedCodeNotFound(page, code);
        break;
    case TypedCode::Library:
        ResetPageKeys(codes, page, false);
        if (!SetPageFromCodeNumber(typed.index, page, code))
            typedCodeNotFound(page, code);
        break;
    case TypedCode::NotFound:
        typedCodeNotFound(page, code);
        break;
    }
    // The grid is refreshed in every case, including a refusal-free not-found.
    RefreshKeyGrid();
}

void MainWindowLogic::typedCodeNotFound(int page, const QString& code) {
    view_.setPageCodeFound(page, false);
    view_.setPageInfo(PageTabRow::Edit, page, code.isEmpty() ? QString() : QStringLiteral("????"), QString());
    // The page holds nothing now: neither keys nor the names and source of the
    // code it held before.
    CodeSet& codes = *context_.codeSet;
    ClearPage(codes, page, false);
    codes.PageDevice[std::size_t(page)].clear();
    codes.HistoryIndex = -1;
}

// Out-of-range page numbers are ignored; otherwise the status panel, grid and browser's device
// types follow the new page.
void MainWindowLogic::IRDeviceTab1PageChanged(int page) {
    if (!pageInRange(page))
        return;
    curPage_ = page;
    view_.setStatusText(2, pageName(page));
    RefreshKeyGrid();
    syncCodeListDevice();
}

void MainWindowLogic::syncCodeListDevice() {
    if (browser_ != nullptr)
        browser_->selectTypesByPageName(pageName(curPage_));
}

// The Read row's tabs take the page names. Each send-to-page item list is rebuilt from the
// CodeSet; the browser gets the first for its user database menu and the second for its factory
// menu, and only when a browser is attached.
void MainWindowLogic::BuildDeviceMenus() {
    QStringList titles;
    for (int p = 0; pageInRange(p); ++p)
        titles.push_back(pageName(p));
    view_.setPageTabs(PageTabRow::Read, titles);
    for (auto& items : sendToPageItems_)
        items = app::SendToPageItems(*context_.codeSet);
    if (browser_ != nullptr) {
        browser_->setSendToPageItems(CodeBrowserPort::Menu::MyDatabase, sendToPageItems_[0]);
        browser_->setSendToPageItems(CodeBrowserPort::Menu::Factory, sendToPageItems_[1]);
    }
}

void MainWindowLogic::SendToPageClick(int page) {
    PostSelectCode(page, 0);
}

// Posting lets the menu click that asked for it return before the code is assigned.
void MainWindowLogic::PostSelectCode(int target, int next) {
    calls_.post([this, target, next] { SelectCode(target, next); });
}

// An invalid target falls back to the current page. With `next` 1 the view moves on from curPage_,
// wrapping: curPage_ 3 with four pages gives page 0.
void MainWindowLogic::SelectCode(int target, int next) {
    AssignSelectedCode(pageInRange(target) ? target : curPage_);
    if (next == 1 && context_.codeSet->PageCount > 0)
        view_.setActivePage((curPage_ + 1) % std::min<int>(context_.codeSet->PageCount, kCodeSetPages));
}

// Checks in order: browser and page, confirmation for own codes (asked on status alone, unlike
// mayReplacePage), then a factory or user-database selection with a brand, rows and an index of at
// least 0. Each failed check returns silently; only a failed assignment shows an error.
void MainWindowLogic::AssignSelectedCode(int page) {
    const DeferredCalls::Handling handling(calls_);
    if (browser_ == nullptr || !pageInRange(page))
        return;
    if (context_.codeSet->PageStatus[std::size_t(page)] == kPageStatusOwnCodes &&
        !AskYesNo(ports_.prompts, ports_.texts.text(17), ports_.texts.text(44)))
        return;
    const BrowserSelection chosen = browser_->selection();
    if (chosen.source == BrowserSelection::Other || !chosen.brandSelected || !chosen.hasRows ||
        chosen.index < 0)
        return;
    const bool set = chosen.source == BrowserSelection::Factory ? SetPageFromBrandCode(chosen.index, page)
                                                                : SetPageFromMyDatabase(chosen.index, page);
    if (!set)
        ShowErrorBox(ports_.prompts, ports_.texts.text(18)); // "This code cannot be put on the page."
}

void MainWindowLogic::actSelectExecute() {
    runBrowser(false);
}

void MainWindowLogic::ToolButton2Click() {
    runBrowser(true);
}

// Learn mode is switched off before the modal browser opens; the browser starts filtered to the
// current page's device types, and an accepted choice goes to the current page.
void MainWindowLogic::runBrowser(bool codeSearch) {
    const DeferredCalls::Handling handling(calls_);
    if (browser_ == nullptr)
        return;
    ports_.device.setLearnMode(false);
    browser_->selectTypesByPageName(pageName(curPage_));
    if (browser_->showModal(codeSearch))
        AssignSelectedCode(curPage_);
}

// Returns the row the key moved to, or -1 when there is no target or the codes could not be
// swapped; on success the grid is rebuilt and the target row selected.
int MainWindowLogic::moveRow(int row, int direction) {
    const std::vector<KeyTableRow>& rows = keys_.rows();
    const int target = MoveTargetRow(rows, row, direction);
    if (target < 0 || !SwapRowCodes(*context_.codeSet, rows[std::size_t(row)], rows[std::size_t(target)]))
        return -1;
    RefreshKeyGrid();
    view_.selectKeyRow(target);
    return target;
}

// The Update check runs again here, so a stale enabled action does nothing and returns -1.
int MainWindowLogic::actMoveUpExecute(int row) {
    return actMoveUpUpdate(row) ? moveRow(row, -1) : -1;
}

int MainWindowLogic::actMoveDownExecute(int row) {
    return actMoveDownUpdate(row) ? moveRow(row, +1) : -1;
}

bool MainWindowLogic::actMoveUpUpdate(int row) const {
    return CanMoveUp(*context_.codeSet, curPage_, row, TransferRunning());
}

bool MainWindowLogic::actMoveDownUpdate(int row) const {
    return CanMoveDown(*context_.codeSet, curPage_, row);
}

// Scans the current page's spots with the area's KeyId, skipping linked ones and those whose macro
// role differs. The row kind is chosen Split, then Macro, then Shift (only with shiftLayer on a
// model with a shift layer), else Normal; the first table row with the same entry and kind wins,
// -1 when none does.
int MainWindowLogic::rowOfSpot(const HotSpot& spot, bool shiftLayer) const {
    const CodeSet& codes = *context_.codeSet;
    for (const KeySpot& key : SpotsOf(codes, curPage_)) {
        if (key.KeyId != spot.KeyId || key.Role == KeySpotRole::Linked)
            continue;
        if ((key.Role == KeySpotRole::Macro) != (spot.Kind == kSpotKindMacro))
            continue;
        const KeyRowKind kind = key.Role == KeySpotRole::Split   ? KeyRowKind::Split
                                : key.Role == KeySpotRole::Macro ? KeyRowKind::Macro
                                : shiftLayer && codes.HasShift   ? KeyRowKind::Shift
                                                                 : KeyRowKind::Normal;
        const std::vector<KeyTableRow>& rows = keys_.rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].Key == key.Entry && rows[r].Kind == kind)
                return int(r);
    }
    return -1;
}

// On split models an area's KeyId above SplitCount belongs to page 1, else page 0: SplitCount 20
// and KeyId 25 asks the view for page 1.
void MainWindowLogic::Image1Click(const HotSpot* spot, bool shiftLayer) {
    const DeferredCalls::Handling handling(calls_);
    if (spot == nullptr)
        return;
    CodeSet& codes = *context_.codeSet;
    if (codes.SplitCount > 0) {
        const int page = spot->KeyId > codes.SplitCount ? 1 : 0;
        if (page != curPage_ && pageInRange(page))
            view_.setActivePage(page);
    }
    if (spot->Kind == kSpotKindMacro) {
        // The macro key of the area, as the picture numbers macro keys.
        for (const KeySpot& key : SpotsOf(codes, curPage_)) {
            if (key.Role != KeySpotRole::Macro || key.KeyId != spot->KeyId)
                continue;
            // The dialog's result is not checked: MacroSet then follows whether the entry has a
            // format, so clearing the macro leaves it unset. Macro codes live in page 0's table.
            EditMacroKeyRequest edit;
            edit.key = key.Entry;
            ports_.dialogs.run(edit);
            std::vector<ColumnCode>& page0 = codes.Keys[0];
            if (std::size_t(key.Entry) < page0.size())
                page0[std::size_t(key.Entry)].MacroSet = page0[std::size_t(key.Entry)].FormatIndex >= 0;
            RefreshKeyGrid();
            break;
        }
    }
    view_.selectKeyRow(rowOfSpot(*spot, shiftLayer));
}

// Unlike a click on the picture, only an accepted dialog marks the key, and then always as set;
// keys outside page 0's table are skipped.
void MainWindowLogic::MacKeyMenuClick(int key) {
    const DeferredCalls::Handling handling(calls_);
    EditMacroKeyRequest edit;
    edit.key = key;
    if (!ports_.dialogs.run(edit))
        return;
    std::vector<ColumnCode>& page0 = context_.codeSet->Keys[0];
    if (key >= 0 && std::size_t(key) < page0.size())
        page0[std::size_t(key)].MacroSet = true;
    RefreshKeyGrid();
}

void MainWindowLogic::menuSetDesModelClick() {
    const DeferredCalls::Handling handling(calls_);
    ModelSelectRequest choose;
    // The selector gets only the low 16 bits of the model id.
    choose.currentModelId = context_.codeSet->ModelId & 0xFFFF;
    if (!ports_.dialogs.run(choose))
        return;
    // A remote plugged in while the model changes starts no read.
    transfers_.setAutoReadArmed(false);
    SelectRemoteModel(choose.chosenModelId, true, false);
    transfers_.setAutoReadArmed(true);
}

void MainWindowLogic::actPrintExecute() {
    const DeferredCalls::Handling handling(calls_);
    printing_.actPrintExecute(modelName_);
}

void MainWindowLogic::mnuPrtEditorClick() {
    const DeferredCalls::Handling handling(calls_);
    printing_.mnuPrtEditorClick();
}

// Rows outside the table are ignored.
void MainWindowLogic::TransmitKey(int row) {
    const std::vector<KeyTableRow>& rows = keys_.rows();
    if (row < 0 || std::size_t(row) >= rows.size())
        return;
    // The entry of the table that holds the row's code: the current page's,
    // or page 0's for a macro key.
    const KeyTableRow& key = rows[std::size_t(row)];
    transfers_.TransmitKey(key.SourcePage, key.Entry);
}

// Runs from the call posted by the device's change handler.
void MainWindowLogic::UsbDeviceChanged(bool connected) {
    transfers_.UsbDeviceChanged(connected);
}

void MainWindowLogic::RefreshDeviceState() {
    view_.setDeviceConnected(ports_.device.isOpen());
}

void MainWindowLogic::applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) {
    transfers_.ApplyReadBack(data, secondAreaOffset);
}

// Status panel 2 shows the activity while it runs; activityEnded puts the page name back.
void MainWindowLogic::setActivityText(const QString& text) {
    view_.setStatusText(2, text);
}

void MainWindowLogic::activityEnded() {
    view_.setStatusText(2, pageName(curPage_));
}

// The wait dialog's result is not used.
void MainWindowLogic::showExitWait() {
    ExitWaitRequest wait;
    ports_.dialogs.run(wait);
}

// Fetches the whole model list each call and matches the id exactly, with no USB mode or fallback
// as in LoadRemoteModel.
bool MainWindowLogic::modelExists(std::int32_t id) {
    const std::vector<RemoteModel> models = models_();
    return std::any_of(models.begin(), models.end(), [id](const RemoteModel& m) { return m.ModelId == id; });
}

// After a read both rows of tabs show the CodeSet's pages again, then the grid.
void MainWindowLogic::showReadResult() {
    view_.setStatusText(2, pageName(curPage_));
    RefreshDeviceTabs();
    RefreshDeviceTabsRead();
    RefreshKeyGrid();
}

} // namespace app
