// Read-back data of a remote decoded into a code set with the default protocol
// table: one byte choosing the family (bit 0) and a shift layer (bit 1), two
// bytes of key code area offset, then the data as the remote handed it over.
#include "FuzzSupport.h"

#include "image/ReadBackDecoding.h"

#include <string>

namespace {

// A remote of four pages of 43 keys, key codes 1 to 43.
CodeSet FourPages(bool usb, bool shift) {
    CodeSet info;
    info.IsUsb = usb;
    info.HasShift = shift;
    info.PageCount = 4;
    info.KeyCount = 43;
    info.VisibleKeyCount = 43;
    for (int i = 0; i < info.KeyCount; ++i)
        info.KeyList.push_back({static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1),
                                "K" + std::to_string(i), true, 0xFF});
    for (int p = 0; p < info.PageCount; ++p)
        ResetPageKeys(info, p, true);
    return info;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FieldReader fields(fuzz::Input(data, size));
    const std::uint8_t kind = fields.u8();
    const std::size_t offset = fields.u8() | std::size_t{fields.u8()} << 8;
    CodeSet info = FourPages((kind & 1) != 0, (kind & 2) != 0);
    ReadBackHeadOf(fields.rest(), info.IsUsb);
    DecodeReadBack(fields.rest(), offset, info);
    return 0;
}
