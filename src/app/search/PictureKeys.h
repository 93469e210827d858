#pragma once

#include "app/search/ResultFilter.h"
#include "data/KeyGroupIndex.h"
#include "data/ProtocolLibrary.h"
#include "userdata/UserDatabase.h"
#include "widgets/KeyAreas.h"

#include <cstdint>
#include <vector>

// The keys of the search picture and the searches: the keys a filter run
// compares, and a candidate's key codes laid on the picture.
namespace app {

// The established keys of the picture in order: the entries of its list of
// confirmed keys (the transmitting search), or the keys that carry a tick.
// Keys whose code has no format in the table are left out.
std::vector<EstablishedKey> EstablishedKeys(const KeyAreaModel& keys, bool useCheckedList,
                                            const std::vector<LibraryFormat>& protocols);

// Laying a candidate's codes: picture key i gets the code that the candidate
// has for search key i (SearchKeyTable), its format found in the program's
// protocol table. Every key's code is cleared first; the ticks stay as they are.

// The first item of the code number's key block with the key's number whose
// protocol id (blanks trimmed) names a format; items whose protocol id names
// none are passed over. A code number without a block leaves every key
// without a code.
void LoadLibraryCodeKeys(KeyAreaModel& keys, const KeyGroupIndex& groups, std::int32_t code);

// The entry's key record for each search key, found as the result filter finds
// it, when its protocol id names a format; the code takes the lower 32 bits of
// the record's values. The entry laid, or nullptr for an index outside the
// entries (every key is then left without a code).
const MyDatabaseEntry* LoadMyDatabaseCodeKeys(KeyAreaModel& keys, const MyDatabaseItems& items, int entry);

// A candidate's codes: a factory candidate's key block by its code number, a
// user database candidate's entry by its index (the file read for the call).
void LayCandidateCodes(KeyAreaModel& keys, CandidateSource source, const SearchCandidate& candidate,
                       SearchRecordsPort& records);

} // namespace app
