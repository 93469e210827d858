#pragma once

#include <string>

namespace testsupport {

// "1,2,...,n" with `separator` between the numbers.
std::string NumberList(int n, char separator);

} // namespace testsupport
