/*
 * Runs the browser's search panel. It opens and closes the panel, replaces the embedded search
 * when the panel or its tab changes, and hands that search the candidate codes of the factory or
 * My Database page under that page's filters. The constructor installs lambdas on the browser's
 * hooks, so the browser calls back here on page changes, scope refreshes, selection changes and
 * the main window's code search. handedPage_ and handedCodes_ record what was last handed over. A
 * search's hand-back is checked against them before the browser narrows its lists.
 */
#include "app/browser/SearchPanelLogic.h"

#include "app/codedb/CodeScopes.h"

#include <algorithm>

namespace app {

namespace {

constexpr int kOpenSearchText = 74;  // "Open Search"
constexpr int kCloseSearchText = 75; // "Close Search"
constexpr int kWaitText = 15;        // "Please wait..."

// Every page other than the factory one counts as My Database here.
CandidateSource SourceOf(BrowserPage page) {
    return page == BrowserPage::Factory ? CandidateSource::Factory : CandidateSource::MyDatabase;
}

} // namespace

SearchPanelLogic::SearchPanelLogic(Ports ports, CodeBrowserLogic& browser, SearchPanelView& view)
    : ports_(ports), browser_(browser), view_(view) {
    CodeBrowserHooks& hooks = browser_.hooks();
    hooks.refreshScope = [this](BrowserPage page) { refreshScope(page); };
    hooks.pageChanged = [this](BrowserPage page) { pageChanged(page); };
    // Answers true while a search is embedded, so the browser stays off the shared page.
    hooks.keepOffSharedPage = [this] { return search_ != nullptr; };
    hooks.openCodeSearch = [this] { OpenCodeSearch(); };
    hooks.selectionChanged = [this] {
        if (search_)
            search_->browserSelectionChanged();
    };
}

void SearchPanelLogic::FormCreate() {
    ShowSearchPanel(false);
}

void SearchPanelLogic::btnOpenSearchClick() {
    // The wait box stays up while `wait` lives, which covers deleting the old search and creating
    // the new one.
    const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(kWaitText));
    ShowSearchPanel(!open_);
}

void SearchPanelLogic::OpenCodeSearch() {
    if (open_)
        return;
    // The page is switched first, so that CreateSearchForm sees the factory page as current and
    // hands over the factory candidates.
    browser_.PageControl1Change(int(BrowserPage::Factory));
    const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(kWaitText));
    ShowSearchPanel(true);
}

void SearchPanelLogic::tcCodeSearchChange(int tab) {
    // A negative tab is ignored and keeps the previous tab_.
    if (tab < 0)
        return;
    // The tab is stored even while the panel is closed, so the next opening builds that tab's
    // search.
    tab_ = tab;
    if (!open_)
        return;
    const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(kWaitText));
    CreateSearchForm(true);
}

bool SearchPanelLogic::PageControl1Changing(int page) const {
    // Only the shared page is refused, and only while search_ is set; an open panel whose tab has
    // no search lets the change through.
    return !(search_ && page == int(BrowserPage::Shared));
}

QString SearchPanelLogic::buttonCaption() const {
    return ports_.texts.text(open_ ? kCloseSearchText : kOpenSearchText);
}

void SearchPanelLogic::ShowSearchPanel(bool open) {
    open_ = open;
    CreateSearchForm(open);
    view_.showSearchPanel(open, buttonCaption());
}

void SearchPanelLogic::CreateSearchForm(bool create) {
    // The old search goes first, with whatever it runs, before the next is made.
    search_ = nullptr;
    handedCodes_.clear();
    view_.deleteSearch();
    if (!create)
        return;
    search_ = view_.createSearch(tab_);
    // A tab without a search leaves the panel open with no candidates handed over.
    if (!search_)
        return;
    search_->setScopePort(this);
    // Any page but the factory one, the shared page included, hands over the My Database
    // candidates.
    handOver(browser_.page() == BrowserPage::Factory ? BrowserPage::Factory : BrowserPage::MyDatabase);
}

void SearchPanelLogic::handOver(BrowserPage page) {
    const BrowserCatalogues& catalogues = browser_.catalogues();
    std::vector<SearchCandidate> candidates =
        page == BrowserPage::Factory ? BuildFactoryScope(catalogues.factory(), browser_.pageFilter(page))
                                     : BuildMyScope(catalogues.myDatabase(), browser_.pageFilter(page));
    handedPage_ = page;
    handedCodes_.clear();
    handedCodes_.reserve(candidates.size());
    // The code numbers are sorted so that applySearchScope can test each returned code with
    // binary_search.
    for (const SearchCandidate& candidate : candidates)
        handedCodes_.push_back(candidate.GroupId);
    std::sort(handedCodes_.begin(), handedCodes_.end());
    search_->setCandidates(SourceOf(page), std::move(candidates));
}

void SearchPanelLogic::refreshScope(BrowserPage page) {
    // Refreshes of other pages are ignored, since the search holds only the current page's
    // candidates.
    if (search_ && page == browser_.page())
        handOver(page);
}

void SearchPanelLogic::pageChanged(BrowserPage page) {
    // Moving to the shared page keeps the old candidates and handedPage_.
    if (!search_ || page == BrowserPage::Shared)
        return;
    const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(kWaitText));
    handOver(page);
}

void SearchPanelLogic::applySearchScope(CandidateSource source, const std::vector<std::int32_t>& codes) {
    // A hand-back for a page other than the one last handed over is dropped, for example when the
    // factory candidates were handed and the user has since moved to My Database.
    if (!search_ || source != SourceOf(handedPage_))
        return;
    std::vector<std::int32_t> scope;
    scope.reserve(codes.size());
    // Keeps the search's order and drops codes never handed over: handed {3,7,9} and returned
    // {7,8,3} give the scope {7,3}.
    for (const std::int32_t code : codes)
        if (std::binary_search(handedCodes_.begin(), handedCodes_.end(), code))
            scope.push_back(code);
    // An empty result leaves the page's lists as they are instead of emptying them.
    if (scope.empty())
        return;
    const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(kWaitText));
    browser_.ApplySearchScope(handedPage_, std::move(scope));
}

} // namespace app
