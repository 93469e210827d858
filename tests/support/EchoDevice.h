#pragma once

#include "platform/EmulatedHidBus.h"

#include <QString>

#include <vector>

namespace testsupport {

// The product strings of the program's devices, product number 0 to 8.
inline const std::vector<QString> kUsbProducts = {"USB Kal0", "USB Kal1", "USB Kal2", "USB Kal3", "USB Kal4",
                                                  "USB Kal5", "USB Kal6", "USB Kal7", "USB Kal8"};

// An emulated device that answers every report with the same bytes, byte 1
// counted up by one.
class EchoProgram final : public platform::DeviceProgram {
public:
    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override {
        platform::HidReport reply = report;
        ++reply[1];
        device.answer(reply);
    }
};

} // namespace testsupport
