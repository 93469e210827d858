#pragma once

#include <cstdint>
#include <vector>

// Where the data of a finished read goes: the main window identifies the remote
// from it and decodes its pages. Called on the main thread while the transfer
// dialog is still open.
namespace app {

class ReadBackReceiver {
public:
    virtual ~ReadBackReceiver() = default;
    // `data` is laid out as the transfer reads it; the key code area starts at
    // `secondAreaOffset`, 0 when the read skipped it.
    virtual void applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) = 0;
};

} // namespace app
