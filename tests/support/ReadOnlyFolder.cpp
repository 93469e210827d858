#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The capabilities that let root write into any folder.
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

bool CanMakeFileIn(const QString& folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

} // namespace

ScopedReadOnlyFolder::ScopedReadOnlyFolder(QString folder)
    : folder_(std::move(folder)), savedPermissions_(QFile::permissions(folder_)) {
    QFile::setPermissions(folder_, savedPermissions_ & ~kWriteBits);
    __user_cap_data_struct data[2]{};
    if (Capabilities(data) && (data[0].effective & kOverrides) != 0) {
        savedEffective_ = {data[0].effective, data[1].effective};
        data[0].effective &= ~kOverrides;
        capabilitiesDropped_ = SetCapabilities(data);
    }
    active_ = !CanMakeFileIn(folder_);
}

ScopedReadOnlyFolder::~ScopedReadOnlyFolder() {
    if (capabilitiesDropped_) {
        __user_cap_data_struct data[2]{};
        if (Capabilities(data)) {
            data[0].effective = savedEffective_[0];
            data[1].effective = savedEffective_[1];
            SetCapabilities(data);
        }
    }
    QFile::setPermissions(folder_, savedPermissions_);
}

} // namespace testsupport
