#pragma once

#include "CodeSource.h"
#include "KeyNameLayouts.h"
#include "KeyNumberList.h"

#include <optional>
#include <string>
#include <vector>

// The codes of real remotes (real/codes.tsv) as a code library: one model per
// remote under its brand and device type, and one code per distinct set of
// keys. The mapping source (collection.txt) gives the device type of every
// category and the key names every standard key of the collection goes to.
namespace tools {

// What the reading left out of the collection.
struct CollectionCounts {
    int lines = 0;                  // code lines read
    int linesWithoutBrand = 0;      // code lines of remotes whose brand the collection does not name
    int remotes = 0;                // remotes read
    int keysWithoutStandardKey = 0; // lines whose key stands for no standard key
    int keysWithoutKeyName = 0;     // standard keys that have no key of ours in their device type
    int secondCodes = 0;            // codes for a key of a remote that already has one
    int remotesWithoutKeys = 0;     // remotes left with no key at all
};

// Reads and checks the mapping and the collection; nothing (with a message on
// stderr naming the file and line) when a source is malformed, a category or a
// standard key is not mapped, a key name is not a key of ours, a value is no
// number, a name does not fit or there are more codes than code numbers.
std::optional<CodeLibrary> ReadRemoteCollection(const std::string& mappingPath, const std::string& codesPath,
                                                const KeyNumberList& numbering,
                                                const std::vector<KeyNameLayout>& layouts,
                                                CollectionCounts* counts = nullptr);

} // namespace tools
