/*
 * Holds one page's brands and models, from the factory catalogue or the My Database index, in flat
 * arrays indexed by brand and by model. Each model keeps its owner brand, device type, code number
 * and two texts that the model filter is matched against. FillBrands lists the brands passing the
 * brand filter. FilterBrands lists only the brands with a model passing the type, scope or model
 * filter, together with their aliases. FillModels lists one brand's rows. Model-filter results are
 * cached in matches_ and matchedModel_, so a longer filter typed after a shorter one rechecks only
 * the models that still match.
 */
#include "app/codedb/BrandModelCatalogue.h"

#include "app/codedb/FilterRules.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <unordered_map>

namespace app {

void BrandModelCatalogue::addBrands(const std::vector<CatalogueBrand>& brands) {
    std::vector<std::string> trimmed;
    trimmed.reserve(brands.size());
    brandRuleTexts_.reserve(brands.size(), brands.size() * 12);
    for (const CatalogueBrand& brand : brands) {
        firstModels_.push_back(brand.FirstModel);
        // The brand filter tests the upper-cased, untrimmed name, while the lists show the trimmed
        // one.
        brandRuleTexts_.add(platform::UpperCp936(brand.Name));
        trimmed.emplace_back(TrimBlanks(brand.Name));
    }
    // brandTexts_ is indexed by brand number, like firstModels_ and brandRuleTexts_.
    brandTexts_ = BrandTexts(trimmed);
    groupAliases();
}

// Brands that name the same first model form one alias group; its members are
// kept together, in brand order.
void BrandModelCatalogue::groupAliases() {
    // Group numbers follow the first appearance of each first model.
    std::unordered_map<std::int32_t, std::size_t> groupOfFirst;
    groupOfBrand_.resize(firstModels_.size());
    for (std::size_t b = 0; b < firstModels_.size(); ++b)
        groupOfBrand_[b] = groupOfFirst.try_emplace(firstModels_[b], groupOfFirst.size()).first->second;

    // A counting sort: firstModels {10,20,10} give groupOfBrand_ {0,1,0}, groupStarts_ {0,2,3}
    // after the prefix sums, and groupBrands_ {0,2,1}.
    groupStarts_.assign(groupOfFirst.size() + 1, 0);
    for (std::size_t group : groupOfBrand_)
        ++groupStarts_[group + 1];
    for (std::size_t g = 1; g < groupStarts_.size(); ++g)
        groupStarts_[g] += groupStarts_[g - 1];
    std::vector<std::size_t> next(groupStarts_.begin(), groupStarts_.end() - 1);
    groupBrands_.resize(firstModels_.size());
    for (std::size_t b = 0; b < firstModels_.size(); ++b)
        groupBrands_[next[groupOfBrand_[b]]++] = b;
}

BrandModelCatalogue BrandModelCatalogue::FromFactory(const CodeCatalogue& db) {
    BrandModelCatalogue catalogue;
    const std::size_t count = db.Models.size();
    catalogue.models_.reserve(count);
    catalogue.firstMatchTexts_.reserve(count, count * 12);
    catalogue.secondMatchTexts_.reserve(count, count * 12);
    for (std::size_t m = 0; m < count; ++m) {
        const CatalogueModel& model = db.Models[m];
        catalogue.models_.push_back(
            {model.Owner, model.DeviceType, model.CodeNumber, static_cast<std::int32_t>(m)});
        catalogue.firstMatchTexts_.add(model.Name);
        // Models beyond the end of SearchNames get an empty second text.
        catalogue.secondMatchTexts_.add(m < db.SearchNames.size() ? std::string_view(db.SearchNames[m]) : "");
    }
    catalogue.addBrands(db.Brands);
    return catalogue;
}

BrandModelCatalogue BrandModelCatalogue::FromMyDatabase(const MyDatabaseCatalogue& index,
                                                        std::string_view ignoreChars) {
    BrandModelCatalogue catalogue;
    const std::size_t count = index.Models.size();
    catalogue.models_.reserve(count);
    for (const MyDatabaseModel& model : index.Models) {
        catalogue.models_.push_back({model.Brand, model.Device, model.CodeNumber, model.Entry});
        // My Database models are matched against the upper and stripped forms that NameForms gives
        // for ignoreChars.
        const ModelNameForms forms = NameForms(model.Name, ignoreChars);
        catalogue.firstMatchTexts_.add(forms.upper);
        catalogue.secondMatchTexts_.add(forms.stripped);
    }
    catalogue.addBrands(index.Brands);
    return catalogue;
}

bool BrandModelCatalogue::modelMatches(std::size_t m, std::string_view filterModel) const {
    return MatchEither(firstMatchTexts_[m], secondMatchTexts_[m], filterModel);
}

const std::vector<std::uint8_t>& BrandModelCatalogue::matchesOf(std::string_view filterModel) const {
    // The cache is used only when it covers every model; it starts empty, so the first call always
    // computes.
    if (filterModel == matchedModel_ && matches_.size() == models_.size())
        return matches_;
    // When the new filter contains the last one, only models still marked are rechecked; for
    // example, after "TV", the filter "TV1" rechecks only the models that matched "TV".
    const bool narrowing =
        matches_.size() == models_.size() && platform::ContainsCp936(filterModel, matchedModel_);
    if (!narrowing)
        matches_.assign(models_.size(), 1);
    for (std::size_t m = 0; m < models_.size(); ++m)
        if (matches_[m])
            matches_[m] = modelMatches(m, filterModel);
    matchedModel_ = filterModel;
    return matches_;
}

std::vector<bool> BrandModelCatalogue::brandsPassing(const PageFilter& filter) const {
    std::vector<bool> passing(brandCount(), true);
    // An empty brand filter passes every brand.
    if (!filter.brand.empty())
        for (std::size_t b = 0; b < brandCount(); ++b)
            passing[b] = BrandFilterPasses(brandRuleTexts_[b], filter.brand, filter.brandLeft);
    return passing;
}

BrandItem BrandModelCatalogue::itemOf(std::size_t brand) const {
    return {std::string(brandTexts_.text(brand)), static_cast<int>(brand)};
}

std::vector<BrandItem> BrandModelCatalogue::FillBrands(const PageFilter& filter) const {
    const std::vector<bool> passing = brandsPassing(filter);
    std::vector<BrandItem> items;
    for (std::size_t b : brandTexts_.inOrder())
        if (passing[b])
            items.push_back(itemOf(b));
    return items;
}

std::vector<BrandItem> BrandModelCatalogue::FilterBrands(const PageFilter& filter) const {
    const std::vector<bool> passing = brandsPassing(filter);
    const bool scoped = filter.scopeApplies();
    // While a scope applies, the model filter is not consulted, and membership in the scope alone
    // decides.
    const std::vector<std::uint8_t>* matches = scoped ? nullptr : &matchesOf(filter.model);
    UniqueBrandList list(brandTexts_);
    // A group adds all it can the first time one of its models passes.
    std::vector<bool> groupDone(groupCount(), false);
    for (std::size_t m = 0; m < models_.size(); ++m) {
        if (!validOwner(models_[m]))
            continue;
        const auto owner = static_cast<std::size_t>(models_[m].owner);
        const std::size_t group = groupOfBrand_[owner];
        // Once any model of a group has passed, the group's later models are skipped.
        if (groupDone[group] || !TypeRule(filter.types, models_[m].type) ||
            !(scoped ? filter.scope->contains(models_[m].code) : (*matches)[m]))
            continue;
        groupDone[group] = true;
        // The owner is added only if it passes the brand filter, yet its aliases are still added
        // when they pass, so an alias can be listed through a model of a brand that was filtered
        // out.
        if (passing[owner])
            list.add(owner);
        for (std::size_t at = groupStarts_[group]; at < groupStarts_[group + 1]; ++at)
            if (const std::size_t alias = groupBrands_[at]; alias != owner && passing[alias])
                list.add(alias);
    }
    std::vector<BrandItem> items;
    // The result is in alphabetical order, whatever order the models came in.
    for (std::size_t b : list.sorted())
        items.push_back(itemOf(b));
    return items;
}

std::vector<int> BrandModelCatalogue::FillModels(int brand, const PageFilter& filter) const {
    std::vector<int> rows;
    // An out-of-range brand, an invalid first model or an owner below zero gives an empty list.
    if (brand < 0 || static_cast<std::size_t>(brand) >= brandCount())
        return rows;
    const std::int32_t first = firstModels_[static_cast<std::size_t>(brand)];
    if (first < 0 || static_cast<std::size_t>(first) >= models_.size())
        return rows;
    const std::int32_t owner = models_[static_cast<std::size_t>(first)].owner;
    if (owner < 0)
        return rows;
    // Walks from the first model while the owner stays the same. An alias brand that shares that
    // first model therefore gets the owner's rows.
    for (std::size_t m = static_cast<std::size_t>(first); m < models_.size() && models_[m].owner == owner;
         ++m) {
        const Model& model = models_[m];
        // An empty model filter passes every model of the brand; here the scope and the model
        // filter both apply.
        if (TypeRule(filter.types, model.type) && filter.scopePasses(model.code) &&
            (filter.model.empty() || modelMatches(m, filter.model)))
            rows.push_back(static_cast<int>(m));
    }
    return rows;
}

} // namespace app
