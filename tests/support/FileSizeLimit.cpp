#include "support/FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    // Past the limit the system sends SIGXFSZ, which would end the test; ignored,
    // the write fails with EFBIG instead.
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    savedSoft_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    if (active_) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(savedSoft_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, savedSignal_);
}

} // namespace testsupport
