/*
 * Joins 1 through n with the separator between them and none after the last; an n below 1 gives
 * empty text.
 */
#include "support/ListText.h"

namespace testsupport {

std::string NumberList(int n, char separator) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += std::to_string(i);
        if (i < n)
            text += separator;
    }
    return text;
}

} // namespace testsupport
