#pragma once

#include <map>
#include <optional>
#include <string>

// The key numbering of tools/common/keynumbers.txt: one "<number> <name>" a
// line, "#" lines and empty lines ignored.
namespace tools {

// Key numbers run from 0 to this value: 0 to 42 the normal layer, 43 to 85 the shift layer.
inline constexpr int kMaxKeyNumber = 85;

struct KeyNumberList {
    std::map<int, std::string> nameOf;
    std::map<std::string, int> numberOf;
};

// The list, or nothing (with a message on stderr) when the file cannot be read
// or a line is malformed, has a number outside 0 to kMaxKeyNumber, or repeats
// a number or a name.
std::optional<KeyNumberList> ReadKeyNumberList(const std::string& path);

} // namespace tools
