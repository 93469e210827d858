// The browser's search panel on small catalogues of the test's own, with a
// search that records what it is handed: opening from either page, the tab
// change, the shared page kept off while a search is embedded, the candidates
// kept in step with the filters, and the scope a search hands back.
#include "app/browser/SearchPanelLogic.h"
#include "QuietBrowserView.h"
#include "app/support/FakePorts.h"

#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using app::BrowserPage;
using app::CandidateSource;
using app::FilterField;

constexpr BrowserPage kMy = BrowserPage::MyDatabase;
constexpr BrowserPage kFactory = BrowserPage::Factory;

class RecordedSearch : public app::CodeSearch {
public:
    explicit RecordedSearch(int tab) : tab(tab) {}
    void setCandidates(CandidateSource source, std::vector<app::SearchCandidate> given) override {
        sources.push_back(source);
        candidates = std::move(given);
    }
    void setScopePort(app::SearchScopePort* port) override { scope = port; }
    void browserSelectionChanged() override { ++selectionChanges; }

    std::vector<std::int32_t> codes() const {
        std::vector<std::int32_t> numbers;
        for (const app::SearchCandidate& candidate : candidates)
            numbers.push_back(candidate.GroupId);
        return numbers;
    }

    int tab;
    std::vector<CandidateSource> sources;
    std::vector<app::SearchCandidate> candidates;
    app::SearchScopePort* scope = nullptr;
    int selectionChanges = 0;
};

// The browser's view with the page, the filters and the scope's look recorded,
// and the panel's view making recorded searches.
class RecordingViews : public browsertest::QuietBrowserView, public app::SearchPanelView {
public:
    void showPage(BrowserPage page) override { shownPage = page; }
    void setFilterText(BrowserPage page, FilterField field, const QString& text) override {
        if (page == kFactory && field == FilterField::Model)
            factoryModelFilter = text;
    }
    void setScopeLook(BrowserPage page, bool scoped, const QString& hint) override {
        looks.push_back({page, scoped, hint});
    }
    void showSearchPanel(bool open, const QString& caption) override {
        panelShown = open;
        buttonCaption = caption;
    }
    void deleteSearch() override {
        if (search)
            events.push_back("delete " + std::to_string(search->tab));
        search.reset();
    }
    app::CodeSearch* createSearch(int tab) override {
        events.push_back("create " + std::to_string(tab));
        search = std::make_unique<RecordedSearch>(tab);
        return search.get();
    }

    struct Look {
        BrowserPage page;
        bool scoped;
        QString hint;
        bool operator==(const Look&) const = default;
    };
    BrowserPage shownPage = kFactory;
    QString factoryModelFilter = QStringLiteral("unset");
    std::vector<Look> looks;
    bool panelShown = false;
    QString buttonCaption;
    std::vector<std::string> events;
    std::unique_ptr<RecordedSearch> search;
};

// Ten factory code records of three brands sharing the code numbers 10 to 13;
// three user database models, two sharing a code number.
CodeCatalogue TenRecords() {
    CodeCatalogue db;
    db.DeviceTypes = {"TV", "VCR"};
    db.Brands = {{"SONY", 0}, {"LG", 4}, {"LOEWE", 7}};
    const std::uint16_t codes[] = {10, 11, 10, 12, 11, 13, 10, 12, 13, 11};
    for (int m = 0; m < 10; ++m)
        db.Models.push_back({m < 4 ? 0 : m < 7 ? 1 : 2, "M" + std::to_string(m), 0, codes[m]});
    BuildSearchNames(" -.", db);
    return db;
}

MyDatabaseCatalogue ThreeModels() {
    MyDatabaseCatalogue index;
    index.Devices = {"TV"};
    index.Brands = {{"SONY", 0}};
    index.Models = {{0, "A", 0, 7, 0}, {0, "B", 0, 7, 1}, {0, "C", 0, 8, 2}};
    return index;
}

class SearchPanelLogicTest : public ::testing::Test {
protected:
    SearchPanelLogicTest() {
        browser.hooks().visitSharedPage = [this] {
            ++sharedVisits;
            return true;
        };
        browser.FormCreate();
        panel.FormCreate();
    }
    RecordedSearch& search() { return *views.search; }

    QTemporaryDir dir;
    testsupport::ScopedAppPath appPath{dir.path()};
    CodeCatalogue db = TenRecords();
    MyDatabaseCatalogue index = ThreeModels();
    std::string ignoreChars = " -.";
    app::AppContext context = browsertest::ContextOf(db, index, ignoreChars);
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    apptest::FakeWaitBox waitBox;
    RecordingViews views;
    app::CodeBrowserLogic browser{context, {texts, prompts, dialogs, waitBox}, views};
    app::SearchPanelLogic panel{{texts, waitBox}, browser, views};
    int sharedVisits = 0;
};

TEST_F(SearchPanelLogicTest, OpeningKeepsThePageWhileTheMainWindowsCodeSearchTakesTheFactoryPage) {
    EXPECT_FALSE(views.panelShown);
    EXPECT_EQ(views.buttonCaption, apptest::FakeTexts::DefaultText(74));

    browser.PageControl1Change(int(kMy));
    panel.btnOpenSearchClick();
    EXPECT_EQ(browser.page(), kMy);
    EXPECT_TRUE(views.panelShown);
    EXPECT_EQ(views.buttonCaption, apptest::FakeTexts::DefaultText(75));
    ASSERT_TRUE(views.search);
    EXPECT_EQ(search().sources, std::vector<CandidateSource>{CandidateSource::MyDatabase});
    // One candidate per model, not merged by code number: the entry and its code.
    EXPECT_EQ(search().candidates,
              (std::vector<app::SearchCandidate>{{0, 7, true}, {1, 7, true}, {2, 8, true}}));
    EXPECT_FALSE(waitBox.visible);

    panel.btnOpenSearchClick();
    EXPECT_FALSE(views.panelShown);
    EXPECT_FALSE(views.search);
    EXPECT_EQ(panel.search(), nullptr);

    // The main window's code search: the factory page first, one candidate per code number.
    ASSERT_TRUE(browser.hooks().openCodeSearch);
    browser.hooks().openCodeSearch();
    EXPECT_EQ(browser.page(), kFactory);
    EXPECT_EQ(search().sources, std::vector<CandidateSource>{CandidateSource::Factory});
    EXPECT_EQ(search().codes(), (std::vector<std::int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(search().scope, &panel);
    const std::size_t made = views.events.size();
    browser.hooks().openCodeSearch(); // open already: nothing
    EXPECT_EQ(views.events.size(), made);
}

TEST_F(SearchPanelLogicTest, ATabChangeDeletesTheSearchBeforeMakingTheNext) {
    panel.btnOpenSearchClick();
    browser.BrandFilterChange(kFactory, QStringLiteral("LOEWE"));
    panel.tcCodeSearchChange(2);
    EXPECT_EQ(views.events, (std::vector<std::string>{"create 0", "delete 0", "create 2"}));
    EXPECT_EQ(panel.tab(), 2);
    // The new search starts from the filters as they are.
    EXPECT_EQ(search().codes(), (std::vector<std::int32_t>{12, 13, 11}));
}

TEST_F(SearchPanelLogicTest, TheSharedPageIsKeptOffWhileASearchIsEmbedded) {
    panel.btnOpenSearchClick();
    EXPECT_FALSE(panel.PageControl1Changing(int(BrowserPage::Shared)));
    EXPECT_TRUE(panel.PageControl1Changing(int(kMy)));

    browser.PageControl1Change(int(kMy));
    browser.tabDatabaseChange(int(BrowserPage::Shared));
    // Redirected before the shared page's first visit could run; the tabs follow.
    EXPECT_EQ(browser.page(), kFactory);
    EXPECT_EQ(views.shownPage, kFactory);
    EXPECT_EQ(sharedVisits, 0);
    EXPECT_EQ(search().sources.back(), CandidateSource::Factory);
    EXPECT_EQ(search().codes().size(), 4u);

    panel.btnOpenSearchClick();
    EXPECT_TRUE(panel.PageControl1Changing(int(BrowserPage::Shared)));
    browser.tabDatabaseChange(int(BrowserPage::Shared));
    EXPECT_EQ(browser.page(), BrowserPage::Shared);
    EXPECT_EQ(sharedVisits, 1);
}

TEST_F(SearchPanelLogicTest, CandidatesFollowTheCurrentPagesFilters) {
    panel.btnOpenSearchClick();
    const int selectionChanges = search().selectionChanges;
    browser.BrandFilterChange(kFactory, QStringLiteral("SON"));
    EXPECT_EQ(search().codes(), (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_GT(search().selectionChanges, selectionChanges);
    // A change on the page the search does not show leaves its candidates.
    const std::size_t handOvers = search().sources.size();
    browser.BrandFilterChange(kMy, QStringLiteral("X"));
    EXPECT_EQ(search().sources.size(), handOvers);
}

TEST_F(SearchPanelLogicTest, AScopeShowsOnlyItsCodesUntilAFilterChanges) {
    panel.btnOpenSearchClick();
    browser.setAutoSearch(true);
    browser.ModelFilterChange(kFactory, QStringLiteral("M"));
    ASSERT_TRUE(search().scope);
    // Code 13 and a code the search was never handed: only 13 counts.
    search().scope->applySearchScope(CandidateSource::Factory, {13, 99});
    EXPECT_TRUE(browser.scope().isOn());
    EXPECT_EQ(browser.scope().codes(), std::vector<std::int32_t>{13});
    EXPECT_EQ(views.looks.back(),
              (RecordingViews::Look{kFactory, true, apptest::FakeTexts::DefaultText(81)}));
    EXPECT_EQ(views.factoryModelFilter, QString());
    EXPECT_EQ(browser.filterText(kFactory, FilterField::Model), QString());
    // LG and LOEWE hold code 13; LG, selected, lists its one model with it.
    std::vector<std::string> brands;
    for (const app::BrandItem& item : browser.brands(kFactory).brands())
        brands.push_back(item.text);
    EXPECT_EQ(brands, (std::vector<std::string>{"LG", "LOEWE"}));
    EXPECT_EQ(browser.selectedBrand(kFactory), 0);
    EXPECT_EQ(browser.grid(kFactory).rowCount(), 1);
    EXPECT_FALSE(waitBox.visible);

    browser.BrandFilterChange(kFactory, QStringLiteral("L"));
    EXPECT_FALSE(browser.scope().isOn());
    EXPECT_EQ(views.looks.back(), (RecordingViews::Look{kMy, false, {}}));

    search().scope->applySearchScope(CandidateSource::Factory, {11});
    EXPECT_TRUE(browser.scope().isOn());
    browser.ResetClick(kFactory);
    EXPECT_FALSE(browser.scope().isOn());

    // A hand-back from another page, or of no code the search holds, does nothing.
    search().scope->applySearchScope(CandidateSource::MyDatabase, {7});
    search().scope->applySearchScope(CandidateSource::Factory, {99});
    EXPECT_FALSE(browser.scope().isOn());
}

} // namespace
