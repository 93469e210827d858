/*
 * Parses the key numbering into two maps, number to name and name to number, and rejects the file
 * on the first bad line.
 */
#include "KeyNumberList.h"

#include "SourceLines.h"

#include <charconv>
#include <iostream>
#include <string_view>

namespace tools {

std::optional<KeyNumberList> ReadKeyNumberList(const std::string& path) {
    const auto lines = ReadSourceLines(path);
    if (!lines) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    KeyNumberList list;
    for (const SourceLine& line : *lines) {
        // "<number> <name>": the number ends at the first blank.
        const std::string& text = line.Text;
        // A line with no blank makes the number text the whole line and the name empty, and that
        // line is rejected.
        const std::string_view numberText = std::string_view(text).substr(0, text.find(' '));
        // The name is everything after the first blank, further blanks included.
        const std::string name = numberText.size() < text.size() ? text.substr(numberText.size() + 1) : "";
        int number = -1;
        const auto parsed = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        // from_chars must consume the whole number text, so "12x" is rejected. The number-to-name
        // insert comes first, and the name-to-number insert is tried only when the number is new.
        if (parsed.ec != std::errc() || parsed.ptr != numberText.data() + numberText.size() || number < 0 ||
            number > kMaxKeyNumber || name.empty() || !list.nameOf.emplace(number, name).second ||
            !list.numberOf.emplace(name, number).second) {
            std::cerr << path << ":" << line.Number << ": bad or repeated key number line\n";
            return std::nullopt;
        }
    }
    return list;
}

} // namespace tools
