#pragma once

#include "app/transfer/ReadBackDecoderPort.h"

// The read-back decoding of the running program: the image decoders of both
// families behind the main window's decoder port.
namespace app {

class ProgramReadBackDecoder final : public ReadBackDecoderPort {
public:
    ReadBackHeadInfo head(std::span<const std::uint8_t> data, bool usb) override;
    ReadBackResult decode(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                          CodeSet& codes) override;
};

} // namespace app
