/*
 * Holds the code database browser's logic for three pages: the user database, the factory
 * catalogue and the shared list. Each page has its own PageState of type checks, brand list,
 * filter texts, grid and current row. Filter edits, brand clicks and type checks rebuild the brand
 * list and rows from the catalogues through pageFilter; setRows and updateActions then bring the
 * view's enabled states and the selection hook in step. While the logic fills controls itself,
 * FlagGuard holds updating_, so handlers reached meanwhile only store the value and return. Search
 * options are read from and written to the config settings, and a chosen code goes to the main
 * window as postSelectCode requests.
 */
#include "app/browser/CodeBrowserLogic.h"

#include "app/codedb/FilterRules.h"
#include "app/dialogs/SettingsDialogLogic.h"
#include "app/shared/Settings.h"
#include "platform/TextCodec.h"

namespace app {

namespace {

// The pages whose type lists get click handlers in the constructor.
constexpr BrowserPage kPages[] = {BrowserPage::MyDatabase, BrowserPage::Factory, BrowserPage::Shared};

// Sets a flag for the lifetime of the guard and restores it afterwards.
class FlagGuard {
public:
    // The previous value is kept, so a nested guard on a flag that is already true restores true
    // and the outer guard still holds.
    explicit FlagGuard(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = before_; }
    // Not copyable, so the flag is restored exactly once.
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool before_;
};

// The headings are Latin-1 literals and are not translated.
QStringList Headings(std::initializer_list<const char*> names) {
    QStringList headings;
    for (const char* name : names)
        headings.push_back(QString::fromLatin1(name));
    return headings;
}

} // namespace

// The first two grids capture context pointers. The shared grid captures this and reads the shared
// list each time a cell is asked for, so it shows whatever list the catalogues hold at that time.
CodeBrowserLogic::CodeBrowserLogic(AppContext context, Ports ports, CodeBrowserView& view)
    : context_(context), ports_(ports), view_(view),
      catalogues_(*context.remoteDb, *context.myDatabaseIndex, *context.ignoreChars),
      pages_{{PageState(
                  std::make_unique<CodeGridModel>(Headings({"Device", "Model", "Code NO.", "id"}),
                                                  [index = context.myDatabaseIndex](int model, int column) {
                                                      return MyDatabaseGridCell(*index, model, column);
                                                  })),
              PageState(std::make_unique<CodeGridModel>(Headings({"Device", "Model", "Code NO.", "id"}),
                                                        [db = context.remoteDb](int model, int column) {
                                                            return FactoryGridCell(*db, model, column);
                                                        })),
              PageState(std::make_unique<CodeGridModel>(
                  Headings({"id", "Dev.", "Model", "Provider", "CodeNo."}), [this](int item, int column) {
                      return ShareGridCell(catalogues_.shared().items(), item, column);
                  }))}} {
    for (const BrowserPage page : kPages)
        types(page).setClickHandler(
            [this, page](int item, bool checked) { TypeItemChecked(page, item, checked); });
}

const QString& CodeBrowserLogic::filterText(BrowserPage page, FilterField field) const {
    // Any field other than Brand gives the model text.
    return field == FilterField::Brand ? state(page).brand : state(page).model;
}

const BrandModelCatalogue& CodeBrowserLogic::catalogue(BrowserPage page) const {
    // The shared page falls through to the factory catalogue here; callers branch to the shared
    // catalogue before reaching this.
    return page == BrowserPage::MyDatabase ? catalogues_.myDatabase() : catalogues_.factory();
}

// Filter texts become CP936 before FilterText. The search scope applies only to the two catalogue
// pages; the shared page gets nullptr.
PageFilter CodeBrowserLogic::pageFilter(BrowserPage page) const {
    const PageState& s = state(page);
    PageFilter filter;
    filter.brand = FilterText(platform::ToCp936(s.brand));
    filter.model = FilterText(platform::ToCp936(s.model));
    filter.brandLeft = brandLeft_;
    filter.types = s.types.checks();
    filter.scope = page == BrowserPage::Shared ? nullptr : &scope_;
    return filter;
}

BrowserSelection CodeBrowserLogic::selection() const {
    BrowserSelection chosen;
    // On the shared page the selection stays Other with index -1: nothing there can be assigned.
    if (page_ == BrowserPage::Shared)
        return chosen;
    const PageState& s = state(page_);
    chosen.source = page_ == BrowserPage::Factory ? BrowserSelection::Factory : BrowserSelection::MyDatabase;
    chosen.brandSelected = s.selected >= 0;
    chosen.hasRows = s.grid->rowCount() > 0;
    // The current row's grid item is a catalogue model, mapped to its entry. For example, a row
    // showing model 17 whose entry is 5 gives an index of 5, and a row showing no item leaves -1.
    const int model = s.grid->item(s.row);
    if (model >= 0)
        chosen.index = catalogue(page_).model(std::size_t(model)).entry;
    return chosen;
}

int CodeBrowserLogic::currentItem(BrowserPage page) const {
    const PageState& s = state(page);
    const int item = s.grid->item(s.row);
    // Shared items have no catalogue, so their raw index is returned.
    if (item < 0 || page == BrowserPage::Shared)
        return item;
    return catalogue(page).model(std::size_t(item)).entry;
}

const BrandItem* CodeBrowserLogic::selectedBrandItem(BrowserPage page) const {
    const PageState& s = state(page);
    return s.brands.brand(s.selected);
}

const online::ShareItem* CodeBrowserLogic::shareItem(int item) const {
    const std::vector<online::ShareItem>& items = catalogues_.shared().items();
    // An index outside the list gives nullptr.
    return item >= 0 && std::size_t(item) < items.size() ? &items[std::size_t(item)] : nullptr;
}

BrowserActionStates CodeBrowserLogic::actionStates() const {
    const auto hasCurrentRow = [this](BrowserPage page) {
        return state(page).grid->item(state(page).row) >= 0;
    };
    BrowserActionStates states;
    // The user database page offers no adding to itself. entryActions follow that page's current
    // row whichever page is shown.
    states.addToMyData = page_ != BrowserPage::MyDatabase && hasCurrentRow(page_);
    states.entryActions = hasCurrentRow(BrowserPage::MyDatabase);
    states.updateShareList = page_ == BrowserPage::Shared;
    return states;
}

// ---- Creation and the lists ----

void CodeBrowserLogic::FormCreate() {
    // The guard lasts for the whole creation. LoadSearchOptions therefore stores option values
    // without running their handlers.
    FlagGuard updating(updating_);
    scope_.setOn(false);
    page_ = BrowserPage::Factory;
    view_.showPage(page_);
    fillTypes(BrowserPage::Factory, context_.remoteDb->DeviceTypes);
    fillTypes(BrowserPage::MyDatabase, context_.myDatabaseIndex->Devices);
    // The shared page starts with no types and no rows until a share list arrives.
    fillTypes(BrowserPage::Shared, {});
    setRows(BrowserPage::Shared, {});
    LoadSearchOptions();
    updateActions();
}

void CodeBrowserLogic::fillTypes(BrowserPage page, const std::vector<std::string>& names) {
    FlagGuard updating(updating_);
    PageState& s = state(page);
    s.typeCaptions = TypeCaptions(names);
    // The list shows "All types" first, followed by the page's captions.
    s.types.setItems(typeListCaptions(s), AllTypesChecked(s.typeCaptions.size()));
    // The shared page is not refilled here; ShareListLoaded refills it explicitly.
    if (page != BrowserPage::Shared)
        refill(page, true);
}

QStringList CodeBrowserLogic::typeListCaptions(const PageState& s) const {
    QStringList captions{ports_.texts.text(49)}; // "All types"
    for (const std::string& caption : s.typeCaptions)
        captions.push_back(platform::FromCp936(caption));
    return captions;
}

void CodeBrowserLogic::LanguageChanged() {
    for (const BrowserPage page : {BrowserPage::MyDatabase, BrowserPage::Factory, BrowserPage::Shared}) {
        PageState& s = state(page);
        // Only the captions are translated again; every page keeps its checks.
        s.types.setItems(typeListCaptions(s), s.types.checks());
    }
}

QString CodeBrowserLogic::scopeHint() const {
    return ports_.texts.text(81); // "Only the codes found by the search are listed."
}

void CodeBrowserLogic::show(BrowserPage page, PageLists lists) {
    setBrands(page, std::move(lists.brands), lists.selected);
    setRows(page, std::move(lists.rows));
}

void CodeBrowserLogic::setBrands(BrowserPage page, std::vector<BrandItem> brands, int selected) {
    FlagGuard updating(updating_);
    PageState& s = state(page);
    s.brands.setBrands(std::move(brands));
    // The selection is kept only if that row exists. For example, 0 on an empty list becomes -1.
    s.selected = s.brands.brand(selected) != nullptr ? selected : -1;
    view_.selectBrand(page, s.selected);
}

void CodeBrowserLogic::fillModels(BrowserPage page) {
    const PageState& s = state(page);
    const BrandItem* brand = s.brands.brand(s.selected);
    // With no brand selected, the grid is emptied.
    if (brand == nullptr) {
        setRows(page, {});
        return;
    }
    const PageFilter filter = pageFilter(page);
    setRows(page, page == BrowserPage::Shared ? FillRows(catalogues_.shared(), *brand, filter)
                                              : FillRows(catalogue(page), *brand, filter));
}

void CodeBrowserLogic::setRows(BrowserPage page, std::vector<int> rows) {
    FlagGuard updating(updating_);
    PageState& s = state(page);
    s.grid->setItems(std::move(rows));
    // A grid with rows has a current row: its first.
    s.row = s.grid->rowCount() > 0 ? 0 : -1;
    view_.setCurrentRow(page, s.row);
    updateActions();
}

void CodeBrowserLogic::refill(BrowserPage page, bool selectFirst) {
    const PageFilter filter = pageFilter(page);
    // selectFirst is passed on to RefillPage; ResetClick passes false.
    show(page, page == BrowserPage::Shared ? RefillPage(catalogues_.shared(), filter, selectFirst)
                                           : RefillPage(catalogue(page), filter, selectFirst));
}

void CodeBrowserLogic::Search(BrowserPage page) {
    const PageFilter filter = pageFilter(page);
    show(page, page == BrowserPage::Shared ? SearchPage(catalogues_.shared(), filter)
                                           : SearchPage(catalogue(page), filter));
    // The scope hook runs only for the two catalogue pages.
    RefreshScope(page);
}

void CodeBrowserLogic::RefreshScope(BrowserPage page) {
    if (page != BrowserPage::Shared && hooks_.refreshScope)
        hooks_.refreshScope(page);
}

void CodeBrowserLogic::setFilterText(BrowserPage page, FilterField field, const QString& text) {
    // The guard keeps the view's change notification from running BrandFilterChange or
    // ModelFilterChange.
    FlagGuard updating(updating_);
    (field == FilterField::Brand ? state(page).brand : state(page).model) = text;
    view_.setFilterText(page, field, text);
}

// ---- Pages and filters ----

void CodeBrowserLogic::PageControl1Change(int page) {
    // Indexes past the shared page are ignored.
    if (page < 0 || page > int(BrowserPage::Shared))
        return;
    // Redirected before anything of the shared page runs (its first visit
    // would download the list).
    if (page == int(BrowserPage::Shared) && hooks_.keepOffSharedPage && hooks_.keepOffSharedPage())
        page = int(BrowserPage::Factory);
    page_ = BrowserPage(page);
    view_.showPage(page_);
    // Leaving a page turns the scope off. If it was on, both catalogue pages are searched again.
    SetScopeOn(false);
    updateActions();
    // The shared page runs its visit hook and not pageChanged.
    if (page_ == BrowserPage::Shared) {
        if (hooks_.visitSharedPage)
            hooks_.visitSharedPage();
        return;
    }
    if (hooks_.pageChanged)
        hooks_.pageChanged(page_);
}

void CodeBrowserLogic::BrandFilterChange(BrowserPage page, const QString& text) {
    // The text is stored even while updating, so the state matches the control.
    state(page).brand = text;
    if (updating_)
        return;
    // A brand edit drops the scope on catalogue pages.
    if (page != BrowserPage::Shared)
        SetScopeOn(false);
    refill(page, true);
    RefreshScope(page);
}

void CodeBrowserLogic::ModelFilterChange(BrowserPage page, const QString& text) {
    state(page).model = text;
    // Without auto search, the model text is only stored for the next Search.
    if (updating_ || !autoSearch_)
        return;
    Search(page);
}

void CodeBrowserLogic::ResetClick(BrowserPage page) {
    if (page != BrowserPage::Shared)
        SetScopeOn(false);
    // Reset clears only the model text; the brand text stays, and the refill does not select the
    // first brand.
    setFilterText(page, FilterField::Model, {});
    refill(page, false);
    RefreshScope(page);
}

void CodeBrowserLogic::BrandClick(BrowserPage page, int item) {
    if (updating_)
        return;
    // A click outside the list unselects the brand.
    state(page).selected = state(page).brands.brand(item) != nullptr ? item : -1;
    fillModels(page);
}

void CodeBrowserLogic::GridRowChanged(BrowserPage page, int row) {
    if (updating_)
        return;
    // The row is kept only when it shows an item.
    state(page).row = state(page).grid->item(row) >= 0 ? row : -1;
    updateActions();
}

void CodeBrowserLogic::TypeItemChecked(BrowserPage page, int item, bool checked) {
    if (updating_)
        return;
    PageState& s = state(page);
    TypeChecks checks = s.types.checks();
    // Out-of-range items are ignored. ClickTypeItem then adjusts the checks for the clicked item
    // before they go back to the list.
    if (item < 0 || std::size_t(item) >= checks.size())
        return;
    checks[std::size_t(item)] = checked;
    ClickTypeItem(checks, std::size_t(item));
    {
        // The checks are written back under the guard, so the list's own notifications do not
        // re-enter this handler.
        FlagGuard updating(updating_);
        s.types.setChecks(checks);
    }
    if (page == BrowserPage::Shared) {
        fillModels(page);
        return;
    }
    // On the factory page with model text, the brands are filtered again and the first is selected
    // before the rows.
    if (page == BrowserPage::Factory && !pageFilter(page).model.empty())
        setBrands(page, catalogue(page).FilterBrands(pageFilter(page)), 0);
    fillModels(page);
    RefreshScope(page);
}

void CodeBrowserLogic::SelectTypesByPageName(const QString& pageName) {
    // Nothing happens while the type-by-page option is off.
    if (!typeByPage_)
        return;
    const std::string name = platform::ToCp936(pageName);
    for (const BrowserPage page : {BrowserPage::Factory, BrowserPage::MyDatabase, BrowserPage::Shared}) {
        PageState& s = state(page);
        {
            FlagGuard updating(updating_);
            s.types.setChecks(TypesByPageName(name, s.typeCaptions));
        }
        fillModels(page);
    }
}

void CodeBrowserLogic::SetScopeOn(bool on) {
    // Turning the scope on only sets it. Turning it off when it is on resets both catalogue pages'
    // look and searches them again; when already off, nothing happens.
    if (on) {
        scope_.setOn(true);
        return;
    }
    if (!scope_.isOn())
        return;
    scope_.setOn(false);
    view_.setScopeLook(BrowserPage::Factory, false, {});
    view_.setScopeLook(BrowserPage::MyDatabase, false, {});
    Search(BrowserPage::Factory);
    Search(BrowserPage::MyDatabase);
}

void CodeBrowserLogic::ApplySearchScope(BrowserPage page, std::vector<std::int32_t> codes) {
    // The shared page has no search scope.
    if (page == BrowserPage::Shared)
        return;
    // The codes are stored and the model text cleared before the scope is on. The brand list is
    // then filtered by the scope, with the first brand selected.
    scope_.setCodes(std::move(codes));
    setFilterText(page, FilterField::Model, {});
    view_.setScopeLook(page, true, scopeHint());
    scope_.setOn(true);
    setBrands(page, catalogue(page).FilterBrands(pageFilter(page)), 0);
    fillModels(page);
}

void CodeBrowserLogic::MyDatabaseChanged() {
    // fillTypes also refills the user database page with its first brand.
    catalogues_.myDatabaseChanged();
    fillTypes(BrowserPage::MyDatabase, context_.myDatabaseIndex->Devices);
}

void CodeBrowserLogic::ShareListLoaded(std::vector<online::ShareItem> items) {
    catalogues_.shareListLoaded(std::move(items));
    // fillTypes does not refill the shared page, so it is refilled here.
    fillTypes(BrowserPage::Shared, catalogues_.shared().typeCaptions());
    refill(BrowserPage::Shared, true);
}

// ---- Options ----

void CodeBrowserLogic::LoadSearchOptions() {
    const ConfigSettings config;
    // Each control that changes runs its handler as a click or a typed change
    // would, unless the logic is filling its controls (at creation).
    const QString ignored = platform::FromCp936(config.ignoreChars());
    // The comparison is against the stored text. While updating, the text is only stored and no
    // search or save runs.
    if (ignored != ignoredText_) {
        view_.setIgnoredChars(ignored);
        if (updating_)
            ignoredText_ = ignored;
        else
            IgnoredCharsChange(ignored);
    }
    // Each entry pairs a config flag with its box member and handler. control is a reference, so
    // assigning it updates the member itself.
    const struct {
        bool value;
        bool& control;
        void (CodeBrowserLogic::*handler)(bool);
    } boxes[] = {
        {config.flag(ConfigFlag::AutoSearch), autoSearchBox_, &CodeBrowserLogic::AutoSearchClick},
        {config.flag(ConfigFlag::BrandLeft), brandLeftBox_, &CodeBrowserLogic::BrandLeftClick},
        {config.flag(ConfigFlag::TypeByPage), typeByPageBox_, &CodeBrowserLogic::TypeByPageClick},
    };
    for (const auto& box : boxes) {
        if (box.value == box.control)
            continue;
        box.control = box.value;
        // The view always receives all three checks together.
        view_.setOptionChecks(autoSearchBox_, brandLeftBox_, typeByPageBox_);
        // Each handler that runs also saves the options, so a load that changes two boxes saves
        // twice.
        if (!updating_)
            (this->*box.handler)(box.value);
    }
}

bool CodeBrowserLogic::SaveSearchOptions() {
    ConfigSettings config;
    // Every key is written even when one fails, so that as much as possible is kept.
    bool written = config.setIgnoreChars(platform::ToCp936(ignoredText_));
    written &= config.setFlag(ConfigFlag::AutoSearch, autoSearchBox_);
    written &= config.setFlag(ConfigFlag::BrandLeft, brandLeftBox_);
    written &= config.setFlag(ConfigFlag::TypeByPage, typeByPageBox_);
    if (!written) // "The settings could not be written to the file %s."
        ShowErrorBox(ports_.prompts,
                     ports_.texts.text(1040).replace(QStringLiteral("%s"), QStringLiteral("config.ini")));
    return written;
}

void CodeBrowserLogic::IgnoredCharsChange(const QString& text) {
    // The text is stored even while updating.
    ignoredText_ = text;
    if (updating_)
        return;
    const std::string chars = platform::ToCp936(text);
    // Unchanged characters trigger neither a search nor a save.
    if (chars == *context_.ignoreChars)
        return;
    changeIgnoreChars(chars);
    // A new search runs only when the current page has model text to match.
    if (!pageFilter(page_).model.empty())
        Search(page_);
    SaveSearchOptions();
}

void CodeBrowserLogic::changeIgnoreChars(const std::string& chars) {
    catalogues_.changeIgnoreChars(chars);
}

void CodeBrowserLogic::AutoSearchClick(bool checked) {
    // The box state is stored at once; the setting in effect changes only outside updating. During
    // creation it therefore keeps its default.
    autoSearchBox_ = checked;
    if (updating_)
        return;
    autoSearch_ = checked;
    SaveSearchOptions();
}

void CodeBrowserLogic::BrandLeftClick(bool checked) {
    brandLeftBox_ = checked;
    if (updating_)
        return;
    brandLeft_ = checked;
    // The brands are refilled only when the brand filter has text.
    if (!pageFilter(page_).brand.empty()) {
        refill(page_, true);
        RefreshScope(page_);
    }
    SaveSearchOptions();
}

void CodeBrowserLogic::TypeByPageClick(bool checked) {
    typeByPageBox_ = checked;
    if (updating_)
        return;
    typeByPage_ = checked;
    SaveSearchOptions();
}

void CodeBrowserLogic::Button3Click() {
    SettingsRequest request;
    request.searchOptionsOnly = true;
    if (!ports_.dialogs.run(request))
        return;
    // The dialog wrote config.ini; the option controls here stay as they are.
    autoSearch_ = request.values.autoSearch;
    brandLeft_ = request.values.brandLeft;
    typeByPage_ = request.values.typeByPage;
    changeIgnoreChars(platform::ToCp936(request.values.ignoreChars));
}

// ---- Selection and hand-over ----

bool CodeBrowserLogic::selectEnabled() const {
    // Selecting needs a catalogue page with rows.
    return page_ != BrowserPage::Shared && state(page_).grid->rowCount() > 0;
}

void CodeBrowserLogic::updateActions() {
    view_.setSelectEnabled(selectEnabled());
    view_.setFormButtonsEnabled(formButtonsEnabled());
    view_.setActionStates(actionStates());
    if (hooks_.selectionChanged)
        hooks_.selectionChanged();
}

void CodeBrowserLogic::postSelectCode(int page, int next) {
    // Without a target, the request is dropped.
    if (selectCodeTarget_ != nullptr)
        selectCodeTarget_->postSelectCode(page, next);
}

void CodeBrowserLogic::Button1Click() {
    // While the form is hidden, a request with page -1 and next 1 is posted instead.
    if (!view_.formShown()) {
        postSelectCode(-1, 1);
        return;
    }
    // The form is accepted only when a current row exists.
    if (page_ != BrowserPage::Shared && state(page_).grid->rowCount() > 0 && state(page_).row >= 0)
        view_.acceptForm();
}

void CodeBrowserLogic::actSelectedExecute() {
    if (selectEnabled())
        postSelectCode(-1, 0);
}

void CodeBrowserLogic::actnSelectedAlExecute() {
    if (!selectEnabled())
        return;
    // One request per page, in page order; each is handled after this handler returned.
    for (int page = 0; page < context_.codeSet->PageCount; ++page)
        postSelectCode(page, 0);
}

} // namespace app
