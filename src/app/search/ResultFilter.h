#pragma once

#include "app/search/CandidateList.h"
#include "app/search/SearchRecordsPort.h"
#include "data/ProtocolLibrary.h"
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The result filter of the code searches: a candidate stays when, for every
// key the user established on the search picture, its factory key block or its
// user database entry has that key with the same code.
namespace app {

// How the key record of a user database entry that stands for a picture key
// is found: the first record whose name is the key's caption (letter case
// ignored), else, for a key value of 0 or more, the first record whose name
// one of the key-name layouts gives that key number. The layout names are
// looked up once here, not for every record.
class EntryKeyFinder {
public:
    EntryKeyFinder(std::string caption, std::int32_t keyValue);
    const MyDatabaseKey* Find(const MyDatabaseEntry& entry) const;

private:
    std::string caption_; // code page 936
    std::vector<std::string> layoutNames_;
};

// The first item of a factory key block with key number `keyValue`; nullptr
// for a negative key value or when the block has none.
const LibraryKey* FindBlockKey(const LibraryKeyBlock& block, std::int32_t keyValue);

// A key the candidates are compared on, with what its format gives looked up once.
struct EstablishedKey {
    EntryKeyFinder Finder;
    std::int32_t KeyValue = 0;
    std::string Pid;    // the protocol id of the code's format
    int ValueCount = 0; // the format's parameter count, at most 8
    std::array<std::int32_t, 8> Values{};
};

// A key of the picture as the filter compares it: its caption, its key value
// and its code (a format index and the values). Nothing when the code has no
// format in the protocol table (a marked key that lost its code counts as not
// established).
std::optional<EstablishedKey> EstablishKey(const QString& caption, std::int32_t keyValue,
                                           std::int32_t formatIndex,
                                           const std::array<std::int32_t, 8>& values,
                                           const std::vector<LibraryFormat>& protocols);

// The same protocol id, character for character, and the same first values.
bool CompareLibraryCode(const LibraryKey& item, const EstablishedKey& key);
// The same, where a stored 64-bit value equals a code value taken as an
// unsigned 32-bit number (its upper half must be zero).
bool CompareMyDataCode(const MyDatabaseKey& record, const EstablishedKey& key);

// The record has the key, with the same code.
bool KeyMatches(const EstablishedKey& key, const LibraryKeyBlock& block);
bool KeyMatches(const EstablishedKey& key, const MyDatabaseEntry& entry);

// Sets Match of every candidate: true when it matches every established key;
// with no established key every candidate matches. The records are read once:
// factory candidates are looked up by their code number (GroupId), user
// database candidates by their entry index (ItemIndex); a candidate without a
// record does not match.
void FilterResults(std::vector<SearchCandidate>& candidates, CandidateSource source,
                   const std::vector<EstablishedKey>& keys, SearchRecordsPort& records);

} // namespace app
