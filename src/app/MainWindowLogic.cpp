/*
 * Drives the main window from the shared CodeSet that context_ points to. Loading a remote model
 * fills the code set first and then the view: picture, macro keys, status texts, device filter and
 * window width. Selecting a model rebuilds the key grid and both page tab rows. A code typed into
 * the edit tab row is looked up and fills or clears the current page, after confirming before own
 * codes are overwritten. curPage_ decides which page the key grid and picture marks show, and the
 * browser port is optional and checked before each use.
 */
#include "app/MainWindowLogic.h"

#include "app/PageCodes.h"
#include "app/Settings.h"
#include "data/HotMapFile.h"
#include "data/ModelLoading.h"
#include "platform/TextCodec.h"
#include "userdata/UserDatabase.h"

#include <algorithm>

namespace app {

namespace {

// Page status for a page holding the user's own codes; mayReplacePage asks before such a page is
// overwritten.
constexpr int kPageStatusOwnCodes = 2;
// ResetDevicePages clears at least this many pages, even when the model has fewer.
constexpr int kMinClearedPages = 4;

// The code set keeps its texts as CP936 bytes; every text shown in the view passes through here.
QString Text(const std::string& cp936) {
    return platform::FromCp936(cp936);
}

} // namespace

// keys_ works on the same code set. Its headings come from the text table, except the hidden key
// index column, which has a fixed literal.
MainWindowLogic::MainWindowLogic(AppContext context, Ports ports, MainWindowView& view, ModelSource models,
                                 QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view), models_(std::move(models)),
      keys_(*context.codeSet) {
    // "No.", "Key Name", "Custom Key Name", "Has Coded", "Learned Status", the
    // hidden key index, "Mac", "Transmit"
    keys_.setHeadings({ports_.texts.text(36), ports_.texts.text(37), ports_.texts.text(38),
                       ports_.texts.text(39), ports_.texts.text(40), QStringLiteral("keyIdx"),
                       ports_.texts.text(79), ports_.texts.text(80)});
}

// Valid pages end at the smaller of the model's page count and the page array's capacity. For
// example, a PageCount of 6 with a capacity of 4 allows pages 0 to 3.
bool MainWindowLogic::pageInRange(int page) const {
    return page >= 0 && page < std::min<int>(context_.codeSet->PageCount, kCodeSetPages);
}

// Gives an empty string outside the range, so callers may pass curPage_ without checking it.
QString MainWindowLogic::pageName(int page) const {
    return pageInRange(page) ? Text(context_.codeSet->PageNames[std::size_t(page)]) : QString();
}

bool MainWindowLogic::LoadRemoteModel(std::int32_t id, bool fallback) {
    CodeSet& codes = *context_.codeSet;
    const std::vector<RemoteModel> models = models_();
    const bool usbMode = context_.options->UsbMode;
    // The lookup comes first, so a missing model returns false and leaves the code set untouched.
    // The same arguments then go to ::LoadRemoteModel, which fills the code set.
    const RemoteModel* model = FindRemoteModel(models, id, usbMode, fallback);
    if (model == nullptr)
        return false;
    ::LoadRemoteModel(codes, models, id, usbMode, fallback);

    // The name and picture come from the model found, which may be another model than the id asked
    // for.
    const QString name = Text(model->Name);
    view_.setPictureHint(name + QStringLiteral(", ") + ports_.texts.text(89)); // "double-click to choose ..."
    view_.setStatusText(1, name);
    std::vector<MacroKeyItem> macroKeys;
    // Macro keys keep their index k in the key list, so the view can name the key it edits.
    for (std::size_t k = 0; k < codes.KeyList.size(); ++k)
        if (codes.KeyList[k].PageAssign == kPageAssignMacro)
            macroKeys.push_back({Text(codes.KeyList[k].Name), int(k)});
    view_.setMacroKeyItems(macroKeys);
    view_.showPicture(model->Picture, HotMapFileName(model->ModelId));
    // The device filter is 1 for a USB code set and 0 otherwise.
    ports_.device.setProductFilter(codes.IsUsb ? 1 : 0);
    // The id asked for is kept, also when another model was loaded in its place.
    ConfigSettings().setLastModel(id, codes.IsUsb);
    // A model with more than 4 pages gets the wide window.
    view_.setWindowWidth(codes.PageCount > 4 ? kWideWidth : kNarrowWidth);
    return true;
}

bool MainWindowLogic::SelectRemoteModel(std::int32_t id, bool load, bool fallback) {
    // Page 0 is current before the grid refresh, so the key grid and picture marks show the first
    // page.
    curPage_ = 0;
    // Without loading, the code set is used as it stands and the result counts as loaded.
    const bool loaded = load ? LoadRemoteModel(id, fallback) : true;
    const CodeSet& codes = *context_.codeSet;
    RefreshKeyGrid();
    // A model without pages leaves the key table disabled.
    view_.setKeyTableEnabled(codes.PageCount > 0);
    QStringList titles;
    for (int p = 0; pageInRange(p); ++p)
        titles.push_back(pageName(p));
    view_.setPageTabs(PageTabRow::Edit, titles);
    // The pages keep their codes by position: their tabs show them again.
    RefreshDeviceTabs();
    BuildDeviceMenus();
    // Page 0 is set again after both tab rows are rebuilt, before the status text names it.
    curPage_ = 0;
    view_.setStatusText(2, pageName(0));
    return loaded;
}

void MainWindowLogic::ResetDevicePages() {
    CodeSet& codes = *context_.codeSet;
    // The last page cleared is at least kMinClearedPages - 1. A PageCount of 6 gives 5 and a
    // PageCount of 2 gives 3, and the loop also stops at the array's capacity.
    const int last = std::max<int>(kMinClearedPages, codes.PageCount) - 1;
    for (int p = 0; p <= last && p < kCodeSetPages; ++p)
        ClearPage(codes, p, true);
    // After a reset no history entry is current.
    codes.HistoryIndex = -1;
}

void MainWindowLogic::RefreshKeyGrid() {
    view_.setMacColumnVisible(context_.codeSet->HasMac);
    // The Mac column, the grid and the picture marks all follow the code set and curPage_.
    keys_.showPage(curPage_);
    RefreshModelPictureMarks();
}

void MainWindowLogic::RefreshModelPictureMarks() {
    view_.setPictureMarks(PictureKeyMarks(*context_.codeSet, curPage_));
}

// The code text is trimmed. Only the edit row is marked as having a found code.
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

void MainWindowLogic::RefreshDeviceTabsRead() {
    for (int p = 0; pageInRange(p); ++p)
        showPageTexts(PageTabRow::Read, p);
}

// The wait box covers the lookup. The edit tab shows the new texts only on success, and the key
// grid is left to the caller.
bool MainWindowLogic::SetPageFromCodeNumber(int codeIndex, int page, const QString& codeText) {
    ports_.waitBox.show(ports_.texts.text(15)); // "Please wait..."
    const bool set =
        ::SetPageFromCodeNumber(*context_.codeSet, codeIndex, page, platform::ToCp936(codeText), pictures_);
    ports_.waitBox.hide();
    if (set)
        showPageTexts(PageTabRow::Edit, page);
    return set;
}

// Unlike the code number path, this path refreshes the key grid itself on success.
bool MainWindowLogic::SetPageFromBrandCode(int modelIndex, int page) {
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

// The user database is read from its file on each call, and no wait box is shown.
bool MainWindowLogic::SetPageFromMyDatabase(int entryIndex, int page) {
    MyDatabaseItems items;
    LoadMyDatabase(MyDatabasePath(), items);
    if (!app::SetPageFromMyDatabase(*context_.codeSet, items, entryIndex, page))
        return false;
    showPageTexts(PageTabRow::Edit, page);
    RefreshKeyGrid();
    return true;
}

// The question is asked only when the page holds own codes and at least one programmed key;
// otherwise replacing needs no answer. The page must be in range, because it indexes PageStatus
// directly.
bool MainWindowLogic::mayReplacePage(int page) {
    const CodeSet& codes = *context_.codeSet;
    if (codes.PageStatus[std::size_t(page)] != kPageStatusOwnCodes ||
        PageProgrammedKeyCount(codes, page) == 0)
        return true;
    // "This page holds your own codes. Replace them?", caption "Attention"
    return AskYesNo(ports_.prompts, ports_.texts.text(17), ports_.texts.text(44));
}

void MainWindowLogic::IRDeviceTab1CodeChange(const QString& value, int) {
    // The tab strip reports the active tab, which is the current page.
    const int page = curPage_;
    // The page is checked before mayReplacePage indexes the code set with it.
    if (!pageInRange(page))
        return;
    // Declining clears the typed text and leaves the page as it was.
    if (!mayReplacePage(page)) {
        view_.clearTypedCode(page);
        return;
    }
    CodeSet& codes = *context_.codeSet;
    const QString code = value.trimmed();
    const TypedCode typed = LookUpTypedCode(code);
    switch (typed.kind) {
    // The test pattern initialises every page, not just the current one.
    case TypedCode::TestPattern:
        for (int p = 0; pageInRange(p); ++p)
            InitPage(codes, p, "TEST");
        RefreshDeviceTabs();
        break;
    case TypedCode::MyDatabase:
        // The page's keys are reset before the lookup. A failed lookup then clears the rest of the
        // page through typedCodeNotFound.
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
    // The key grid is refreshed in every case, including after a failed lookup.
    RefreshKeyGrid();
}

void MainWindowLogic::typedCodeNotFound(int page, const QString& code) {
    view_.setPageCodeFound(page, false);
    view_.setPageInfo(PageTabRow::Edit, page, code.isEmpty() ? QString() : QStringLiteral("????"), QString());
    // The page holds nothing now: neither keys nor the names and source of the
    // code it held before.
    CodeSet& codes = *context_.codeSet;
    ClearPage(codes, page, false);
    // ClearPage is called with false here, so the device is cleared separately.
    codes.PageDevice[std::size_t(page)].clear();
    codes.HistoryIndex = -1;
}

void MainWindowLogic::IRDeviceTab1PageChanged(int page) {
    // A page outside the range is ignored, and curPage_ keeps its value.
    if (!pageInRange(page))
        return;
    curPage_ = page;
    view_.setStatusText(2, pageName(page));
    RefreshKeyGrid();
    // The browser's device types follow the new page's name.
    syncCodeListDevice();
}

void MainWindowLogic::syncCodeListDevice() {
    if (browser_ != nullptr)
        browser_->selectTypesByPageName(pageName(curPage_));
}

// The read row gets the same page names as the edit row.
void MainWindowLogic::BuildDeviceMenus() {
    QStringList titles;
    for (int p = 0; pageInRange(p); ++p)
        titles.push_back(pageName(p));
    view_.setPageTabs(PageTabRow::Read, titles);
}

} // namespace app
