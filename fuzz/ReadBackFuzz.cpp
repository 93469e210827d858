// Read-back data of a remote decoded into a code set with the default protocol
// table: one byte choosing the family (bit 0) and a shift layer (bit 1), two
// bytes of key code area offset, then the data as the remote handed it over.
// Its seeds are images of the builders as remotes holding them hand them over
// (FuzzSeeds).
#include "FuzzSupport.h"

#include "image/ReadBackDecoding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FieldReader fields(fuzz::Input(data, size));
    const std::uint8_t kind = fields.u8();
    const std::size_t offset = fields.u8() | std::size_t{fields.u8()} << 8;
    CodeSet info = fuzz::ReadBackRemote((kind & 1) != 0, (kind & 2) != 0);
    ReadBackHeadOf(fields.rest(), info.IsUsb);
    DecodeReadBack(fields.rest(), offset, info);
    return 0;
}
