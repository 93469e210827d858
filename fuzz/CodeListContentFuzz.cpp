// The inflated code list, its stored length (bytes 16-19) put right so that
// mutations reach the records.
#include "CodeListSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Bytes content(data, data + size);
    if (content.size() >= 20)
        platform::PutLE<std::uint32_t>(content.data() + 16, static_cast<std::uint32_t>(content.size()));
    fuzz::CheckCodeList(fuzz::Deflated(content));
    return 0;
}
