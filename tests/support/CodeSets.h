#pragma once

#include "data/CodeSet.h"

namespace testsupport {

// A code set for a model of `keyCount` keys on every page and no page yet:
// key i has the 1-based key number i + 1, the key code 10 + i and the name "K<i>".
CodeSet CodeSetWithKeys(int keyCount, bool hasShift);

} // namespace testsupport
