#pragma once

#include "app/codedb/BrandList.h"
#include "app/codedb/PageFilter.h"
#include "app/codedb/TextPool.h"
#include "online/ShareRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The shared page: the items of the share service's list, prepared once after
// the list is loaded (and again when the ignored characters change).
namespace app {

// The device types of the shared page's list: each distinct device name of the
// items, trimmed, in order of first appearance (letter case ignored).
std::vector<std::string> ShareDeviceTypes(const std::vector<online::ShareItem>& items);

class ShareCatalogue {
public:
    ShareCatalogue() = default;
    ShareCatalogue(std::vector<online::ShareItem> items, std::string_view ignoreChars);

    const std::vector<online::ShareItem>& items() const { return items_; }
    // The captions of the type list (ShareDeviceTypes).
    const std::vector<std::string>& typeCaptions() const { return typeCaptions_; }

    // Each distinct brand (as stored) of the items that passes the shared
    // page's brand rule; none selected.
    std::vector<BrandItem> FillBrands(const PageFilter& filter) const;
    // Each distinct brand of the items that pass the model rule and the type
    // rule, when it passes the brand rule.
    std::vector<BrandItem> FilterBrands(const PageFilter& filter) const;
    // The items whose brand is the selected brand's text exactly (letter case
    // counts) and that pass the type rule and, with M, the model rule; in
    // list order.
    std::vector<int> FillModels(std::string_view brand, const PageFilter& filter) const;

private:
    // Each distinct brand of the items that pass, when it passes the brand rule.
    template <typename Passes>
    std::vector<BrandItem> listBrands(const PageFilter& filter, Passes&& passes) const;
    bool modelMatches(std::size_t i, std::string_view filterModel) const;

    std::vector<online::ShareItem> items_;
    std::vector<std::string> typeCaptions_;
    std::vector<int> listedType_; // per item: its device among the captions, -1 when not listed
    TextPool upperModels_;
    TextPool strippedModels_;
    BrandTexts brands_; // per item
};

} // namespace app
