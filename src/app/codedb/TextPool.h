#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Many short texts kept end to end in one buffer, so that a pass over all of
// them reads memory in order.
namespace app {

class TextPool {
public:
    void reserve(std::size_t texts, std::size_t bytes);
    // Adds a text and gives its index.
    std::size_t add(std::string_view text);
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    std::size_t size() const { return ends_.size(); }

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

} // namespace app
