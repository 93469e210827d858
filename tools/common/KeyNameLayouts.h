#pragma once

#include "KeyNumberList.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The key-name layouts of tools/keynames/layouts.txt: per kind of device, the
// keys of the normal layer that it names other than the key numbering does.
namespace tools {

// Key numbers 0 to 42 are the normal layer; 43 to 85 their shift keys.
inline constexpr int kNormalKeyCount = 43;

struct KeyNameLayout {
    std::string name;
    std::map<int, std::string> renames; // normal key number -> the layout's name
};

// The layouts in file order, or nothing (with a message on stderr naming the
// file and line) when the file cannot be read or a line is malformed.
std::optional<std::vector<KeyNameLayout>> ReadKeyNameLayouts(const std::string& path);

// The name of key `number` (0 to kMaxKeyNumber) in `layout`; a shift key that
// the numbering names after its normal key follows that key's rename.
std::string LayoutKeyName(const KeyNumberList& numbering, const KeyNameLayout& layout, int number);

// The layout the program takes for a device type: the first whose name, in
// upper case, occurs in the type's name; nullptr when none does.
const KeyNameLayout* LayoutOfDeviceType(const std::vector<KeyNameLayout>& layouts,
                                        const std::string& typeName);

} // namespace tools
