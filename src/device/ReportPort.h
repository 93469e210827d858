#pragma once

#include <cstdint>
#include <span>

class HidLink;

// The one device a memory transfer talks to, as the transfer needs it: whether a
// device is there, report writes and reads with a time limit, cancelling the
// calling thread's unfinished operations, and the product number of the device
// (which decides the memory layout of a family-1 remote). Operations never
// throw; a failed or timed-out write or read gives 0.
class ReportPort {
public:
    virtual ~ReportPort() = default;
    virtual bool present() const = 0;
    // Writes one report (report number first); the bytes written, or 0.
    virtual int write(std::span<const std::uint8_t> report) = 0;
    // Reads one report into `buffer` (report number first); the bytes read, or 0
    // when none arrived within `timeMs`.
    virtual int read(std::span<std::uint8_t> buffer, int timeMs) = 0;
    virtual void cancelPending() = 0;
    // Product number of the device in the product table; -1 when none matched.
    virtual int productNumber() const = 0;
};

// The port of a device link: the single device of the main program.
class LinkReportPort final : public ReportPort {
public:
    explicit LinkReportPort(HidLink& link) : link_(link) {}
    bool present() const override;
    int write(std::span<const std::uint8_t> report) override;
    int read(std::span<std::uint8_t> buffer, int timeMs) override;
    void cancelPending() override;
    int productNumber() const override;

private:
    HidLink& link_;
};
