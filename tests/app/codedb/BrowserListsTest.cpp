// The lists of the browser's pages on small catalogues: brand fill and filter,
// grids, the Search of a page, search scopes and their candidates.
#include "app/codedb/BrowserCatalogues.h"
#include "app/codedb/CodeScopes.h"
#include "app/codedb/FilterRules.h"
#include "app/codedb/PageSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app;

const std::string kIgnored = " -.";

// Brands: 0 SONY, 1 PANASONIC, 2 PHILIPS, 3 MAGNAVOX (alias of PHILIPS),
// 4 Sony (its own run), 5 GHOST (first model past the end).
CodeCatalogue FactoryFixture() {
    CodeCatalogue db;
    db.DeviceTypes = {"TV", "VCR", "DVD"};
    db.Brands = {{"SONY", 0}, {"PANASONIC", 3}, {"PHILIPS", 5}, {"MAGNAVOX", 5}, {"Sony", 7}, {"GHOST", 99}};
    db.Models = {
        {0, "KV-21.A", 0, 10},  {0, "KV-29", 0, 11},   {0, "SLV-E1", 1, 20},
        {1, "TX-21", 0, 10},    {1, "NV-HD", 1, 21},   {2, "21PT", 0, 12},
        {2, "DVP-3142", 2, 30}, {4, "kv-2100", 0, 13}, {-1, "KV-21.C", 0, 14}, // no brand
    };
    BuildSearchNames(kIgnored, db);
    return db;
}

PageFilter Filter(const char* brand, const char* model, const SearchScope* scope = nullptr,
                  bool left = true) {
    PageFilter filter;
    filter.brand = FilterText(brand);
    filter.model = FilterText(model);
    filter.brandLeft = left;
    filter.types = AllTypesChecked(3);
    filter.scope = scope;
    return filter;
}

using TextList = std::vector<std::string>;

TextList Texts(const std::vector<BrandItem>& items) {
    TextList texts;
    for (const BrandItem& item : items)
        texts.push_back(item.text);
    return texts;
}

TEST(FactoryLists, BrandFillAndFilter) {
    const auto factory = BrandModelCatalogue::FromFactory(FactoryFixture());
    struct Case {
        const char* brand;
        const char* model; // "" runs the brand fill, else the brand filter
        bool left;
        TextList brands;
    };
    const Case cases[] = {
        {"", "", true, {"GHOST", "MAGNAVOX", "PANASONIC", "PHILIPS", "SONY", "Sony"}},
        {"son", "", true, {"SONY", "Sony"}},
        {"son", "", false, {"PANASONIC", "SONY", "Sony"}},
        {"", "kv21a", true, {"SONY"}},               // through the search name
        {"", "21pt", true, {"MAGNAVOX", "PHILIPS"}}, // a brand comes with its aliases
        {"phil", "21pt", true, {"PHILIPS"}},         // ... each only when it passes the brand rule
        {"", "kv21", true, {"SONY"}}, // Sony differs only in case: the first record's item stands
        {"", "kv210", true, {"Sony"}},
        {"", "kv-21.c", true, {}}, // a model without a brand lists nothing
    };
    for (const Case& c : cases) {
        const PageFilter filter = Filter(c.brand, c.model, nullptr, c.left);
        const auto items = *c.model ? factory.FilterBrands(filter) : factory.FillBrands(filter);
        EXPECT_EQ(Texts(items), c.brands) << c.brand << " / " << c.model;
    }
    // The collapsed item carries the brand record that was listed first.
    EXPECT_EQ(factory.FilterBrands(Filter("", "kv21")), (std::vector<BrandItem>{{"SONY", 0}}));
    EXPECT_EQ(factory.FilterBrands(Filter("", "kv210")), (std::vector<BrandItem>{{"Sony", 4}}));
}

TEST(FactoryLists, GridsFollowTheBrandsRun) {
    const auto factory = BrandModelCatalogue::FromFactory(FactoryFixture());
    PageFilter tvOnly = Filter("", "");
    tvOnly.types = {false, true, false, false};
    struct Case {
        int brand;
        PageFilter filter;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {0, Filter("", ""), {0, 1, 2}}, {0, Filter("", "kv"), {0, 1}}, {0, tvOnly, {0, 1}},
        {2, Filter("", ""), {5, 6}},    {3, Filter("", ""), {5, 6}}, // an alias shows its group's rows
        {4, Filter("", "kv"), {7}},     {5, Filter("", ""), {}},     // the first model lies past the end
        {-1, Filter("", ""), {}},       {6, Filter("", ""), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(factory.FillModels(c.brand, c.filter), c.rows) << c.brand;
}

TEST(FactoryLists, SearchAndRefillOfThePage) {
    const auto factory = BrandModelCatalogue::FromFactory(FactoryFixture());
    // Without a model filter (and without scope) the Search lists the brands, none selected.
    const PageLists empty = SearchPage(factory, Filter("son", ""));
    EXPECT_EQ(Texts(empty.brands), (TextList{"SONY", "Sony"}));
    EXPECT_EQ(empty.selected, -1);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(RefillPage(factory, Filter("son", ""), false), empty); // Reset

    const PageLists found = SearchPage(factory, Filter("", "kv2"));
    EXPECT_EQ(Texts(found.brands), (TextList{"SONY"}));
    EXPECT_EQ(found.selected, 0);
    EXPECT_EQ(found.rows, (std::vector<int>{0, 1}));

    const PageLists changedBrand = RefillPage(factory, Filter("son", ""), true);
    EXPECT_EQ(changedBrand.selected, 0);
    EXPECT_EQ(changedBrand.rows, (std::vector<int>{0, 1, 2}));
}

TEST(FactoryLists, ScopeRestrictsBrandsGridsAndCandidates) {
    const auto factory = BrandModelCatalogue::FromFactory(FactoryFixture());
    SearchScope scope;
    scope.setCodes({10, 30});
    // Codes without the scope on restrict nothing.
    EXPECT_EQ(factory.FillModels(1, Filter("", "", &scope)), (std::vector<int>{3, 4}));

    scope.setOn(true);
    // While the scope applies, the brand filter takes the models in scope, whatever M says.
    EXPECT_EQ(Texts(factory.FilterBrands(Filter("", "zzz", &scope))),
              (TextList{"MAGNAVOX", "PANASONIC", "PHILIPS", "SONY"}));
    EXPECT_EQ(factory.FillModels(1, Filter("", "", &scope)), (std::vector<int>{3}));
    EXPECT_EQ(factory.FillModels(0, Filter("", "kv29", &scope)), (std::vector<int>{})); // in scope but not M
    const PageLists search = SearchPage(factory, Filter("", "", &scope));
    EXPECT_EQ(search.selected, 0);
    EXPECT_EQ(search.rows, (std::vector<int>{6}));
    EXPECT_EQ(BuildFactoryScope(factory, Filter("", "", &scope)),
              (std::vector<SearchCandidate>{{0, 10, true}, {2, 30, true}}));

    // On without codes: no restriction.
    SearchScope emptyScope;
    emptyScope.setOn(true);
    EXPECT_EQ(factory.FillModels(1, Filter("", "", &emptyScope)), (std::vector<int>{3, 4}));
    // Off again: the codes stay for the next time.
    scope.setOn(false);
    EXPECT_EQ(scope.codes(), (std::vector<std::int32_t>{10, 30}));
    EXPECT_EQ(factory.FillModels(1, Filter("", "", &scope)), (std::vector<int>{3, 4}));
}

TEST(FactoryLists, TypingAndDeletingGiveWhatAFreshCatalogueGives) {
    // The catalogue keeps the model rule's results for the last M and narrows
    // them while M grows; a fresh catalogue works everything out anew.
    const CodeCatalogue db = FactoryFixture();
    const auto typing = BrandModelCatalogue::FromFactory(db);
    for (const char* typed :
         {"k", "kv", "kv2", "kv21", "kv2", "k", "", "v", "kv", "21", "21p", "kv-2", "kv-21.", "s"}) {
        const PageFilter filter = Filter("", typed);
        const auto fresh = BrandModelCatalogue::FromFactory(db);
        EXPECT_EQ(typing.FilterBrands(filter), fresh.FilterBrands(filter)) << typed;
        EXPECT_EQ(BuildFactoryScope(typing, filter), BuildFactoryScope(fresh, filter)) << typed;
    }
}

TEST(FactoryScope, OneCandidatePerCodeNumber) {
    // Ten models that share four code numbers.
    CodeCatalogue db;
    db.DeviceTypes = {"TV", "VCR", "DVD"};
    db.Brands = {{"ONE", 0}, {"TWO", 5}};
    const std::uint16_t codes[] = {5, 6, 5, 7, 8, 6, 5, 7, 8, 8};
    for (int m = 0; m < 10; ++m)
        db.Models.push_back(
            {m < 5 ? 0 : 1, "M" + std::to_string(m), static_cast<std::uint16_t>(m % 3), codes[m]});
    BuildSearchNames(kIgnored, db);
    const auto factory = BrandModelCatalogue::FromFactory(db);
    EXPECT_EQ(BuildFactoryScope(factory, Filter("", "")),
              (std::vector<SearchCandidate>{{0, 5, true}, {1, 6, true}, {0, 7, true}, {1, 8, true}}));
    // A code whose first model does not pass comes from the next one that does.
    PageFilter notTv = Filter("", "");
    notTv.types = {false, false, true, true};
    EXPECT_EQ(BuildFactoryScope(factory, notTv),
              (std::vector<SearchCandidate>{{1, 6, true}, {2, 5, true}, {1, 8, true}, {1, 7, true}}));
}

TEST(FactoryScope, FiltersOfThePage) {
    const auto factory = BrandModelCatalogue::FromFactory(FactoryFixture());
    struct Case {
        const char* brand;
        const char* model;
        std::vector<std::int32_t> codes;
    };
    const Case cases[] = {
        {"", "", {10, 11, 20, 21, 12, 30, 13}}, // every code with a brand, each once
        {"", "kv21", {10, 13}},
        {"magna", "", {12, 30}}, // the alias passes for its group
        {"son", "", {10, 11, 20, 13}},
        {"son", "dvp", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> codes;
        for (const SearchCandidate& candidate : BuildFactoryScope(factory, Filter(c.brand, c.model)))
            codes.push_back(candidate.GroupId);
        EXPECT_EQ(codes, c.codes) << c.brand << " / " << c.model;
    }
}

MyDatabaseItems MyDatabaseFixture() {
    const auto entry = [](const char* id, const char* device, const char* brand, const char* model) {
        MyDatabaseEntry e;
        e.Id = id;
        e.Device = device;
        e.Brand = brand;
        e.Model = model;
        return e;
    };
    return {entry("1", "TV", "SONY", "KV-21.A"), entry("2", "VCR", "PANASONIC", "NV-HD"),
            entry("3", "TV", "Sony", "kv-2100"),
            entry("65537", "TV", "SONY", "KV-29")}; // its code number is kept to 16 bits: 1 again
}

TEST(MyDatabaseLists, ModelNameRuleBrandsAndCandidates) {
    MyDatabaseCatalogue index;
    BuildMyDatabaseIndex(MyDatabaseFixture(), index);
    // Brands: 0 SONY (models 0, 1), 1 PANASONIC (2), 2 Sony (3).
    const auto mine = BrandModelCatalogue::FromMyDatabase(index, kIgnored);
    EXPECT_EQ(Texts(mine.FilterBrands(Filter("", "kv21a"))), (TextList{"SONY"})); // the second comparison
    EXPECT_EQ(mine.FillModels(0, Filter("", "kv21a")), (std::vector<int>{0}));
    EXPECT_EQ(Texts(mine.FilterBrands(Filter("", "kv"))), (TextList{"SONY"}));
    EXPECT_EQ(Texts(mine.FillBrands(Filter("son", ""))), (TextList{"SONY", "Sony"}));

    // One candidate per model, not merged by code number, each naming its entry.
    EXPECT_EQ(BuildMyScope(mine, Filter("", "")),
              (std::vector<SearchCandidate>{{0, 1, true}, {3, 1, true}, {1, 2, true}, {2, 3, true}}));
    EXPECT_EQ(BuildMyScope(mine, Filter("son", "kv")),
              (std::vector<SearchCandidate>{{0, 1, true}, {3, 1, true}, {2, 3, true}}));
    // The brand rule takes the model's own brand.
    EXPECT_EQ(BuildMyScope(mine, Filter("pana", "")), (std::vector<SearchCandidate>{{1, 2, true}}));

    SearchScope scope;
    scope.setCodes({1});
    scope.setOn(true);
    EXPECT_EQ(BuildMyScope(mine, Filter("", "nv", &scope)),
              (std::vector<SearchCandidate>{{0, 1, true}, {3, 1, true}}));
    EXPECT_EQ(Texts(SearchPage(mine, Filter("", "", &scope)).brands), (TextList{"SONY"}));
}

std::vector<online::ShareItem> ShareFixture() {
    return {{1, "TV", "SONY", "KV-21.A", "ann"},
            {2, "TV", "Sony", "KV-29", "bob"},
            {3, "DVD", "PANASONIC", "DMR-1", "cy"},
            {4, "tv", "SONY", "KV-21.B", "dan"},
            {5, "VCR ", "SONY", "SLV-1", "eve"}};
}

TEST(SharedLists, BrandsByTextAndGridsByExactBrand) {
    const ShareCatalogue shared(ShareFixture(), kIgnored);
    EXPECT_EQ(shared.typeCaptions(), (TextList{"TV", "DVD", "VCR"}));
    PageFilter filter = Filter("", "");
    filter.types = AllTypesChecked(3);
    EXPECT_EQ(Texts(shared.FillBrands(filter)), (TextList{"PANASONIC", "SONY"})); // Sony collapses into SONY
    // The brand filter compares the brand as stored: SON does not pass Sony.
    const ShareCatalogue onlyMixedCase({{2, "TV", "Sony", "KV-29", "bob"}}, kIgnored);
    EXPECT_EQ(Texts(onlyMixedCase.FillBrands(Filter("sony", ""))), TextList{});
    EXPECT_EQ(Texts(onlyMixedCase.FillBrands(Filter("", ""))), (TextList{"Sony"}));

    EXPECT_EQ(Texts(shared.FilterBrands(Filter("", "kv21"))), (TextList{"SONY"}));
    EXPECT_EQ(Texts(shared.FilterBrands(Filter("", "kv29"))), (TextList{"Sony"}));
    // The grid takes the items of the brand text exactly.
    EXPECT_EQ(shared.FillModels("SONY", filter), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(shared.FillModels("SONY", Filter("", "kv21b")), (std::vector<int>{3}));
    // The device "tv" is listed as TV; "VCR " as stored is not among the
    // captions, so no check keeps it out.
    PageFilter dvdOnly = filter;
    dvdOnly.types = {false, false, true, false};
    EXPECT_EQ(shared.FillModels("SONY", dvdOnly), (std::vector<int>{4}));
    dvdOnly.types = {false, true, false, false};
    EXPECT_EQ(shared.FillModels("SONY", dvdOnly), (std::vector<int>{0, 3, 4}));

    const PageLists search = SearchPage(shared, Filter("", "kv"));
    EXPECT_EQ(Texts(search.brands), (TextList{"SONY"}));
    EXPECT_EQ(search.rows, (std::vector<int>{0, 3}));
}

TEST(BrowserCatalogues, IgnoredCharactersRebuildSearchNamesAndCatalogues) {
    CodeCatalogue db = FactoryFixture();
    MyDatabaseCatalogue index;
    BuildMyDatabaseIndex(MyDatabaseFixture(), index);
    std::string ignoreChars;
    BuildSearchNames(ignoreChars, db);
    BrowserCatalogues catalogues(db, index, ignoreChars);
    catalogues.shareListLoaded(ShareFixture());
    const PageFilter kv21a = Filter("", "kv21a");
    EXPECT_TRUE(catalogues.factory().FilterBrands(kv21a).empty());
    EXPECT_TRUE(catalogues.myDatabase().FilterBrands(kv21a).empty());
    EXPECT_TRUE(catalogues.shared().FilterBrands(kv21a).empty());

    EXPECT_TRUE(catalogues.changeIgnoreChars(kIgnored));
    EXPECT_EQ(ignoreChars, kIgnored);
    EXPECT_EQ(db.SearchNames[0], "KV21A");
    EXPECT_EQ(Texts(catalogues.factory().FilterBrands(kv21a)), (TextList{"SONY"}));
    EXPECT_EQ(Texts(catalogues.myDatabase().FilterBrands(kv21a)), (TextList{"SONY"}));
    EXPECT_EQ(Texts(catalogues.shared().FilterBrands(kv21a)), (TextList{"SONY"}));
    EXPECT_FALSE(catalogues.changeIgnoreChars(kIgnored));
}

} // namespace
