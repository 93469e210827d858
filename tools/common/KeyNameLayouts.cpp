/*
 * Reads a layout file into named blocks of key renames, then answers two questions with them: the
 * name a key has in one layout, and which layout a device type uses. ReadKeyNameLayouts parses
 * blocks that open with "layout <name>", hold "<normal key number> <name>" lines and close with
 * "end". LayoutKeyName combines one block with the key numbering. LayoutOfDeviceType picks a block
 * by looking for its name inside the type name.
 */
#include "KeyNameLayouts.h"

#include "SourceLines.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace tools {

std::optional<std::vector<KeyNameLayout>> ReadKeyNameLayouts(const std::string& path) {
    const auto lines = ReadSourceLines(path);
    if (!lines) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    std::vector<KeyNameLayout> layouts;
    bool open = false;
    // Each line is split into its first word and the rest after the blanks, so "12 Enter key"
    // gives "12" and "Enter key"; ReadSourceLines has already dropped blank and "#" lines.
    for (const auto& [lineNo, line] : *lines) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        std::string rest;
        std::getline(words >> std::ws, rest);
        // Only 0 to 42 parse, so a shift-layer number such as 50 inside a block falls through to
        // the error branch.
        const auto number = ParseNumber(first, 0, kNormalKeyCount - 1);
        bool ok = true;
        // A layout name must be one word, and a "layout" line inside an open block fails, so
        // blocks cannot nest.
        if (first == "layout" && !open && !rest.empty() && rest.find(' ') == std::string::npos) {
            layouts.push_back({rest, {}});
            open = true;
        } else if (first == "end" && open && rest.empty()) {
            open = false;
        } else if (open && number && !rest.empty()) {
            // A key number repeated within one block makes emplace return false, which fails the
            // whole read.
            ok = layouts.back().renames.emplace(*number, rest).second;
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << path << ":" << lineNo << ": cannot read \"" << line << "\"\n";
            return std::nullopt;
        }
    }
    // An empty file, or a last block with no "end", yields nothing.
    if (open || layouts.empty()) {
        std::cerr << path << ": no layouts, or the last one has no \"end\"\n";
        return std::nullopt;
    }
    return layouts;
}

// The layout's own rename wins, and otherwise the numbering's name, which is empty when the number
// is unnamed. Renames hold only 0 to 42, so shift keys reach the second step. Example: the
// numbering has 5 "A" and 48 "S A", and the layout renames 5 to "Q"; then 48 gives "S Q". Had 48
// been named "Shift A", it would stay "Shift A".
std::string LayoutKeyName(const KeyNumberList& numbering, const KeyNameLayout& layout, int number) {
    if (auto renamed = layout.renames.find(number); renamed != layout.renames.end())
        return renamed->second;
    const auto named = numbering.nameOf.find(number);
    const std::string name = named == numbering.nameOf.end() ? std::string() : named->second;
    if (number >= kNormalKeyCount) {
        const int normal = number - kNormalKeyCount;
        const auto normalName = numbering.nameOf.find(normal);
        const auto renamed = layout.renames.find(normal);
        if (renamed != layout.renames.end() && normalName != numbering.nameOf.end() &&
            name == "S " + normalName->second)
            return "S " + renamed->second;
    }
    return name;
}

// The match is a case-sensitive substring search in vector order, so an earlier layout whose name
// occurs in the type name shadows any later one.
const KeyNameLayout* LayoutOfDeviceType(const std::vector<KeyNameLayout>& layouts,
                                        const std::string& typeName) {
    for (const KeyNameLayout& layout : layouts)
        if (typeName.find(layout.name) != std::string::npos)
            return &layout;
    return nullptr;
}

} // namespace tools
