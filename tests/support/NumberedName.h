#pragma once

#include <string>

namespace testsupport {

// A letter followed by a number ("K12"). Built by appending: gcc 12 at -O3
// warns wrongly (-Wrestrict) where a literal is added to a temporary string.
inline std::string NumberedName(char letter, int number) {
    std::string name(1, letter);
    name += std::to_string(number);
    return name;
}

} // namespace testsupport
