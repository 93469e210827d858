/*
 * Moves key codes between the search picture and stored records. EstablishedKeys reads the
 * picture's keys and their codes for the result filter. The two loaders clear every picture code
 * and then lay a factory key block's or a user database entry's codes on it, one key at a time in
 * SearchKeyTable order. Both loaders turn stored protocol ids into format indexes through
 * CodeOfStoredKey.
 */
#include "app/search/PictureKeys.h"

#include "app/search/SearchKeyTable.h"
#include "ircode/TextFields.h"

#include <algorithm>

namespace app {

namespace {

// The code of a stored key: its format and the format's parameter count (at
// most the eight values a code holds). Nothing when the protocol id names no
// format of the table.
template <typename Value>
std::optional<KeyCode> CodeOfStoredKey(std::string_view pid, const std::array<Value, 8>& values) {
    // Blanks are trimmed before the lookup, so a stored id padded with spaces still finds its
    // format.
    const int format = FindFormatByPid(TrimBlanks(pid));
    if (format < 0)
        return std::nullopt;
    const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(format)].Tree.get();
    KeyCode code;
    code.FormatIndex = format;
    // A format without a tree gives a code with no values to compare; a parameter count above 8 is
    // capped, so 10 becomes 8.
    code.ValueCount = tree ? std::clamp(tree->ParamCount(), 0, 8) : 0;
    // All eight values are copied, even those past ValueCount. For 64-bit values the double cast
    // keeps the lower 32 bits, so a stored 0x100000005 becomes 5.
    for (std::size_t v = 0; v < values.size(); ++v)
        code.Values[v] = static_cast<std::int32_t>(static_cast<std::uint32_t>(values[v]));
    return code;
}

} // namespace

std::vector<EstablishedKey> EstablishedKeys(const KeyAreaModel& keys, bool useCheckedList,
                                            const std::vector<LibraryFormat>& protocols) {
    std::vector<EstablishedKey> established;
    const auto add = [&](const QString& caption, std::int32_t keyValue, const KeyCode& code) {
        // A key whose format index names no usable format is dropped here, so it neither passes
        // nor fails any candidate.
        if (auto key = EstablishKey(caption, keyValue, code.FormatIndex, code.Values, protocols))
            established.push_back(std::move(*key));
    };
    if (useCheckedList) {
        for (int i = 0; i < keys.CheckedCount(); ++i) {
            const CheckedKey entry = keys.CheckedKeyAt(i);
            add(entry.Caption, entry.KeyValue, entry.Code);
        }
    } else {
        for (int i = 0; i < keys.KeyCount(); ++i)
            if (keys.Key(i).Checked)
                add(keys.Key(i).Caption, keys.Key(i).KeyValue, keys.Key(i).Code);
    }
    return established;
}

void LoadLibraryCodeKeys(KeyAreaModel& keys, const KeyGroupIndex& groups, std::int32_t code) {
    keys.ClearAllCodes();
    const LibraryKeyBlock* block = groups.Find(code);
    if (!block)
        return;
    // Picture key i is paired with search key i by key number. An item whose protocol id names no
    // format does not end the scan; later items with the same number are still tried.
    for (int i = 0; i < kSearchKeyCount; ++i) {
        const std::uint8_t keyNumber = SearchKeyTable[static_cast<std::size_t>(i)].KeyNumber;
        for (const LibraryKey& item : block->Items) {
            if (item.KeyNumber != keyNumber)
                continue;
            if (const auto keyCode = CodeOfStoredKey(item.Pid, item.Params)) {
                keys.SetKeyCode(i, *keyCode);
                break;
            }
        }
    }
}

const MyDatabaseEntry* LoadMyDatabaseCodeKeys(KeyAreaModel& keys, const MyDatabaseItems& items, int entry) {
    keys.ClearAllCodes();
    if (entry < 0 || static_cast<std::size_t>(entry) >= items.size())
        return nullptr;
    const MyDatabaseEntry& laid = items[static_cast<std::size_t>(entry)];
    for (int i = 0; i < kSearchKeyCount; ++i) {
        const SearchKeyEntry& searchKey = SearchKeyTable[static_cast<std::size_t>(i)];
        const MyDatabaseKey* record = EntryKeyFinder(searchKey.Name, searchKey.KeyNumber).Find(laid);
        if (!record)
            continue;
        if (const auto keyCode = CodeOfStoredKey(record->Pid, record->Params))
            keys.SetKeyCode(i, *keyCode);
    }
    return &laid;
}

void LayCandidateCodes(KeyAreaModel& keys, CandidateSource source, const SearchCandidate& candidate,
                       SearchRecordsPort& records) {
    if (source == CandidateSource::Factory) {
        LoadLibraryCodeKeys(keys, records.keyGroups(), candidate.GroupId);
        return;
    }
    const MyDatabaseItems items = records.myDatabase();
    LoadMyDatabaseCodeKeys(keys, items, candidate.ItemIndex);
}

} // namespace app
