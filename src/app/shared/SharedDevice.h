#pragma once

#include "app/shared/DevicePort.h"

namespace app {

// The program's one device object (SharedDeviceManager) as the windows'
// DevicePort. Every call goes to the object in place at the time, so the
// port stays valid across recreate().
class SharedDevice final : public DevicePort {
public:
    bool isOpen() const override;
    int matchedIndex() const override;
    bool isLearnerDevice() const override;
    QString deniedDevice() const override;
    void setProductFilter(int kind) override;
    bool learnMode() const override;
    void setLearnMode(bool on) override;
    bool sendBytes(const std::vector<std::uint8_t>& data) override;
    bool sendExit() override;
    std::vector<std::uint8_t> readPacket() override;
    ChangeHandler setChangeHandler(ChangeHandler handler) override;
    LearnedHandler setLearnedHandler(LearnedHandler handler) override;
    void recreate(int kind) override;
};

} // namespace app
