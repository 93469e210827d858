#pragma once

#include "platform/EmulatedHidBus.h"

// Simple device sides for tests on the emulated bus.
namespace testsupport {

// Answers every report with the same bytes, byte 1 counted up by one.
class EchoProgram final : public platform::DeviceProgram {
public:
    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override;
};

// Takes every report and answers none.
class SilentProgram final : public platform::DeviceProgram {
public:
    void onReport(platform::EmulatedHidDevice&, const platform::HidReport&) override {}
};

} // namespace testsupport
