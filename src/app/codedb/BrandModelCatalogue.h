#pragma once

#include "app/codedb/BrandList.h"
#include "app/codedb/PageFilter.h"
#include "app/codedb/TextPool.h"
#include "data/CodeLibrary.h"
#include "userdata/UserDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The brands and models of the My Database and factory pages, prepared once
// after loading so that a filter runs in one pass over the models: the brands'
// first models (a grid walks the run from there), the alias groups of brands
// that share their first model, the upper-cased names the rules compare and the
// brand list's keys and order. The factory catalogue takes the search names as
// they are; it is made again when they are rebuilt, as is the My Database
// catalogue when the ignored characters change.
namespace app {

class BrandModelCatalogue {
public:
    struct Model {
        std::int32_t owner = -1; // brand index; negative or past the brands: none
        std::int32_t type = 0;   // device type index
        std::int32_t code = 0;   // code number
        std::int32_t entry = 0;  // the code record (factory) or the user database entry
    };

    BrandModelCatalogue() = default;
    // The factory code list; the model rule compares the stored model name and
    // the model's search name.
    static BrandModelCatalogue FromFactory(const CodeCatalogue& db);
    // The user database index; the model rule compares the upper-cased model
    // name and that name without the ignored characters.
    static BrandModelCatalogue FromMyDatabase(const MyDatabaseCatalogue& index, std::string_view ignoreChars);

    std::size_t brandCount() const { return firstModels_.size(); }
    std::size_t modelCount() const { return models_.size(); }
    const Model& model(std::size_t m) const { return models_[m]; }
    bool validOwner(const Model& model) const {
        return model.owner >= 0 && static_cast<std::size_t>(model.owner) < brandCount();
    }

    // Every brand that passes the brand rule; none selected.
    std::vector<BrandItem> FillBrands(const PageFilter& filter) const;
    // The brands, with their alias brands, of the models that pass the scope
    // rule while a scope applies (else the model rule) and the type rule, each
    // brand once and only when it passes the brand rule.
    std::vector<BrandItem> FilterBrands(const PageFilter& filter) const;
    // The models of a brand's run that pass the type rule, the scope rule and,
    // with M, the model rule; in order. Empty for a brand without models.
    std::vector<int> FillModels(int brand, const PageFilter& filter) const;

    // The model rule for one model.
    bool modelMatches(std::size_t m, std::string_view filterModel) const;
    // The model rule for every model (1 = matches), worked out once for the
    // last M asked: a keystroke runs the page's Search and then the scope
    // refresh with the same M. When M extends the last one, only the models
    // that matched it are compared again. Main thread only.
    const std::vector<std::uint8_t>& matchesOf(std::string_view filterModel) const;
    // Per brand: passes the brand rule.
    std::vector<bool> brandsPassing(const PageFilter& filter) const;
    // The alias group of a brand: the brands that share its first model.
    std::size_t groupOf(std::size_t brand) const { return groupOfBrand_[brand]; }
    std::size_t groupCount() const { return groupStarts_.size() - 1; }

private:
    void addBrands(const std::vector<CatalogueBrand>& brands);
    void groupAliases();
    BrandItem itemOf(std::size_t brand) const;

    std::vector<Model> models_;
    TextPool firstMatchTexts_;  // per model
    TextPool secondMatchTexts_; // per model
    std::vector<std::int32_t> firstModels_;
    TextPool brandRuleTexts_; // upper-cased names
    BrandTexts brandTexts_;   // trimmed names
    std::vector<std::size_t> groupOfBrand_;
    std::vector<std::size_t> groupStarts_{0}; // into groupBrands_, one more than the groups
    std::vector<std::size_t> groupBrands_;
    mutable std::string matchedModel_;
    mutable std::vector<std::uint8_t> matches_;
};

} // namespace app
