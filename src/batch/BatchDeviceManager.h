#pragma once

#include "batch/MultiHidLink.h"

namespace batch {

// The batch programmer's device object: the multi-device link with the
// program's product table (device/DeviceManager.h), whose enabled products
// follow the family of the image being written.
class BatchDeviceManager : public MultiHidLink {
public:
    explicit BatchDeviceManager(platform::HidTransport& transport = platform::HidTransportInUse());

    // Enables the products of `kind` (0: the programmers of family-0 remotes, 1:
    // the family-1 remotes) and numbers the slots anew with a full rescan.
    void setDeviceType(int kind);
};

} // namespace batch
