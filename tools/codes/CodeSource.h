#pragma once

#include "KeyNumberList.h"
#include "data/CodeLibrary.h"

#include <optional>
#include <string>
#include <vector>

// A code library as its text sources describe it: the catalogue of device
// types, brands and models, and the codes with their keys. The sources written
// by hand (a catalogue and codes built from command tables) are read here; the
// codes of real remotes by RemoteCollection.
namespace tools {

// A library has at most this many device types: one decimal digit each.
inline constexpr std::size_t kMaxDeviceTypes = 10;

// One key of a code with the number of values its source gives it.
struct SourceKey {
    LibraryKey item;
    int valueCount = 0;
    std::string where; // file and line, for messages about the key
};

// One code with the device type it belongs to and its keys.
struct LibraryCode {
    int number = 0;
    int deviceType = 0;
    std::string where; // file and line, for messages about the code
    std::vector<SourceKey> keys;
};

struct CodeLibrary {
    CodeCatalogue codeList;                  // device types, brands and models
    std::vector<LibraryCode> codes;          // in source order
    KeyDatabaseContent KeyDbContent() const; // one group per device type
};

// Reads and checks both sources; nothing (with a message on stderr naming the
// file and line) when a source is malformed or breaks a rule of the library.
std::optional<CodeLibrary> ReadCodeLibrary(const std::string& cataloguePath, const std::string& codesPath,
                                           const KeyNumberList& numbering);

// True when every protocol id of the library names a format of ProtocolTable
// that takes as many parameters as the source gives the key; otherwise false,
// with a message on stderr for every source line that does not fit.
bool ProtocolsFit(const CodeLibrary& library);

} // namespace tools
