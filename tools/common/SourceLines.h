#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The line-based text sources of the generators.
namespace tools {

// One line of a text source: its number, counted from 1, and its text without
// the line end.
struct SourceLine {
    int Number = 0;
    std::string Text;
};

// The lines of a text source that hold something: blank lines and comment lines
// (a "#" as the first character after blanks) are left out, and a carriage
// return before the line feed is dropped. Nothing when the file cannot be read.
std::optional<std::vector<SourceLine>> ReadSourceLines(const std::string& path);

// The words of a text, separated by blanks and tabs.
std::vector<std::string> SplitWords(std::string_view text);

// The fields of a line of tab-separated values; empty fields are kept.
std::vector<std::string> SplitTabs(std::string_view text);

// The decimal number a word holds when it is one from `low` to `high`, with
// nothing else; nothing otherwise.
std::optional<int> ParseNumber(std::string_view word, int low, int high);

} // namespace tools
