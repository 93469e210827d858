#pragma once

#include "data/ProtocolLibrary.h"
#include "ircode/Durations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The readable source form of a protocol library (syntax in README.md beside
// this file): what the generator reads, what the dump tool writes.
namespace protocolsource {

// Parameter values and the duration list they must encode to.
struct WorkedExample {
    int Line = 0;
    std::vector<std::int64_t> Values;
    std::uint8_t Repeat = 1; // how often the repeat group is sent
    DurationList Durations;  // microseconds, adjacent marks or spaces merged
};

struct SourceLibrary {
    std::string Name;
    bool WithCheckValue = true;
    std::vector<StoredFormat> Formats;
    // Per format, in the same order.
    std::vector<int> FormatLines;
    std::vector<std::vector<WorkedExample>> Examples;
};

// Parses and checks a source. On failure returns false with every error found,
// each as "file:line: message".
bool ParseProtocolSource(std::string_view text, std::string_view fileName, SourceLibrary& library,
                         std::vector<std::string>& errors);
// The same for the source file at `path`, which the errors name; a file that
// cannot be read is an error too.
bool ParseProtocolSourceFile(const std::string& path, SourceLibrary& library,
                             std::vector<std::string>& errors);

// The source form of a library, without examples; parsing it and writing the
// library again gives the same file.
std::string ProtocolSourceText(const LibraryFileContent& content, bool withCheckValue);

} // namespace protocolsource
