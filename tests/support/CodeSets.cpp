/*
 * Builds a test code set with keyCount keys, all assigned to every page: key i gets the code 10 +
 * i, the number i + 1 and the name NumberedName('K', i).
 */
#include "support/CodeSets.h"

#include "data/RemoteModels.h"
#include "support/NumberedName.h"

#include <string>

namespace testsupport {

CodeSet CodeSetWithKeys(int keyCount, bool hasShift) {
    CodeSet info;
    info.KeyCount = static_cast<std::uint8_t>(keyCount);
    info.VisibleKeyCount = info.KeyCount;
    info.HasShift = hasShift;
    for (int i = 0; i < keyCount; ++i)
        info.KeyList.push_back({static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(i + 1),
                                NumberedName('K', i), true, kPageAssignAllPages});
    return info;
}

} // namespace testsupport
