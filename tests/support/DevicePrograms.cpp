/*
 * Implements the echo device program: each report goes back as the answer with byte 1 raised by
 * one, and a report of one byte or none goes back unchanged.
 */
#include "support/DevicePrograms.h"

namespace testsupport {

void EchoProgram::onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) {
    platform::HidReport reply = report;
    if (reply.size() > 1)
        ++reply[1];
    device.answer(reply);
}

} // namespace testsupport
