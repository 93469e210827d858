#pragma once

#include "KeyNumberList.h"
#include "data/CodeLibrary.h"

#include <optional>
#include <string>
#include <vector>

// The default code library as its text sources describe it: the catalogue of
// device types, brands and models, and the codes built from command tables.
namespace tools {

// One code with the device type it belongs to and its keys.
struct LibraryCode {
    int number = 0;
    int deviceType = 0;
    int parameterCount = 0; // values the code gives each key
    std::string pid;
    std::string where; // file and line, for messages about the code
    std::vector<LibraryKey> keys;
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
// that takes as many parameters as the code gives its keys; otherwise false,
// with a message on stderr for every code that does not fit.
bool ProtocolsFit(const CodeLibrary& library);

} // namespace tools
