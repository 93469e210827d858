/*
 * Builds and reads the device type check lists, item 0 standing for all types. Lists come all
 * checked or chosen from a page name, clicks keep item 0 in step with the types, and the two rules
 * test a record's type index against a list.
 */
#include "app/codedb/TypeChecks.h"

#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace app {

TypeChecks AllTypesChecked(std::size_t typeCount) {
    return TypeChecks(typeCount + 1, true);
}

std::vector<std::string> TypeCaptions(const std::vector<std::string>& names) {
    std::vector<std::string> captions;
    captions.reserve(names.size());
    for (const std::string& name : names)
        captions.emplace_back(TrimBlanks(name));
    return captions;
}

void ClickTypeItem(TypeChecks& checks, std::size_t item) {
    // An empty list or an item past its end leaves the list as it is.
    if (checks.empty() || item >= checks.size())
        return;
    // Item 0 was clicked, so every type takes its new state.
    if (item == 0)
        std::fill(checks.begin() + 1, checks.end(), checks[0]);
    else
        checks[0] = std::all_of(checks.begin() + 1, checks.end(), [](bool checked) { return checked; });
}

TypeChecks TypesByPageName(std::string_view pageName, const std::vector<std::string>& captions) {
    const std::string name = platform::UpperCp936(pageName);
    if (platform::ContainsCp936(name, "AUX"))
        return AllTypesChecked(captions.size());
    TypeChecks checks(captions.size() + 1, false);
    for (std::size_t i = 0; i < captions.size(); ++i)
        checks[i + 1] = platform::ContainsCp936(name, platform::UpperCp936(captions[i]));
    return checks;
}

bool TypeRule(const TypeChecks& checks, int typeIndex) {
    // A checked all-types item passes every index, even -1 or one past the list.
    if (!checks.empty() && checks[0])
        return true;
    // For -1 the cast wraps, so item becomes 0; the typeIndex test below still rejects it.
    const std::size_t item = static_cast<std::size_t>(typeIndex) + 1;
    return typeIndex >= 0 && item < checks.size() && checks[item];
}

bool ShareTypeRule(const TypeChecks& checks, int listedType) {
    return listedType < 0 || TypeRule(checks, listedType);
}

} // namespace app
