#pragma once

#include <map>
#include <optional>
#include <string>

// The key numbering of tools/common/keynumbers.txt: one "<number> <name>" a
// line, "#" lines and empty lines ignored.
namespace tools {

struct KeyNumberList {
    std::map<int, std::string> nameOf;
    std::map<std::string, int> numberOf;
};

// The list, or nothing (with a message on stderr) when the file cannot be read
// or a line is malformed or repeats a number or a name.
std::optional<KeyNumberList> ReadKeyNumberList(const std::string& path);

} // namespace tools
