#pragma once

#include "app/codedb/BrandList.h"
#include "app/codedb/BrandModelCatalogue.h"
#include "app/codedb/PageFilter.h"
#include "app/codedb/ShareCatalogue.h"

#include <vector>

// A page's brand list and grid as the browser's buttons and filters refill
// them.
namespace app {

struct PageLists {
    std::vector<BrandItem> brands;
    int selected = -1;     // the selected brand item; -1 for none
    std::vector<int> rows; // the grid: models of the catalogue, or items of the share list
    bool operator==(const PageLists&) const = default;
};

// The Search of a page: with M, or on the My Database and factory pages while
// the scope is on, the brand filter with its first brand selected and that
// brand's grid; otherwise every brand that passes the brand rule, none
// selected, and so an empty grid.
PageLists SearchPage(const BrandModelCatalogue& catalogue, const PageFilter& filter);
PageLists SearchPage(const ShareCatalogue& catalogue, const PageFilter& filter);

// The brand fill, the first brand selected when asked and there is one, and the
// grid of the selected brand (Reset asks for none, a change of the brand filter
// for the first).
PageLists RefillPage(const BrandModelCatalogue& catalogue, const PageFilter& filter, bool selectFirst);
PageLists RefillPage(const ShareCatalogue& catalogue, const PageFilter& filter, bool selectFirst);

// The grid of a brand item of the page's list.
std::vector<int> FillRows(const BrandModelCatalogue& catalogue, const BrandItem& brand,
                          const PageFilter& filter);
std::vector<int> FillRows(const ShareCatalogue& catalogue, const BrandItem& brand, const PageFilter& filter);

} // namespace app
