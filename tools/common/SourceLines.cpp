/*
 * Reads a text source into numbered lines, leaving out blank lines and "#" comment lines. It also
 * offers helpers that split a line into words or tab fields and parse a bounded decimal number,
 * for the generators' parsers.
 */
#include "SourceLines.h"

#include <charconv>
#include <fstream>

namespace tools {

namespace {

constexpr std::string_view kBlanks = " \t";

} // namespace

std::optional<std::vector<SourceLine>> ReadSourceLines(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::vector<SourceLine> lines;
    std::string text;
    // The number counts every physical line, skipped ones included, so messages point at the
    // file's real line.
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto start = text.find_first_not_of(kBlanks);
        // A line of only blanks or tabs is skipped. A "#" after leading blanks also marks a
        // comment. Kept lines keep their leading blanks.
        if (start == std::string::npos || text[start] == '#')
            continue;
        lines.push_back({number, std::move(text)});
    }
    return lines;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    for (auto at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
        const auto end = text.find_first_of(kBlanks, at);
        words.emplace_back(text.substr(at, end - at));
        // Past the last word the search starts at text.size(), which returns npos and ends the
        // loop; "a  b" gives "a" and "b".
        at = text.find_first_not_of(kBlanks, end == std::string_view::npos ? text.size() : end);
    }
    return words;
}

std::vector<std::string> SplitTabs(std::string_view text) {
    std::vector<std::string> fields;
    // "a\t\tb" gives "a", "", "b", and empty text gives one empty field.
    for (std::size_t at = 0;;) {
        const auto end = text.find('\t', at);
        fields.emplace_back(text.substr(at, end - at));
        if (end == std::string_view::npos)
            return fields;
        at = end + 1;
    }
}

// from_chars takes no leading blank or "+" and reports overflow as an error, so both give nothing;
// "007" gives 7.
std::optional<int> ParseNumber(std::string_view word, int low, int high) {
    int value = 0;
    const auto end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace tools
