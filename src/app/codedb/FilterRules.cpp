/*
 * Implements the browser's brand and model tests over code page 936 text, upper-casing through the
 * platform codec so that filters and names compare in one case.
 */
#include "app/codedb/FilterRules.h"

#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

namespace app {

std::string FilterText(std::string_view typed) {
    // Trimming comes before upper-casing, so a filter of only blanks becomes empty, and the brand
    // rule passes every name for an empty filter.
    return platform::UpperCp936(TrimBlanks(typed));
}

bool BrandFilterPasses(std::string_view name, std::string_view b, bool leftMatch) {
    if (b.empty())
        return true;
    // Left match compares bytes with starts_with, while matching anywhere goes through the codec's
    // containment test.
    return leftMatch ? name.starts_with(b) : platform::ContainsCp936(name, b);
}

bool BrandRule(std::string_view brand, std::string_view b, bool leftMatch) {
    return BrandFilterPasses(platform::UpperCp936(brand), b, leftMatch);
}

bool ShareBrandRule(std::string_view brand, std::string_view b, bool leftMatch) {
    return BrandFilterPasses(brand, b, leftMatch);
}

bool MatchEither(std::string_view first, std::string_view second, std::string_view m) {
    return platform::ContainsCp936(first, m) || platform::ContainsCp936(second, m);
}

bool MatchFactoryModel(std::string_view model, std::string_view searchName, std::string_view m) {
    return MatchEither(model, searchName, m);
}

ModelNameForms NameForms(std::string_view model, std::string_view ignoreChars) {
    ModelNameForms forms;
    forms.upper = platform::UpperCp936(model);
    // With no ignored characters the stripped form is a copy of the upper form, and the strip call
    // is skipped.
    forms.stripped = ignoreChars.empty() ? forms.upper : platform::StripCp936Chars(forms.upper, ignoreChars);
    return forms;
}

bool MatchModelName(std::string_view model, std::string_view m, std::string_view ignoreChars) {
    const ModelNameForms forms = NameForms(model, ignoreChars);
    return MatchEither(forms.upper, forms.stripped, m);
}

} // namespace app
