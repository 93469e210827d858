#include "app/transfer/ProgramReadBackDecoder.h"

#include "image/ReadBackDecoding.h"

namespace app {

ReadBackHeadInfo ProgramReadBackDecoder::head(std::span<const std::uint8_t> data, bool usb) {
    const ReadBackHead head = ReadBackHeadOf(data, usb);
    return {head.Complete, head.ModelId, head.NotCheckPassed, head.Decodable};
}

ReadBackResult ProgramReadBackDecoder::decode(std::span<const std::uint8_t> data,
                                              std::size_t secondAreaOffset, CodeSet& codes) {
    switch (DecodeReadBack(data, secondAreaOffset, codes)) {
    case ReadBackStatus::Decoded:
        return ReadBackResult::Decoded;
    case ReadBackStatus::HeadOnly:
        return ReadBackResult::HeadOnly;
    case ReadBackStatus::DamagedKeyArea:
    case ReadBackStatus::DecodingFailed:
        return ReadBackResult::Damaged;
    case ReadBackStatus::NotDecodable:
        break;
    }
    // A head that allows decoding in data that end before the pages' codes is
    // a damaged read, not a remote that holds nothing to decode.
    return ReadBackHeadOf(data, codes.IsUsb).Decodable ? ReadBackResult::Damaged : ReadBackResult::NotDecoded;
}

} // namespace app
