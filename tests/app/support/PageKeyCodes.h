#pragma once

#include "data/CodeSet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// The codes of a device page as the tests of whole sessions type and compare them.
namespace apptest {

// Format and values of every key of a page (the values of a key without a code left out).
using KeyCodes = std::vector<std::pair<std::int32_t, std::array<std::int64_t, kColumnCodeParamCount>>>;
KeyCodes PageKeyCodes(const CodeSet& codes, int page);

// What a user types into a page tab for factory code `index` of the code list.
QString FactoryCodeText(int index);

} // namespace apptest
