/*
 * Clears the three permission-override capabilities from the calling thread's effective set
 * through raw capget and capset calls, whose version 3 form uses two 32-bit data words and pid 0
 * for the caller. The constructor saves both effective words before clearing, and the destructor
 * writes them back only when the clear succeeded. active_ is true when none of the three was held
 * or when they were dropped.
 */
#include "support/PermissionOverrides.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The capabilities that let root read, write and search past permissions.
constexpr std::uint32_t kOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool Capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ScopedWithoutPermissionOverrides::ScopedWithoutPermissionOverrides() {
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data))
        return;
    if ((data[0].effective & kOverrides) == 0) {
        active_ = true;
        return;
    }
    savedEffective_ = {data[0].effective, data[1].effective};
    // Each of the three bits is below 32, so only word 0 holds them.
    data[0].effective &= ~kOverrides;
    dropped_ = SetCapabilities(data);
    active_ = dropped_;
}

ScopedWithoutPermissionOverrides::~ScopedWithoutPermissionOverrides() {
    if (!dropped_)
        return;
    __user_cap_data_struct data[2]{};
    if (Capabilities(data)) {
        data[0].effective = savedEffective_[0];
        data[1].effective = savedEffective_[1];
        SetCapabilities(data);
    }
}

} // namespace testsupport
