#pragma once

#include "ircode/FormatTree.h"

#include <vector>

namespace searchtest {

// A protocol table for the generated large library: one format per protocol
// its keys use, with that protocol id and parameter count.
std::vector<FormatTree> LargeLibraryFormats();

} // namespace searchtest
