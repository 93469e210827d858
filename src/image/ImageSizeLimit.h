#pragma once

#include "data/CodeSet.h"

#include <cstddef>

// The most bytes an image may have, the memory of the remote the code set is
// for: 4097 for a family-0 remote, 15617 for a family-1 model with macro keys,
// 7921 for other family-1 models.
std::size_t ImageSizeLimit(const CodeSet& codes);
