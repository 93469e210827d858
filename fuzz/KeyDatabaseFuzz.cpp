// The key database keysData.rif as it lies on disk.
#include "CodeListSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckKeyDatabase(fuzz::Input(data, size));
    return 0;
}
