#pragma once

// Whether a memory transfer holds the device: a search sends no test packet
// while the transfer dialog is open, so none reaches a remote being written.
namespace app {

class TransferStatePort {
public:
    virtual ~TransferStatePort() = default;
    virtual bool transferOpen() const = 0;
};

} // namespace app
