#pragma once

#include "app/codedb/BrandModelCatalogue.h"
#include "app/codedb/PageFilter.h"

#include <cstdint>
#include <vector>

// The candidates a code search starts from: the codes of the factory or My
// Database page under the page's current filters.
namespace app {

struct SearchCandidate {
    // Factory: the device type of the code. My Database: the index of the
    // entry in the user database file.
    std::int32_t ItemIndex = 0;
    // The code number: for the factory it names the code's key block.
    std::int32_t GroupId = 0;
    // Passed the last result filter of the search.
    bool Match = true;
    bool operator==(const SearchCandidate&) const = default;
};

// The factory candidates, one per code number (the first model that passes
// gives it), in model order: each model that passes the scope rule while a
// scope applies, or else with M the factory model rule; that passes the type
// rule, has a valid brand and, with B, a brand of its alias group that passes
// the brand rule.
std::vector<SearchCandidate> BuildFactoryScope(const BrandModelCatalogue& factory, const PageFilter& filter);

// The My Database candidates, one per model (not merged by code number), by the
// same steps with the model-name rule and the model's own brand.
std::vector<SearchCandidate> BuildMyScope(const BrandModelCatalogue& myDatabase, const PageFilter& filter);

} // namespace app
