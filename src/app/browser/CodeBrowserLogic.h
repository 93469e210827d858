#pragma once

#include "app/browser/BrandListModel.h"
#include "app/browser/CodeGridModel.h"
#include "app/browser/TypeCheckModel.h"
#include "app/codedb/BrowserCatalogues.h"
#include "app/codedb/BrowserSelection.h"
#include "app/codedb/PageFilter.h"
#include "app/codedb/PageSearch.h"
#include "app/codedb/SearchScope.h"
#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The code database browser "Remote Database": three pages (My Database, the
// factory code library, the shared list) each with a device type check list, a
// brand filter, a model filter, a sorted brand list and a code grid; the search
// options; and the hand-over of the chosen code to the main window. The main
// window docks the panel with the lists into itself; the form is shown modally
// only for a code search. CodeBrowserLogic holds the handlers and the state,
// CodeBrowserWindow lays out the controls.
namespace app {

// The two filters of a page.
enum class FilterField { Brand, Model };

// Which of the actions that change or move data can run now.
struct BrowserActionStates {
    // "Add to the database": the factory or shared page current, its grid with a current row.
    bool addToMyData = false;
    // Copy, rename, delete, edit and upload: the My Database grid has a current row.
    bool entryActions = false;
    // "Update" of the shared list: the shared page current.
    bool updateShareList = false;
    bool operator==(const BrowserActionStates&) const = default;
};

// What the logic reports to its view. A setter changes its control without
// running the control's handler; the logic runs what must follow itself.
class CodeBrowserView {
public:
    virtual ~CodeBrowserView() = default;
    // The page shown and the database tab strip's tab.
    virtual void showPage(BrowserPage page) = 0;
    virtual void setFilterText(BrowserPage page, FilterField field, const QString& text) = 0;
    // The selected item of a page's brand list and the current row of its grid
    // (-1: none), after the lists were filled anew.
    virtual void selectBrand(BrowserPage page, int item) = 0;
    virtual void setCurrentRow(BrowserPage page, int row) = 0;
    // The controls of "Search Option".
    virtual void setIgnoredChars(const QString& text) = 0;
    virtual void setOptionChecks(bool autoSearch, bool brandLeft, bool typeByPage) = 0;
    // "Select Code" and "Select Code To All" with the grids' send-to-page items;
    // the form's Ok and code search buttons.
    virtual void setSelectEnabled(bool enabled) = 0;
    virtual void setFormButtonsEnabled(bool enabled) = 0;
    virtual void setActionStates(const BrowserActionStates& states) = 0;
    // A grid of the My Database or factory page shows whether a scope restricts
    // it, with the hint it then carries.
    virtual void setScopeLook(BrowserPage page, bool scoped, const QString& hint) = 0;
    // The form itself is on the screen (shown modally), not only its docked lists.
    virtual bool formShown() const = 0;
    // Closes the modally shown form with Ok.
    virtual void acceptForm() = 0;
};

// The main window as the browser hands it the chosen code: a request is handled
// after the current handler has returned, requests in the order they were made.
class SelectCodeTarget {
public:
    virtual ~SelectCodeTarget() = default;
    // Page -1 is the current page; next 1 makes the page after it current afterwards.
    virtual void postSelectCode(int page, int next) = 0;
};

// The steps that the search panel and the shared page's download add to the
// browser's own; each does nothing while it is not set.
struct CodeBrowserHooks {
    // The scope refresh of the My Database or factory page: the embedded
    // search's candidates built anew from the page's filters, the search's
    // source set to the page refreshed.
    std::function<void(BrowserPage)> refreshScope;
    // The search panel's part of a page change (after the scope was removed).
    std::function<void(BrowserPage)> pageChanged;
    // The first visit to the shared page; true when it ran, which ends the page change.
    std::function<bool()> visitSharedPage;
    // The main window's code search: the search panel opened on the factory
    // page before the form is shown modally.
    std::function<void()> openCodeSearch;
    // True while the shared page may not be shown (a search is embedded): a
    // change to it lands on the factory page instead.
    std::function<bool()> keepOffSharedPage;
    // The page, a grid's rows or its current row changed.
    std::function<void()> selectionChanged;
};

class CodeBrowserLogic {
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DialogPort& dialogs;
        WaitBoxPort& waitBox;
    };

    // The sources are those of the context: the code list, the user database
    // index and the ignored characters (whose changes rebuild the code list's
    // search names). The view is not called before FormCreate.
    CodeBrowserLogic(AppContext context, Ports ports, CodeBrowserView& view);

    // The models of a page's type list, brand list and grid.
    TypeCheckModel& types(BrowserPage page) { return pages_[index(page)].types; }
    BrandListModel& brands(BrowserPage page) { return pages_[index(page)].brands; }
    CodeGridModel& grid(BrowserPage page) { return *pages_[index(page)].grid; }

    void setSelectCodeTarget(SelectCodeTarget* target) { selectCodeTarget_ = target; }
    CodeBrowserHooks& hooks() { return hooks_; }

    // The switches the main window sets from config.ini after creation and
    // after its settings dialog, without touching the option controls:
    // automatic search, brand filters matching at the start of the name, and
    // types preselected by the page name.
    void setAutoSearch(bool on) { autoSearch_ = on; }
    void setBrandLeft(bool on) { brandLeft_ = on; }
    void setTypeByPage(bool on) { typeByPage_ = on; }
    bool autoSearch() const { return autoSearch_; }
    bool brandLeft() const { return brandLeft_; }
    bool typeByPage() const { return typeByPage_; }

    // State.
    BrowserPage page() const { return page_; }
    const QString& filterText(BrowserPage page, FilterField field) const;
    int selectedBrand(BrowserPage page) const { return pages_[index(page)].selected; }
    int currentRow(BrowserPage page) const { return pages_[index(page)].row; }
    const QString& ignoredCharsText() const { return ignoredText_; }
    SearchScope& scope() { return scope_; }
    const BrowserCatalogues& catalogues() const { return catalogues_; }
    // What the lists of a page are filtered by now.
    PageFilter pageFilter(BrowserPage page) const;
    // The code the main window puts on a page: the current row of the factory
    // or My Database grid.
    BrowserSelection selection() const;
    // What the current row of a page's grid shows: the user database entry (My
    // Database), the code record (factory) or the shared item (shared page);
    // -1 without a current row.
    int currentItem(BrowserPage page) const;
    // The selected brand of a page's brand list; nullptr for none.
    const BrandItem* selectedBrandItem(BrowserPage page) const;
    // The shared item `item` of the loaded list; nullptr outside it.
    const online::ShareItem* shareItem(int item) const;
    BrowserActionStates actionStates() const;

    // Creation: the factory page current, the type lists of the factory and My
    // Database pages filled with every type checked and their first brands
    // shown, the shared page empty, and the search options read from
    // config.ini without running their handlers (nothing is written).
    void FormCreate();
    // The language changed: the all-types items take its caption.
    void LanguageChanged();
    // The hint of a grid restricted to a search's scope.
    QString scopeHint() const;

    // The page control or the database tab strip changed to `page`.
    void PageControl1Change(int page);
    void tabDatabaseChange(int tab) { PageControl1Change(tab); }

    // The filters of a page.
    void BrandFilterChange(BrowserPage page, const QString& text);
    void ModelFilterChange(BrowserPage page, const QString& text);
    // The Enter key released in the model filter.
    void ModelFilterEnter(BrowserPage page) { Search(page); }
    void SearchClick(BrowserPage page) { Search(page); }
    void ResetClick(BrowserPage page);
    // A brand (an item of the list) became the selected one.
    void BrandClick(BrowserPage page, int item);
    // A grid's current row changed (-1: none).
    void GridRowChanged(BrowserPage page, int row);
    // The user set item `item` of a type list to `checked`.
    void TypeItemChecked(BrowserPage page, int item, bool checked);

    // The Search of a page: with M (or on the My Database and factory pages while
    // the scope is on) the brands passing the filters with the first selected
    // and its grid; otherwise every brand passing the brand filter, none
    // selected, and an empty grid. Then the page's scope refresh.
    void Search(BrowserPage page);

    // Checks the device types the page name names on all three type lists and
    // fills the grids anew, when types are chosen by the page name.
    void SelectTypesByPageName(const QString& pageName);

    // The search options.
    void LoadSearchOptions();
    bool SaveSearchOptions();
    void IgnoredCharsChange(const QString& text); // Edit7
    void AutoSearchClick(bool checked);           // CheckBox1
    void BrandLeftClick(bool checked);            // CheckBox2
    void TypeByPageClick(bool checked);           // CheckBox3
    // "&Search Option": the settings dialog's search options.
    void Button3Click();

    // Ok and the double click on the My Database and factory grids.
    void Button1Click();
    // "Select Code" and "Select Code To All".
    void actSelectedExecute();
    void actnSelectedAlExecute();
    bool selectEnabled() const;
    // Ok and the code search button: every page but the shared one.
    bool formButtonsEnabled() const { return page_ != BrowserPage::Shared; }

    // A search's scope on the My Database or factory page: the scope holds
    // `codes` and is on, the page's model filter is emptied, its grid shows the
    // scope, and its brand list holds the brands with codes in the scope, the
    // first selected with its grid.
    void ApplySearchScope(BrowserPage page, std::vector<std::int32_t> codes);

    // Turning the scope off shows both grids unrestricted and runs the Search of
    // the factory page and then of the My Database page; nothing when it is off.
    // Turning it on only sets it: the search's hand-back fills the lists.
    void SetScopeOn(bool on);

    // After the user database index was rebuilt: the My Database page's type
    // list and lists made anew.
    void MyDatabaseChanged();
    // The scope refresh of the My Database or factory page (nothing for the shared page).
    void RefreshScope(BrowserPage page);
    // The shared list: its type list (every type checked), its brands with the
    // first selected and that brand's grid.
    void ShareListLoaded(std::vector<online::ShareItem> items);

private:
    struct PageState {
        explicit PageState(std::unique_ptr<CodeGridModel> model) : grid(std::move(model)) {}
        TypeCheckModel types;
        BrandListModel brands;
        std::unique_ptr<CodeGridModel> grid;
        std::vector<std::string> typeCaptions;
        QString brand; // as typed
        QString model; // as typed
        int selected = -1;
        int row = -1;
    };
    static std::size_t index(BrowserPage page) { return std::size_t(page); }
    PageState& state(BrowserPage page) { return pages_[index(page)]; }
    const PageState& state(BrowserPage page) const { return pages_[index(page)]; }
    const BrandModelCatalogue& catalogue(BrowserPage page) const;

    void fillTypes(BrowserPage page, const std::vector<std::string>& names);
    // The all-types caption and the device types of a type list.
    QStringList typeListCaptions(const PageState& s) const;
    // The lists of a page as the filters gave them.
    void show(BrowserPage page, PageLists lists);
    // A new brand list with the item selected (-1 or an item past the list: none).
    void setBrands(BrowserPage page, std::vector<BrandItem> brands, int selected);
    // The grid of the selected brand (empty without one).
    void fillModels(BrowserPage page);
    void setRows(BrowserPage page, std::vector<int> rows);
    void refill(BrowserPage page, bool selectFirst);
    void setFilterText(BrowserPage page, FilterField field, const QString& text);
    void changeIgnoreChars(const std::string& chars);
    void updateActions();
    void postSelectCode(int page, int next);

    AppContext context_;
    Ports ports_;
    CodeBrowserView& view_;
    BrowserCatalogues catalogues_;
    std::array<PageState, 3> pages_;
    SelectCodeTarget* selectCodeTarget_ = nullptr;
    CodeBrowserHooks hooks_;

    BrowserPage page_ = BrowserPage::Factory;
    // Set while the logic fills its own controls and lists: the handlers of the
    // controls then do nothing.
    bool updating_ = false;
    SearchScope scope_;
    bool autoSearch_ = false;
    bool brandLeft_ = true;
    bool typeByPage_ = false;
    // The "Search Option" controls.
    QString ignoredText_;
    bool autoSearchBox_ = false;
    bool brandLeftBox_ = false;
    bool typeByPageBox_ = false;
};

} // namespace app
