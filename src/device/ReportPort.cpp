/*
 * Forwards each ReportPort operation unchanged to the HidLink it was built with; the product
 * number is the link's matched index in the product table.
 */
#include "device/ReportPort.h"

#include "device/HidLink.h"

bool LinkReportPort::present() const {
    return link_.isOpen();
}

int LinkReportPort::write(std::span<const std::uint8_t> report) {
    return link_.writeReport(report);
}

int LinkReportPort::read(std::span<std::uint8_t> buffer, int timeMs) {
    return link_.readReport(buffer, timeMs);
}

void LinkReportPort::cancelPending() {
    link_.cancelPending();
}

int LinkReportPort::productNumber() const {
    return link_.matchedIndex();
}
