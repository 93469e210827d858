#pragma once

#include <string>
#include <string_view>

// The rules by which the code database browser's filters pass a brand or a
// model. Texts are code page 936 bytes as the data files hold them; the typed
// brand filter B and model filter M are first made into filter texts
// (FilterText), and every "occurs in" compares whole characters.
namespace app {

// A typed filter as the rules compare it: trimmed and upper-cased.
std::string FilterText(std::string_view typed);

// B passes a brand name when B is empty, or when it occurs in the name: at its
// start with left match, anywhere otherwise. The name is compared as given.
bool BrandFilterPasses(std::string_view name, std::string_view b, bool leftMatch);

// The brand rule of the My Database and factory pages: the brand name upper-cased.
bool BrandRule(std::string_view brand, std::string_view b, bool leftMatch);
// The brand rule of the shared page: the brand as stored, so letter case counts.
bool ShareBrandRule(std::string_view brand, std::string_view b, bool leftMatch);

// M occurs in the first text, or else in the second. An empty M matches nothing.
bool MatchEither(std::string_view first, std::string_view second, std::string_view m);

// The factory model rule: M in the model name as stored, else in the model's
// search name.
bool MatchFactoryModel(std::string_view model, std::string_view searchName, std::string_view m);

// The two forms of a model name that the model-name rule compares: upper-cased,
// and upper-cased without the ignored characters (compared exactly).
struct ModelNameForms {
    std::string upper;
    std::string stripped;
};
ModelNameForms NameForms(std::string_view model, std::string_view ignoreChars);

// The model-name rule of the My Database and shared pages: M in the upper-cased
// name, else in the upper-cased name without the ignored characters.
bool MatchModelName(std::string_view model, std::string_view m, std::string_view ignoreChars);

} // namespace app
