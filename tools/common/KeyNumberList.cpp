#include "KeyNumberList.h"

#include <charconv>
#include <fstream>
#include <iostream>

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
        const auto blank = line.find(' ');
        int number = -1;
        const auto parsed = std::from_chars(line.data(), line.data() + std::min(blank, line.size()), number);
        const std::string name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (parsed.ec != std::errc() || parsed.ptr != line.data() + blank || number < 0 || name.empty() ||
            !list.nameOf.emplace(number, name).second || !list.numberOf.emplace(name, number).second) {
            std::cerr << path << ":" << lineNo << ": bad or repeated key number line\n";
            return std::nullopt;
        }
    }
    return list;
}

} // namespace tools
