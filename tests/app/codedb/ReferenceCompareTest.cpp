// The prepared catalogues against the plain reference on a generated library,
// for a few thousand random filters: brand fill and filter, grids and scopes of
// every page.
#include "NaiveCodeDb.h"

#include "LargeLibrary.h"
#include "app/codedb/BrandModelCatalogue.h"
#include "app/codedb/CodeScopes.h"
#include "app/codedb/FilterRules.h"
#include "app/codedb/ShareCatalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace app;

// The three sources read from one generated library; shared is built from the user database's
// entries.
struct GeneratedSources {
    CodeCatalogue factory;
    MyDatabaseCatalogue myDatabase;
    std::vector<online::ShareItem> shared;
};

// A smaller library than the benchmark's, made by the same generator and read
// back through the loaders.
GeneratedSources LoadGenerated(std::uint64_t seed, const std::string& ignoreChars) {
    const tools::LargeLibrarySize size{.brands = 150,
                                       .models = 1500,
                                       .keyBlocks = 500,
                                       .keysPerBlock = 3,
                                       .userEntries = 200,
                                       .userKeys = 1};
    const tools::LargeLibraryFiles files = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(seed, size));
    GeneratedSources sources;
    // ASSERT macros cannot be used in a function that returns a value, so a failed load is
    // recorded with EXPECT and the test goes on with whatever was read.
    EXPECT_EQ(LoadRemoteDbBytes(files.remoteDb, sources.factory), kRemoteDbLoaded);
    // Search names are built with the same ignoreChars the factory test later uses; the test then
    // reads SearchNames[m] for every model index.
    BuildSearchNames(ignoreChars, sources.factory);
    MyDatabaseItems items;
    EXPECT_EQ(ReadMyDatabaseBytes(files.myDatabase, items), kMyDbLoaded);
    BuildMyDatabaseIndex(items, sources.myDatabase);
    // The user database's names stand in for a share list.
    for (std::size_t i = 0; i < items.size(); ++i)
        sources.shared.push_back(
            {static_cast<std::int32_t>(i + 1), items[i].Device, items[i].Brand, items[i].Model, "provider"});
    return sources;
}

std::vector<std::string> BrandNames(const std::vector<CatalogueBrand>& brands) {
    std::vector<std::string> names;
    for (const CatalogueBrand& brand : brands)
        names.push_back(brand.Name);
    return names;
}

// Draws filters from a seeded mt19937, so each run sees the same sequence. Brand and model texts
// are cut from real names, so many filters match something.
class RandomFilters {
public:
    RandomFilters(std::uint32_t seed, std::vector<std::string> brands, std::vector<std::string> models,
                  std::vector<std::int32_t> codes)
        : random_(seed), brands_(std::move(brands)), models_(std::move(models)), codes_(std::move(codes)) {}

    // Brand text is empty 35% of the time and model text 30%. Half the filters check every type;
    // the rest check type 0 with 10% odds and each other type with 60%.
    PageFilter next(std::size_t typeCount, bool withScope) {
        PageFilter filter;
        filter.brand = FilterText(typed(brands_, 35));
        filter.model = FilterText(typed(models_, 30));
        filter.brandLeft = chance(50);
        filter.types = AllTypesChecked(typeCount);
        if (chance(50))
            for (std::size_t t = 0; t < filter.types.size(); ++t)
                filter.types[t] = t > 0 ? chance(60) : chance(10);
        // Every scope is the one scope_ member, so the next call rewrites the scope an earlier
        // filter points to; each filter must be used before next is called again.
        filter.scope = withScope && chance(60) ? &nextScope() : nullptr;
        return filter;
    }

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
    // below(n) is uniform over 0 to n-1 and needs n of at least 1.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    // A part of a name as a user types it: any case, sometimes with blanks
    // around; empty now and then.
    std::string typed(const std::vector<std::string>& names, int emptyPercent) {
        // An empty chosen name also yields empty text.
        if (names.empty() || chance(emptyPercent))
            return {};
        const std::string& name = names[below(names.size())];
        if (name.empty())
            return {};
        // The part starts at the beginning or at a random byte and is 1 to 4 bytes long, cut short
        // at the name's end: "SONY" from 2 with length 4 gives "NY".
        const std::size_t start = chance(50) ? 0 : below(name.size());
        std::string part = name.substr(start, 1 + below(4));
        // Only ASCII capitals are lowered; other bytes stay as they are.
        if (chance(40))
            for (char& c : part)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        // Blanks on both sides exercise the trimming in the brand and model rules.
        return chance(10) ? " " + part + " " : part;
    }

    SearchScope& nextScope() {
        std::vector<std::int32_t> codes;
        // One scope in ten has no codes. Codes come from real models 90% of the time, otherwise
        // from -2 to 69997, so codes no model has and negative ones appear too.
        const std::size_t count = chance(10) ? 0 : below(60);
        for (std::size_t c = 0; c < count; ++c)
            codes.push_back(chance(90) ? codes_[below(codes_.size())]
                                       : static_cast<std::int32_t>(below(70000)) - 2);
        scope_.setCodes(codes);
        // A quarter of the scopes are off while still holding codes, which must then count as no
        // scope.
        scope_.setOn(chance(75));
        return scope_;
    }

    std::mt19937 random_;
    std::vector<std::string> brands_, models_;
    std::vector<std::int32_t> codes_;
    SearchScope scope_;
};

// Counts the rounds whose lists held something, so that a generator or filter
// change cannot leave the comparison with nothing to compare.
struct Coverage {
    int brands = 0;
    int rows = 0;
    int candidates = 0;
    // For 800 rounds the bars are more than 200 rounds with brands, 160 with rows and 200 with
    // candidates.
    void expectFound(int rounds) const {
        EXPECT_GT(brands, rounds / 4);
        EXPECT_GT(rows, rounds / 5);
        EXPECT_GT(candidates, rounds / 4);
    }
};

// Brand indices to fill grids for: the first items of the list and a few others.
std::vector<int> GridBrands(const std::vector<BrandItem>& list, RandomFilters& random,
                            std::size_t brandCount) {
    // The picks are up to three brands from the front of the filtered list plus one random index
    // from -1 to brandCount: below(brandCount + 2) gives 0 to brandCount + 1, minus one. Both
    // invalid ends are covered.
    std::vector<int> brands;
    for (std::size_t i = 0; i < list.size() && i < 3; ++i)
        brands.push_back(list[i].brand);
    brands.push_back(static_cast<int>(random.below(brandCount + 2)) - 1);
    return brands;
}

// The lists of the My Database or factory page and of the reference, compared
// for the given number of random filters.
struct PageReference {
    std::function<std::vector<BrandItem>(const PageFilter&)> fillBrands, filterBrands;
    std::function<std::vector<int>(int, const PageFilter&)> fillModels;
    std::function<std::vector<SearchCandidate>(const PageFilter&)> scope;
};
using ScopeBuilder = std::vector<SearchCandidate> (*)(const BrandModelCatalogue&, const PageFilter&);

// Each round compares the brand fill, the brand filter, grids for the chosen brands and the scope.
// The first mismatch ends the page through ASSERT; the trace names the round and the typed texts.
void ComparePage(const BrandModelCatalogue& catalogue, ScopeBuilder buildScope,
                 const PageReference& reference, RandomFilters& random, std::size_t types, int rounds) {
    Coverage coverage;
    for (int round = 0; round < rounds; ++round) {
        const PageFilter filter = random.next(types, true);
        SCOPED_TRACE("round " + std::to_string(round) + " B=" + filter.brand + " M=" + filter.model);
        ASSERT_EQ(catalogue.FillBrands(filter), reference.fillBrands(filter));
        const auto filtered = catalogue.FilterBrands(filter);
        ASSERT_EQ(filtered, reference.filterBrands(filter));
        coverage.brands += !filtered.empty();
        // Grid brands come from the filtered list, so most of them are brands the filter lets
        // through.
        for (int brand : GridBrands(filtered, random, catalogue.brandCount())) {
            const auto rows = catalogue.FillModels(brand, filter);
            ASSERT_EQ(rows, reference.fillModels(brand, filter)) << brand;
            coverage.rows += !rows.empty();
        }
        const auto candidates = buildScope(catalogue, filter);
        ASSERT_EQ(candidates, reference.scope(filter));
        coverage.candidates += !candidates.empty();
    }
    coverage.expectFound(rounds);
}

TEST(ReferenceCompare, FactoryPage) {
    const std::string ignoreChars = " -.";
    const GeneratedSources sources = LoadGenerated(7, ignoreChars);
    const CodeCatalogue& db = sources.factory;
    std::vector<std::string> models;
    std::vector<std::int32_t> codes;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        // Odd models give their raw names and even ones their search names, so filters are cut
        // from both forms.
        models.push_back(m % 2 ? db.Models[m].Name : db.SearchNames[m]);
        codes.push_back(db.Models[m].CodeNumber);
    }
    RandomFilters random(11, BrandNames(db.Brands), models, codes);
    const PageReference reference{
        [&](const PageFilter& f) { return naive::FillFactoryBrands(db, f); },
        [&](const PageFilter& f) { return naive::FilterFactoryBrands(db, f); },
        [&](int brand, const PageFilter& f) { return naive::FillFactoryModels(db, brand, f); },
        [&](const PageFilter& f) { return naive::BuildFactoryScope(db, f); },
    };
    // BuildFactoryScope here is app's scope builder, found through the using-directive, not
    // naive::BuildFactoryScope.
    ComparePage(BrandModelCatalogue::FromFactory(db), BuildFactoryScope, reference, random,
                db.DeviceTypes.size(), 800);
}

TEST(ReferenceCompare, MyDatabasePage) {
    // The page is checked once with blanks, dashes and dots ignored and once with nothing ignored;
    // each pass loads its own sources.
    for (const std::string ignoreChars : {" -.", ""}) {
        const GeneratedSources sources = LoadGenerated(8, ignoreChars);
        const MyDatabaseCatalogue& index = sources.myDatabase;
        std::vector<std::string> models;
        std::vector<std::int32_t> codes;
        for (const MyDatabaseModel& model : index.Models) {
            models.push_back(model.Name);
            codes.push_back(model.CodeNumber);
        }
        RandomFilters random(12, BrandNames(index.Brands), models, codes);
        const PageReference reference{
            [&](const PageFilter& f) { return naive::FillMyBrands(index, f); },
            [&](const PageFilter& f) { return naive::FilterMyBrands(index, ignoreChars, f); },
            [&](int brand, const PageFilter& f) { return naive::FillMyModels(index, ignoreChars, brand, f); },
            [&](const PageFilter& f) { return naive::BuildMyScope(index, ignoreChars, f); },
        };
        ComparePage(BrandModelCatalogue::FromMyDatabase(index, ignoreChars), BuildMyScope, reference, random,
                    index.Devices.size(), 400);
    }
}

TEST(ReferenceCompare, SharedPage) {
    const std::string ignoreChars = " -.";
    const GeneratedSources sources = LoadGenerated(9, ignoreChars);
    const std::vector<online::ShareItem>& items = sources.shared;
    // The caption lists are compared first, because the type checks of every filter are indexed by
    // them.
    const ShareCatalogue shared(items, ignoreChars);
    ASSERT_EQ(shared.typeCaptions(), naive::ShareTypes(items));
    std::vector<std::string> brands, models;
    for (const online::ShareItem& item : items) {
        brands.push_back(item.Brand);
        models.push_back(item.Model);
    }
    // codes_ stays empty; next is called here with withScope false, so nextScope never draws from
    // it.
    RandomFilters random(13, brands, models, {});
    Coverage coverage;
    const int rounds = 500;
    for (int round = 0; round < rounds; ++round) {
        const PageFilter filter = random.next(shared.typeCaptions().size(), false);
        SCOPED_TRACE("round " + std::to_string(round) + " B=" + filter.brand + " M=" + filter.model);
        ASSERT_EQ(shared.FillBrands(filter), naive::FillShareBrands(items, filter));
        const auto filtered = shared.FilterBrands(filter);
        ASSERT_EQ(filtered, naive::FilterShareBrands(items, ignoreChars, filter));
        coverage.brands += !filtered.empty();
        // The grid is filled for one random item's exact brand text and, when the filter listed
        // any brand, for the first listed brand.
        std::vector<std::string> gridBrands{items[random.below(items.size())].Brand};
        if (!filtered.empty())
            gridBrands.push_back(filtered.front().text);
        for (const std::string& brand : gridBrands) {
            const auto rows = shared.FillModels(brand, filter);
            ASSERT_EQ(rows, naive::FillShareModels(items, ignoreChars, brand, filter));
            coverage.rows += !rows.empty();
        }
    }
    // Setting the count to the rounds lets expectFound's candidate check pass.
    coverage.candidates = rounds; // the shared page has no scope
    coverage.expectFound(rounds);
}

} // namespace
