#include "KeyNumberList.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <string_view>

namespace tools {

std::optional<KeyNumberList> ReadKeyNumberList(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    KeyNumberList list;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // "<number> <name>": the number ends at the first blank.
        const std::string_view numberText = std::string_view(line).substr(0, line.find(' '));
        const std::string name = numberText.size() < line.size() ? line.substr(numberText.size() + 1) : "";
        int number = -1;
        const auto parsed = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        if (parsed.ec != std::errc() || parsed.ptr != numberText.data() + numberText.size() || number < 0 ||
            name.empty() || !list.nameOf.emplace(number, name).second ||
            !list.numberOf.emplace(name, number).second) {
            std::cerr << path << ":" << lineNo << ": bad or repeated key number line\n";
            return std::nullopt;
        }
    }
    return list;
}

} // namespace tools
