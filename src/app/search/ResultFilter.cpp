/*
 * Decides whether a search candidate carries the same codes as the keys established on the
 * picture. EstablishKey resolves a picture key's format once into an EstablishedKey, which holds
 * an EntryKeyFinder with the caption and layout names. KeyMatches finds the candidate's record for
 * a key, by key number in a factory block or by name in a user entry, and compares the protocol id
 * and the format's values. FilterResults applies this to every candidate and keeps only those that
 * match all keys.
 */
#include "app/search/ResultFilter.h"

#include "data/KeyNames.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace app {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Two code page 936 names, letter case ignored. Key names are mostly ASCII,
// which is compared without converting either name.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // The ASCII path compares byte by byte and folds only a-z, so no code page conversion is
    // needed. If either name has a byte of 0x80 or above, both names are converted and Qt compares
    // them case-insensitively.
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return AsciiUpper(x) == AsciiUpper(y);
               });
    return platform::FromCp936(a).compare(platform::FromCp936(b), Qt::CaseInsensitive) == 0;
}

const LibraryFormat* FormatAt(const std::vector<LibraryFormat>& protocols, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= protocols.size())
        return nullptr;
    const LibraryFormat& format = protocols[static_cast<std::size_t>(index)];
    // A format without a tree or a root record counts as missing, so EstablishKey can dereference
    // both without checking them again.
    return format.Tree && format.Tree->RootRecord() ? &format : nullptr;
}

} // namespace

EntryKeyFinder::EntryKeyFinder(std::string caption, std::int32_t keyValue) : caption_(std::move(caption)) {
    // A negative key value gets no layout names, so Find then matches by caption alone.
    if (keyValue < 0)
        return;
    for (std::size_t layout = 0; layout < KeyNameLayouts.size(); ++layout) {
        std::string name = GetLayoutKeyName(static_cast<int>(layout), keyValue);
        // A layout with no name for this key adds nothing.
        if (!name.empty())
            layoutNames_.push_back(std::move(name));
    }
}

const MyDatabaseKey* EntryKeyFinder::Find(const MyDatabaseEntry& entry) const {
    // A name that is the caption; a pass with the key-name rule would find no
    // other record, as that rule is the same comparison on names that are not blank.
    for (const MyDatabaseKey& record : entry.Keys)
        if (SameNameIgnoringCase(record.Name, caption_))
            return &record;
    if (layoutNames_.empty())
        return nullptr;
    // Records are tried in order, and each record is tested against every layout name. The
    // earliest matching record wins, whichever layout named it.
    for (const MyDatabaseKey& record : entry.Keys) {
        if (IsBlank(record.Name))
            continue;
        for (const std::string& name : layoutNames_)
            if (SameNameIgnoringCase(record.Name, name))
                return &record;
    }
    return nullptr;
}

const LibraryKey* FindBlockKey(const LibraryKeyBlock& block, std::int32_t keyValue) {
    if (keyValue < 0)
        return nullptr;
    for (const LibraryKey& item : block.Items)
        if (item.KeyNumber == keyValue)
            return &item;
    return nullptr;
}

std::optional<EstablishedKey> EstablishKey(const QString& caption, std::int32_t keyValue,
                                           std::int32_t formatIndex,
                                           const std::array<std::int32_t, 8>& values,
                                           const std::vector<LibraryFormat>& protocols) {
    const LibraryFormat* format = FormatAt(protocols, formatIndex);
    if (!format)
        return std::nullopt;
    // The caption is converted to code page 936 once here, because Find compares it with record
    // names read as code page 936.
    EstablishedKey key{EntryKeyFinder(platform::ToCp936(caption), keyValue), keyValue,
                       format->Tree->RootRecord()->ProtocolId(), std::clamp(format->Tree->ParamCount(), 0, 8),
                       values};
    return key;
}

bool CompareLibraryCode(const LibraryKey& item, const EstablishedKey& key) {
    if (item.Pid != key.Pid)
        return false;
    // Only the first ValueCount values are compared; with a count of 0 the protocol id alone
    // decides.
    const auto n = static_cast<std::ptrdiff_t>(key.ValueCount);
    return std::equal(key.Values.begin(), key.Values.begin() + n, item.Params.begin());
}

bool CompareMyDataCode(const MyDatabaseKey& record, const EstablishedKey& key) {
    if (record.Pid != key.Pid)
        return false;
    for (int k = 0; k < key.ValueCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A code value of -1 widens to 4294967295, so it matches a stored 4294967295 but not a
        // stored -1.
        if (record.Params[i] != static_cast<std::int64_t>(static_cast<std::uint32_t>(key.Values[i])))
            return false;
    }
    return true;
}

bool KeyMatches(const EstablishedKey& key, const LibraryKeyBlock& block) {
    const LibraryKey* item = FindBlockKey(block, key.KeyValue);
    return item && CompareLibraryCode(*item, key);
}

bool KeyMatches(const EstablishedKey& key, const MyDatabaseEntry& entry) {
    const MyDatabaseKey* record = key.Finder.Find(entry);
    return record && CompareMyDataCode(*record, key);
}

namespace {

template <typename Record> bool MatchesAll(const std::vector<EstablishedKey>& keys, const Record& record) {
    return std::all_of(keys.begin(), keys.end(),
                       [&](const EstablishedKey& key) { return KeyMatches(key, record); });
}

} // namespace

void FilterResults(std::vector<SearchCandidate>& candidates, CandidateSource source,
                   const std::vector<EstablishedKey>& keys, SearchRecordsPort& records) {
    // With no keys, the records are never read.
    if (keys.empty()) {
        for (SearchCandidate& candidate : candidates)
            candidate.Match = true;
        return;
    }
    if (source == CandidateSource::Factory) {
        const KeyGroupIndex& groups = records.keyGroups();
        for (SearchCandidate& candidate : candidates) {
            const LibraryKeyBlock* block = groups.Find(candidate.GroupId);
            // A code number with no key block in the index leaves the candidate unmatched.
            candidate.Match = block && MatchesAll(keys, *block);
        }
        return;
    }
    // The entries are read once for all candidates rather than once per candidate.
    const MyDatabaseItems entries = records.myDatabase();
    for (SearchCandidate& candidate : candidates) {
        const bool known =
            candidate.ItemIndex >= 0 && static_cast<std::size_t>(candidate.ItemIndex) < entries.size();
        candidate.Match = known && MatchesAll(keys, entries[static_cast<std::size_t>(candidate.ItemIndex)]);
    }
}

} // namespace app
