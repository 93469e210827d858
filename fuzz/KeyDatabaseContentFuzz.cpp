// The inflated key database.
#include "CodeListSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckKeyDatabase(fuzz::Deflated(fuzz::Input(data, size)));
    return 0;
}
