/*
 * Appends each text to one byte string and records only its end offset, so text i runs from the
 * previous end (0 for the first) up to its own end.
 */
#include "app/codedb/TextPool.h"

#include <limits>
#include <stdexcept>

namespace app {

void TextPool::reserve(std::size_t texts, std::size_t bytes) {
    ends_.reserve(texts);
    bytes_.reserve(bytes);
}

std::size_t TextPool::add(std::string_view text) {
    // Ends are kept as 32-bit offsets, so the whole buffer must stay within what a uint32 can
    // count.
    if (bytes_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a text pool holds at most 4 GiB");
    bytes_ += text;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    return ends_.size() - 1;
}

} // namespace app
