// The code list file remote.db as it lies on disk.
#include "CodeListSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckCodeList(fuzz::Input(data, size));
    return 0;
}
