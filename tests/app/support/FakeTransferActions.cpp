/*
 * A run records itself, plays `during`, then returns `accept`. A cancel counts itself and clears
 * writeShown.
 */
#include "app/support/FakeTransferActions.h"

namespace apptest {

bool FakeTransferDialog::run(bool isWrite, bool isUsbModel) {
    runs.push_back({isWrite, isUsbModel});
    if (during)
        during();
    return accept;
}

void FakeTransferDialog::cancelAndClose() {
    ++cancels;
    writeShown = false;
}

} // namespace apptest
