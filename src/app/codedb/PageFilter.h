#pragma once

#include "app/codedb/SearchScope.h"
#include "app/codedb/TypeChecks.h"

#include <string>

// The page numbers of the code database browser.
namespace app {

enum class BrowserPage { MyDatabase = 0, Factory = 1, Shared = 2 };

// What the lists of a page are filtered by.
struct PageFilter {
    std::string brand; // B, as FilterText gives it
    std::string model; // M, as FilterText gives it
    bool brandLeft = true;
    TypeChecks types;
    // The search scope (My Database and factory pages); none is no scope.
    const SearchScope* scope = nullptr;

    bool scopeOn() const { return scope && scope->isOn(); }
    bool scopeApplies() const { return scope && scope->applies(); }
    bool scopePasses(std::int32_t code) const { return !scope || scope->passes(code); }
};

} // namespace app
