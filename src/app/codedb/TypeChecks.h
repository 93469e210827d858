#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The device type check lists of the browser's pages: item 0 is the all-types
// item, item i + 1 the device type of index i. Captions are code page 936 bytes.
namespace app {

using TypeChecks = std::vector<bool>;

// Every item checked, the all-types item included, for a list of typeCount types.
TypeChecks AllTypesChecked(std::size_t typeCount);

// The captions of the list's types: the names trimmed, in source order.
std::vector<std::string> TypeCaptions(const std::vector<std::string>& names);

// What a click on an item does to the others, after the item took its new
// state: a click on a type checks the all-types item exactly when every type is
// checked; a click on the all-types item gives every type its state.
void ClickTypeItem(TypeChecks& checks, std::size_t item);

// The checks a device page's name selects: every item when the name holds
// "AUX" in any case; otherwise the all-types item unchecked and each type
// checked exactly when its upper-cased caption occurs in the upper-cased name.
TypeChecks TypesByPageName(std::string_view pageName, const std::vector<std::string>& captions);

// The type rule of the My Database and factory pages: the all-types item or the
// item of the record's type is checked.
bool TypeRule(const TypeChecks& checks, int typeIndex);

// The type rule of the shared page. listedType is the index of the item's
// device among the list's types, -1 when it is not listed: an unlisted device
// always passes.
bool ShareTypeRule(const TypeChecks& checks, int listedType);

} // namespace app
