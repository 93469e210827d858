/*
 * Assembles a page's brand list, selection and grid from either catalogue type. The templates work
 * over both because each catalogue offers FillBrands and FilterBrands, and FillRows has an
 * overload for each. The overloads pass the brand index or the brand's text respectively.
 */
#include "app/codedb/PageSearch.h"

namespace app {

namespace {

template <typename Catalogue>
PageLists WithBrands(const Catalogue& catalogue, std::vector<BrandItem> brands, bool selectFirst,
                     const PageFilter& filter) {
    PageLists lists;
    lists.brands = std::move(brands);
    // When a selection is asked for but there are no brands, selected stays -1 and the rows stay
    // empty.
    if (selectFirst && !lists.brands.empty()) {
        lists.selected = 0;
        lists.rows = FillRows(catalogue, lists.brands.front(), filter);
    }
    return lists;
}

template <typename Catalogue>
PageLists Search(const Catalogue& catalogue, const PageFilter& filter, bool scopeOn) {
    // A model filter or an active scope narrows the brands to those with passing models, so
    // selecting the first brand fills the grid. Otherwise the plain brand list leaves the grid
    // empty until a brand is picked.
    if (!filter.model.empty() || scopeOn)
        return WithBrands(catalogue, catalogue.FilterBrands(filter), true, filter);
    return WithBrands(catalogue, catalogue.FillBrands(filter), false, filter);
}

} // namespace

std::vector<int> FillRows(const BrandModelCatalogue& catalogue, const BrandItem& brand,
                          const PageFilter& filter) {
    return catalogue.FillModels(brand.brand, filter);
}

std::vector<int> FillRows(const ShareCatalogue& catalogue, const BrandItem& brand, const PageFilter& filter) {
    return catalogue.FillModels(brand.text, filter);
}

PageLists SearchPage(const BrandModelCatalogue& catalogue, const PageFilter& filter) {
    return Search(catalogue, filter, filter.scopeOn());
}

PageLists SearchPage(const ShareCatalogue& catalogue, const PageFilter& filter) {
    // The shared page has no scope, so only M decides between filtering and filling.
    return Search(catalogue, filter, false);
}

PageLists RefillPage(const BrandModelCatalogue& catalogue, const PageFilter& filter, bool selectFirst) {
    return WithBrands(catalogue, catalogue.FillBrands(filter), selectFirst, filter);
}

PageLists RefillPage(const ShareCatalogue& catalogue, const PageFilter& filter, bool selectFirst) {
    return WithBrands(catalogue, catalogue.FillBrands(filter), selectFirst, filter);
}

} // namespace app
