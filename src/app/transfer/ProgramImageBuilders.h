#pragma once

#include "app/transfer/ImageBuilderPort.h"

#include <memory>

struct CodeDataWork;

// The image builders of the running program over the protocol table: the
// family-0 image (which tells the user why it was not built), the family-1
// image and the one-key test packet. The family-1 builders get a work copy of
// the format and a pulse generator for the one call; both are gone when it
// returns, whatever the outcome.
namespace app {

class ProgramImageBuilders final : public ImageBuilderPort {
public:
    ProgramImageBuilders();
    ~ProgramImageBuilders() override;

    bool buildFamily0Image(CodeSet& codes) override;
    Family1Build buildFamily1Image(CodeSet& codes) override;
    bool buildKeyPacket(const KeyPacketRequest& key, std::vector<std::uint8_t>& packet) override;

    // A pulse generator is held (only during a family-1 build).
    bool holdsGenerator() const { return work_ != nullptr; }

private:
    CodeDataWork& takeWork();

    std::unique_ptr<CodeDataWork> work_;
};

} // namespace app
