/*
 * Works out each page's brand lists, model grids and search candidates by direct linear scans over
 * the factory catalogue, the My Database index or the share items, applying the app's own rules
 * (BrandRule, TypeRule, the model matchers, the share rules). Brand lists are built item by item
 * through InsertSorted, which keeps them in case-insensitive order, or through AddUnlisted, which
 * also drops case-insensitive repeats. A scope counts only when set, switched on and holding
 * codes. It replaces the model text when brands are filtered or candidates built, but a model grid
 * needs both the scope and the model text to pass. Model grids walk the run of models that starts
 * at a brand's FirstModel. Brand items carry the brand's index in the source vector, or -1 for
 * share items.
 */
#include "NaiveCodeDb.h"

#include "app/codedb/FilterRules.h"
#include "app/codedb/TypeChecks.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace naive {

namespace {

using app::BrandItem;
using app::PageFilter;

// Both sides are uppercased with the CP936 codec before comparing, so "tv" and "TV" count as
// equal; ListedType relies on this.
bool SameText(const std::string& a, const std::string& b) {
    return platform::UpperCp936(a) == platform::UpperCp936(b);
}

// A sorted list box: each item goes behind every item that does not sort after it.
void InsertSorted(std::vector<BrandItem>& list, BrandItem item) {
    // The key is computed once. The loop steps past every item whose key is not greater, so equal
    // keys keep arrival order: inserting "b" into A, B gives key "B", steps past A and past B (not
    // "B" < "B"), and lands at the end, after "B".
    const std::string key = platform::UpperCp936(item.text);
    auto at = list.begin();
    while (at != list.end() && !(key < platform::UpperCp936(at->text)))
        ++at;
    list.insert(at, std::move(item));
}

// A list that adds a text only when no item has it yet, letter case ignored.
void AddUnlisted(std::vector<BrandItem>& list, BrandItem item) {
    // The first spelling wins: with "Sony" listed, a later "SONY" is dropped and the item keeps
    // the first one's brand index.
    const std::string key = platform::UpperCp936(item.text);
    for (const BrandItem& listed : list)
        if (platform::UpperCp936(listed.text) == key)
            return;
    InsertSorted(list, std::move(item));
}

// An on scope with an empty code list behaves as no scope, so the model text rule applies again.
bool ScopeApplies(const PageFilter& filter) {
    return filter.scope && filter.scope->isOn() && !filter.scope->codes().empty();
}

// Precondition: filter.scope is non-null; every caller reaches this only after ScopeApplies
// returned true, directly or through the short-circuit in ScopeRule.
bool InScope(const PageFilter& filter, std::int32_t code) {
    const auto& codes = filter.scope->codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool ScopeRule(const PageFilter& filter, std::int32_t code) {
    return !ScopeApplies(filter) || InScope(filter, code);
}

// The trimmed text is copied into an owned string; brand rules still see the untrimmed name, only
// the listed text is trimmed.
std::string Trimmed(const std::string& text) {
    return std::string(TrimBlanks(text));
}

// FillBrands ignores the model text, types and scope: every brand whose name passes the brand text
// rule is listed under its own index b.
template <typename Brand>
std::vector<BrandItem> FillBrands(const std::vector<Brand>& brands, const PageFilter& filter) {
    std::vector<BrandItem> list;
    for (std::size_t b = 0; b < brands.size(); ++b)
        if (app::BrandRule(brands[b].Name, filter.brand, filter.brandLeft))
            InsertSorted(list, {Trimmed(brands[b].Name), static_cast<int>(b)});
    return list;
}

// Rejects negative owners and owners at or past the end, e.g. -1 or brands.size().
bool ValidBrand(std::int32_t brand, std::size_t brands) {
    return brand >= 0 && static_cast<std::size_t>(brand) < brands;
}

// The models of a brand's run, in order.
template <typename Model>
std::vector<int> RunOf(const std::vector<CatalogueBrand>& brands, const std::vector<Model>& models, int brand,
                       std::int32_t Model::*owner) {
    // Returns an empty run when the brand index, its FirstModel or that model's owner is out of
    // range. Otherwise it takes consecutive models while their owner equals the first model's
    // owner, which need not be the brand itself. Example: FirstModel 10, models 10 to 12 owned by
    // 4 and model 13 by 5 gives {10, 11, 12}.
    std::vector<int> run;
    if (brand < 0 || static_cast<std::size_t>(brand) >= brands.size())
        return run;
    const std::int32_t first = brands[static_cast<std::size_t>(brand)].FirstModel;
    if (first < 0 || static_cast<std::size_t>(first) >= models.size() ||
        models[static_cast<std::size_t>(first)].*owner < 0)
        return run;
    for (std::size_t m = static_cast<std::size_t>(first);
         m < models.size() && models[m].*owner == models[static_cast<std::size_t>(first)].*owner; ++m)
        run.push_back(static_cast<int>(m));
    return run;
}

// SearchNames may be shorter than Models; a missing entry reads as an empty name.
std::string SearchName(const CodeCatalogue& db, std::size_t m) {
    return m < db.SearchNames.size() ? db.SearchNames[m] : std::string();
}

// The factory model text is matched against both the model's name and its prepared search name.
bool FactoryModelRule(const CodeCatalogue& db, std::size_t m, const PageFilter& filter) {
    return app::MatchFactoryModel(db.Models[m].Name, SearchName(db, m), filter.model);
}

// The brand and every brand with the same first model, brand first.
std::vector<std::size_t> AliasGroup(const CodeCatalogue& db, std::size_t brand) {
    // The owner comes first, then the other brands sharing its FirstModel in index order; each of
    // them can put the same models under another brand name.
    std::vector<std::size_t> group{brand};
    for (std::size_t b = 0; b < db.Brands.size(); ++b)
        if (b != brand && db.Brands[b].FirstModel == db.Brands[brand].FirstModel)
            group.push_back(b);
    return group;
}

// Returns the index of the first caption equal to the device ignoring case, or -1 when none is.
int ListedType(const std::vector<std::string>& types, const std::string& device) {
    for (std::size_t t = 0; t < types.size(); ++t)
        if (SameText(types[t], device))
            return static_cast<int>(t);
    return -1;
}

} // namespace

std::vector<BrandItem> FillFactoryBrands(const CodeCatalogue& db, const PageFilter& filter) {
    return FillBrands(db.Brands, filter);
}

// A brand is listed when at least one model passes the scope or model rule, the type rule and the
// owner check, and the brand itself passes the brand text rule.
std::vector<BrandItem> FilterFactoryBrands(const CodeCatalogue& db, const PageFilter& filter) {
    std::vector<BrandItem> list;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        const CatalogueModel& model = db.Models[m];
        // Unlike the grid and the scope builder, the model rule is called here even for an empty
        // model text; its own answer then decides.
        const bool passes =
            ScopeApplies(filter) ? InScope(filter, model.CodeNumber) : FactoryModelRule(db, m, filter);
        if (!passes || !app::TypeRule(filter.types, model.DeviceType) ||
            !ValidBrand(model.Owner, db.Brands.size()))
            continue;
        // Every brand of the owner's alias group is offered, so a model listed under two brand
        // names lists both.
        for (std::size_t b : AliasGroup(db, static_cast<std::size_t>(model.Owner)))
            if (app::BrandRule(db.Brands[b].Name, filter.brand, filter.brandLeft))
                AddUnlisted(list, {Trimmed(db.Brands[b].Name), static_cast<int>(b)});
    }
    return list;
}

// Rows are model indices of the brand's run that pass the type rule, the scope rule and, when
// model text was typed, the model rule.
std::vector<int> FillFactoryModels(const CodeCatalogue& db, int brand, const PageFilter& filter) {
    std::vector<int> rows;
    for (int m : RunOf(db.Brands, db.Models, brand, &CatalogueModel::Owner)) {
        const CatalogueModel& model = db.Models[static_cast<std::size_t>(m)];
        if (app::TypeRule(filter.types, model.DeviceType) && ScopeRule(filter, model.CodeNumber) &&
            (filter.model.empty() || FactoryModelRule(db, static_cast<std::size_t>(m), filter)))
            rows.push_back(m);
    }
    return rows;
}

std::vector<app::SearchCandidate> BuildFactoryScope(const CodeCatalogue& db, const PageFilter& filter) {
    std::vector<app::SearchCandidate> candidates;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        const CatalogueModel& model = db.Models[m];
        // Only one candidate per code number. The check looks at candidates already pushed, so a
        // model that fails the later tests does not block a later model with the same code.
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](const app::SearchCandidate& c) { return c.GroupId == model.CodeNumber; }))
            continue;
        // A scope replaces the model text; with no scope an empty model text lets every model
        // through.
        if (ScopeApplies(filter) ? !InScope(filter, model.CodeNumber)
                                 : !filter.model.empty() && !FactoryModelRule(db, m, filter))
            continue;
        if (!app::TypeRule(filter.types, model.DeviceType) || !ValidBrand(model.Owner, db.Brands.size()))
            continue;
        // The brand is tested only when brand text was typed, and passes when any name of the
        // alias group matches.
        if (!filter.brand.empty()) {
            const auto group = AliasGroup(db, static_cast<std::size_t>(model.Owner));
            if (std::none_of(group.begin(), group.end(), [&](std::size_t b) {
                    return app::BrandRule(db.Brands[b].Name, filter.brand, filter.brandLeft);
                }))
                continue;
        }
        // The candidate takes the model's DeviceType and CodeNumber, with its third field set to
        // true.
        candidates.push_back({model.DeviceType, model.CodeNumber, true});
    }
    return candidates;
}

std::vector<BrandItem> FillMyBrands(const MyDatabaseCatalogue& index, const PageFilter& filter) {
    return FillBrands(index.Brands, filter);
}

std::vector<BrandItem> FilterMyBrands(const MyDatabaseCatalogue& index, const std::string& ignoreChars,
                                      const PageFilter& filter) {
    std::vector<BrandItem> list;
    // As on the factory page, a scope replaces the model text; the model name match skips the
    // characters in ignoreChars.
    for (const MyDatabaseModel& model : index.Models) {
        const bool passes = ScopeApplies(filter) ? InScope(filter, model.CodeNumber)
                                                 : app::MatchModelName(model.Name, filter.model, ignoreChars);
        if (!passes || !app::TypeRule(filter.types, model.Device) ||
            !ValidBrand(model.Brand, index.Brands.size()))
            continue;
        // Brands of the index never share a first model: each is its own group.
        for (std::size_t b = 0; b < index.Brands.size(); ++b)
            if (index.Brands[b].FirstModel ==
                    index.Brands[static_cast<std::size_t>(model.Brand)].FirstModel &&
                app::BrandRule(index.Brands[b].Name, filter.brand, filter.brandLeft))
                AddUnlisted(list, {Trimmed(index.Brands[b].Name), static_cast<int>(b)});
    }
    return list;
}

// Same shape as FillFactoryModels, but model ownership is read from MyDatabaseModel::Brand and the
// model text is matched with ignoreChars.
std::vector<int> FillMyModels(const MyDatabaseCatalogue& index, const std::string& ignoreChars, int brand,
                              const PageFilter& filter) {
    std::vector<int> rows;
    for (int m : RunOf(index.Brands, index.Models, brand, &MyDatabaseModel::Brand)) {
        const MyDatabaseModel& model = index.Models[static_cast<std::size_t>(m)];
        if (app::TypeRule(filter.types, model.Device) && ScopeRule(filter, model.CodeNumber) &&
            (filter.model.empty() || app::MatchModelName(model.Name, filter.model, ignoreChars)))
            rows.push_back(m);
    }
    return rows;
}

std::vector<app::SearchCandidate> BuildMyScope(const MyDatabaseCatalogue& index,
                                               const std::string& ignoreChars, const PageFilter& filter) {
    std::vector<app::SearchCandidate> candidates;
    // No merging by code number here: each passing model adds its own candidate, built from its
    // Entry.
    for (const MyDatabaseModel& model : index.Models) {
        if (ScopeApplies(filter)
                ? !InScope(filter, model.CodeNumber)
                : !filter.model.empty() && !app::MatchModelName(model.Name, filter.model, ignoreChars))
            continue;
        if (!app::TypeRule(filter.types, model.Device) || !ValidBrand(model.Brand, index.Brands.size()))
            continue;
        // The brand rule runs even when the brand text is empty; the factory builder skips it in
        // that case.
        if (!app::BrandRule(index.Brands[static_cast<std::size_t>(model.Brand)].Name, filter.brand,
                            filter.brandLeft))
            continue;
        candidates.push_back({model.Entry, model.CodeNumber, true});
    }
    return candidates;
}

// Distinct device captions in order of first appearance, trimmed, compared ignoring case: "TV", "
// tv ", "Audio" give {"TV", "Audio"}.
std::vector<std::string> ShareTypes(const std::vector<online::ShareItem>& items) {
    std::vector<std::string> types;
    for (const online::ShareItem& item : items)
        if (ListedType(types, Trimmed(item.Device)) < 0)
            types.push_back(Trimmed(item.Device));
    return types;
}

// Share brands are listed by their untrimmed text with index -1, since there is no brand vector to
// point into.
std::vector<BrandItem> FillShareBrands(const std::vector<online::ShareItem>& items,
                                       const PageFilter& filter) {
    std::vector<BrandItem> list;
    for (const online::ShareItem& item : items)
        if (app::ShareBrandRule(item.Brand, filter.brand, filter.brandLeft))
            AddUnlisted(list, {item.Brand, -1});
    return list;
}

std::vector<BrandItem> FilterShareBrands(const std::vector<online::ShareItem>& items,
                                         const std::string& ignoreChars, const PageFilter& filter) {
    const std::vector<std::string> types = ShareTypes(items);
    std::vector<BrandItem> list;
    // The type rule receives the item's position in the caption list, or -1 when its device is not
    // listed; the model rule is applied even with an empty model text.
    for (const online::ShareItem& item : items)
        if (app::ShareTypeRule(filter.types, ListedType(types, item.Device)) &&
            app::MatchModelName(item.Model, filter.model, ignoreChars) &&
            app::ShareBrandRule(item.Brand, filter.brand, filter.brandLeft))
            AddUnlisted(list, {item.Brand, -1});
    return list;
}

// The grid's brand is matched against item.Brand with plain, case-sensitive string equality.
std::vector<int> FillShareModels(const std::vector<online::ShareItem>& items, const std::string& ignoreChars,
                                 const std::string& brand, const PageFilter& filter) {
    const std::vector<std::string> types = ShareTypes(items);
    std::vector<int> rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const online::ShareItem& item = items[i];
        if (item.Brand == brand && app::ShareTypeRule(filter.types, ListedType(types, item.Device)) &&
            (filter.model.empty() || app::MatchModelName(item.Model, filter.model, ignoreChars)))
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

} // namespace naive
