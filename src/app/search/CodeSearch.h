#pragma once

#include "app/search/CandidateList.h"
#include "app/search/SearchScopePort.h"

#include <vector>

// A code search as the browser's search panel holds it: the panel hands it the
// candidates of the browser's page, tells it when the browser's selection may
// have changed, and receives the scope it hands back.
namespace app {

class CodeSearch {
public:
    // The panel deletes a search before it makes the next one: a search stops
    // whatever it runs (stepping, learning) before its destructor returns.
    virtual ~CodeSearch() = default;

    // The candidates of the browser's page `source`; the search refreshes its
    // result list on them.
    virtual void setCandidates(CandidateSource source, std::vector<SearchCandidate> candidates) = 0;
    // The receiver of "Apply scope"; none until set.
    virtual void setScopePort(SearchScopePort* scope) = 0;
    // The browser's page, rows or current row changed.
    virtual void browserSelectionChanged() {}
};

} // namespace app
