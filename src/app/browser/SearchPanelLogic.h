#pragma once

#include "app/browser/CodeBrowserLogic.h"
#include "app/search/CodeSearch.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"

#include <QString>

#include <cstdint>
#include <vector>

// The browser's search panel: opening and closing it, the search of the chosen
// tab embedded in it with the candidates of the browser's page, the candidates
// kept in step with the page and its filters, and the scope a search hands
// back, which restricts that page's lists until the user changes a filter.
// While a search is embedded the shared page is not shown.
namespace app {

class SearchPanelView {
public:
    virtual ~SearchPanelView() = default;
    // The panel shown or hidden, the code search button with its caption and
    // glyph, and the shared page's tab hidden while the panel is open.
    virtual void showSearchPanel(bool open, const QString& buttonCaption) = 0;
    // Deletes the embedded search at once (it stops what it runs); nothing
    // without one.
    virtual void deleteSearch() = 0;
    // Makes the search of tab `tab` and embeds it; nullptr for a tab without one.
    virtual CodeSearch* createSearch(int tab) = 0;
};

class SearchPanelLogic : public SearchScopePort {
public:
    struct Ports {
        TextPort& texts;
        WaitBoxPort& waitBox;
    };

    // Takes the browser's steps for the scope refresh, the page change, the
    // shared page and the main window's code search. The panel is closed.
    SearchPanelLogic(Ports ports, CodeBrowserLogic& browser, SearchPanelView& view);

    bool isOpen() const { return open_; }
    // The tab whose search the panel shows when open.
    int tab() const { return tab_; }
    // The code search button's caption: "Close Search" while open, else "Open Search".
    QString buttonCaption() const;
    // The embedded search; nullptr while the panel is closed or its tab has none.
    CodeSearch* search() const { return search_; }

    // At the browser's creation: the panel closed.
    void FormCreate();
    // The code search button: opens or closes the panel.
    void btnOpenSearchClick();
    // The main window's code search: the factory page made current and the
    // panel opened; nothing while it is open.
    void OpenCodeSearch();
    // The tab changed: its search replaces the embedded one.
    void tcCodeSearchChange(int tab);
    // A change to `page` asked for by a click on its tab; false (refused) for
    // the shared page while a search is embedded.
    bool PageControl1Changing(int page) const;

    // A search's hand-back: the code numbers it lists, from the candidates of
    // page `source`. Only codes among the candidates handed to it count.
    void applySearchScope(CandidateSource source, const std::vector<std::int32_t>& codes) override;

private:
    void ShowSearchPanel(bool open);
    void CreateSearchForm(bool create);
    // The embedded search gets the candidates of `page` under its filters.
    void handOver(BrowserPage page);
    // The scope refresh of a page: only the current page's candidates are the
    // search's.
    void refreshScope(BrowserPage page);
    void pageChanged(BrowserPage page);

    Ports ports_;
    CodeBrowserLogic& browser_;
    SearchPanelView& view_;
    bool open_ = false;
    int tab_ = 0;
    CodeSearch* search_ = nullptr;
    // What the search was handed: the page and its code numbers, sorted.
    BrowserPage handedPage_ = BrowserPage::Factory;
    std::vector<std::int32_t> handedCodes_;
};

} // namespace app
