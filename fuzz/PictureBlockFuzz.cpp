// The stored block of a memo view's picture, and the host's picture bytes: a
// block of a known kind writes back byte for byte; other kinds load as no
// picture; host bytes replace a picture only when they decode.
#include "FuzzSupport.h"

#include "printbridge/PictureBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::Input(data, size);
    if (const auto picture = DecodePictureBlock(input)) {
        if (input[0] >= 1 && input[0] <= 4)
            fuzz::Require(EncodePictureBlock(*picture) == platform::Bytes(input.begin(), input.end()),
                          "a picture block writes back unchanged");
        else
            fuzz::Require(picture->IsEmpty(), "a block without a known picture loads empty");
    }

    MemoPicture hostPicture;
    if (LoadMemoPicture(hostPicture, input))
        fuzz::Require(!hostPicture.Image.isNull() && hostPicture.Data.size() == size,
                      "host bytes that load are decoded and kept");
    else
        fuzz::Require(hostPicture == MemoPicture{}, "host bytes that do not load change nothing");
    return 0;
}
