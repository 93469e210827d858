#pragma once

#include "app/search/CandidateList.h"

#include <cstdint>
#include <vector>

// The browser's side of "Apply scope": a search hands back the code numbers of
// the candidates it lists, with the page they came from, and the browser limits
// that page's lists to them.
namespace app {

class SearchScopePort {
public:
    virtual ~SearchScopePort() = default;
    virtual void applySearchScope(CandidateSource source, const std::vector<std::int32_t>& codes) = 0;
};

} // namespace app
