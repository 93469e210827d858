// zlib streams: what inflates deflates and inflates back to the same bytes.
#include "FuzzSupport.h"

#include "platform/Zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Bytes inflated;
    // A small limit, so that the limit itself is reached and checked.
    if (platform::InflateZlib(fuzz::Input(data, size), inflated, 1u << 20) != platform::InflateResult::Ok)
        return 0;
    platform::Bytes again;
    fuzz::Require(platform::InflateZlib(platform::DeflateZlib(inflated), again, 1u << 20) ==
                          platform::InflateResult::Ok &&
                      again == inflated,
                  "deflate then inflate gives the bytes back");
    return 0;
}
