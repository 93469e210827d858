/*
 * Prepares the shared page's items once so that filtering is cheap. The constructor maps each item
 * to a device-type caption and stores its two upper-cased model forms and its brand in per-item
 * pools indexed like items_. Both brand lists share one walk in listBrands: FillBrands passes
 * every item, while FilterBrands first requires the type and model rules. FillModels walks the
 * items directly.
 */
#include "app/codedb/ShareCatalogue.h"

#include "app/codedb/FilterRules.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <unordered_map>

namespace app {

std::vector<std::string> ShareDeviceTypes(const std::vector<online::ShareItem>& items) {
    std::vector<std::string> types;
    std::unordered_map<std::string, std::size_t> listed;
    for (const online::ShareItem& item : items) {
        const std::string_view name = TrimBlanks(item.Device);
        // The key is the upper-cased trimmed name, so " tv " and "TV" share one caption, kept
        // trimmed as first seen.
        if (listed.try_emplace(platform::UpperCp936(name), types.size()).second)
            types.emplace_back(name);
    }
    return types;
}

ShareCatalogue::ShareCatalogue(std::vector<online::ShareItem> items, std::string_view ignoreChars)
    : items_(std::move(items)), typeCaptions_(ShareDeviceTypes(items_)) {
    std::unordered_map<std::string, int> typeOfName;
    for (std::size_t t = 0; t < typeCaptions_.size(); ++t)
        typeOfName.try_emplace(platform::UpperCp936(typeCaptions_[t]), static_cast<int>(t));
    std::vector<std::string> brands;
    brands.reserve(items_.size());
    for (const online::ShareItem& item : items_) {
        // The device as stored, looked up among the trimmed captions.
        const auto type = typeOfName.find(platform::UpperCp936(item.Device));
        listedType_.push_back(type == typeOfName.end() ? -1 : type->second);
        const ModelNameForms forms = NameForms(item.Model, ignoreChars);
        upperModels_.add(forms.upper);
        strippedModels_.add(forms.stripped);
        brands.push_back(item.Brand);
    }
    // BrandTexts is built after the loop from every item's brand, so its index i is item i, as
    // listBrands and its text lookups expect.
    brands_ = BrandTexts(brands);
}

bool ShareCatalogue::modelMatches(std::size_t i, std::string_view filterModel) const {
    return MatchEither(upperModels_[i], strippedModels_[i], filterModel);
}

template <typename Passes>
std::vector<BrandItem> ShareCatalogue::listBrands(const PageFilter& filter, Passes&& passes) const {
    UniqueBrandList list(brands_);
    // passes runs first, so the brand rule is only tried on items that already qualify, and the
    // unique list adds each brand once however many items carry it.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (passes(i) && ShareBrandRule(brands_.text(i), filter.brand, filter.brandLeft))
            list.add(i);
    std::vector<BrandItem> result;
    for (std::size_t i : list.sorted())
        result.push_back({std::string(brands_.text(i)), -1});
    return result;
}

std::vector<BrandItem> ShareCatalogue::FillBrands(const PageFilter& filter) const {
    return listBrands(filter, [](std::size_t) { return true; });
}

std::vector<BrandItem> ShareCatalogue::FilterBrands(const PageFilter& filter) const {
    return listBrands(filter, [&](std::size_t i) {
        // Here M is not checked for emptiness; the page's Search calls FilterBrands on this
        // catalogue only when M is nonempty.
        return ShareTypeRule(filter.types, listedType_[i]) && modelMatches(i, filter.model);
    });
}

std::vector<int> ShareCatalogue::FillModels(std::string_view brand, const PageFilter& filter) const {
    std::vector<int> rows;
    // An empty M skips the model rule here, so a brand picked from the plain fill lists all of its
    // items that pass the type rule.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Brand == brand && ShareTypeRule(filter.types, listedType_[i]) &&
            (filter.model.empty() || modelMatches(i, filter.model)))
            rows.push_back(static_cast<int>(i));
    return rows;
}

} // namespace app
