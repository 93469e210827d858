#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

// The search scope: the code numbers a code search handed back to the browser,
// to which its factory and My Database lists are restricted while the scope is
// on. Membership is a bit for every code number that fits 16 bits unsigned
// (every factory code) and a hash set for the rest.
namespace app {

class SearchScope {
public:
    // Replaces the codes; the on state stays as it is.
    void setCodes(std::vector<std::int32_t> codes);
    const std::vector<std::int32_t>& codes() const { return codes_; }

    // Turning the scope off keeps its codes until the next ones replace them.
    void setOn(bool on) { on_ = on; }
    bool isOn() const { return on_; }

    // The scope restricts the lists while it is on and holds codes.
    bool applies() const { return on_ && !codes_.empty(); }
    bool contains(std::int32_t code) const;
    // The scope rule: every record passes unless the scope applies; then only
    // those whose code number is in it.
    bool passes(std::int32_t code) const { return !applies() || contains(code); }

private:
    bool on_ = false;
    std::vector<std::int32_t> codes_;
    std::vector<std::uint64_t> bits_;
    std::unordered_set<std::int32_t> wide_;
};

} // namespace app
