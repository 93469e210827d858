/*
 * Turns a page's filter into the list of candidates a code search starts from, walking every model
 * once. ScopeSteps holds the per-model tests both pages share: a valid brand, the type rule, then
 * either scope membership or the cached model-rule results. Each builder then adds its own brand
 * test and record shape.
 */
#include "app/codedb/CodeScopes.h"

namespace app {

namespace {

// The steps both scopes take for a model, apart from the brand.
class ScopeSteps {
public:
    ScopeSteps(const BrandModelCatalogue& catalogue, const PageFilter& filter)
        : catalogue_(catalogue), filter_(filter), scoped_(filter.scopeApplies()),
          matches_(scoped_ || filter.model.empty() ? nullptr : &catalogue.matchesOf(filter.model)) {}

    bool pass(std::size_t m) const {
        const BrandModelCatalogue::Model& model = catalogue_.model(m);
        if (!catalogue_.validOwner(model) || !TypeRule(filter_.types, model.type))
            return false;
        if (scoped_)
            return filter_.scope->contains(model.code);
        return !matches_ || (*matches_)[m];
    }

private:
    const BrandModelCatalogue& catalogue_;
    const PageFilter& filter_;
    const bool scoped_;
    const std::vector<std::uint8_t>* matches_;
};

} // namespace

std::vector<SearchCandidate> BuildFactoryScope(const BrandModelCatalogue& factory, const PageFilter& filter) {
    // A group passes when any of its brands does.
    const std::vector<bool> brandPasses = factory.brandsPassing(filter);
    // A model counts when any brand of its alias group passes. For example, if brand 3 fails B but
    // brand 5, which shares its first model, passes, then brand 3's models still enter.
    std::vector<bool> groupPasses(factory.groupCount(), false);
    for (std::size_t b = 0; b < factory.brandCount(); ++b)
        if (brandPasses[b])
            groupPasses[factory.groupOf(b)] = true;

    const ScopeSteps steps(factory, filter);
    // One flag for each 16-bit code number keeps only the first passing model of each code; the
    // cast to uint16_t keeps every index within the 65536 slots.
    std::vector<bool> listed(1 << 16, false); // factory code numbers are 16 bits
    std::vector<SearchCandidate> candidates;
    for (std::size_t m = 0; m < factory.modelCount(); ++m) {
        const BrandModelCatalogue::Model& model = factory.model(m);
        const auto code = static_cast<std::size_t>(static_cast<std::uint16_t>(model.code));
        // steps.pass checks the owner before groupOf reads it, so this order of tests means an
        // invalid owner never indexes the group table.
        if (listed[code] || !steps.pass(m) ||
            !groupPasses[factory.groupOf(static_cast<std::size_t>(model.owner))])
            continue;
        listed[code] = true;
        candidates.push_back({model.type, model.code, true});
    }
    return candidates;
}

std::vector<SearchCandidate> BuildMyScope(const BrandModelCatalogue& myDatabase, const PageFilter& filter) {
    const std::vector<bool> brandPasses = myDatabase.brandsPassing(filter);
    const ScopeSteps steps(myDatabase, filter);
    std::vector<SearchCandidate> candidates;
    for (std::size_t m = 0; m < myDatabase.modelCount(); ++m) {
        const BrandModelCatalogue::Model& model = myDatabase.model(m);
        // Only the model's own brand counts here, and codes may repeat. pass runs first, so the
        // owner is valid before brandPasses is indexed.
        if (steps.pass(m) && brandPasses[static_cast<std::size_t>(model.owner)])
            candidates.push_back({model.entry, model.code, true});
    }
    return candidates;
}

} // namespace app
