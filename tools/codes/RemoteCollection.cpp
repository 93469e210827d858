/*
 * Builds a code library from the collection in three steps. ReadMapping parses the mapping source
 * into device types, the categories of each type, folder and spelling rules, and, for each device
 * type, the key each standard key lands on. ReadRemotes reads the tab-separated code lines into
 * one Remote per category, brand and remote. For each key number it keeps the key of the
 * lowest-ranked standard key. BuildLibrary groups the remotes by maker, names their models and
 * gives one code to each distinct set of keys. Checks throw SourceError, which gains its file and
 * line on the way up and becomes a message on stderr in ReadRemoteCollection.
 */
#include "RemoteCollection.h"

#include "CollectionNames.h"
#include "SourceLines.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <map>
#include <tuple>

namespace tools {

namespace {

// Thrown by the checks below. ReadMapping and ReadRemotes add the file and line, and only
// ReadRemoteCollection catches it for good.
struct SourceError {
    std::string message;
};

// Columns of a collection line before the values.
enum Column { kCategory, kBrand, kRemote, kKeyName, kStandardKey, kPid, kFirstValue };

// Where a standard key goes on a remote of one device type.
struct KeyTarget {
    int number = 0; // our key number
    int rank = 0;   // the lower wins a key number that two standard keys reach
};

// A device type is its position in types; that position indexes targets and is what typeOfCategory
// gives.
struct Mapping {
    std::vector<std::string> types;
    std::map<std::string, int> typeOfCategory;
    // Per device type, per standard key: its key, or none when the type has no
    // key of that name. Every standard key of the mapping is in every map.
    std::vector<std::map<std::string, std::optional<KeyTarget>>> targets;
    CollectionBrands brands;
};

// The normal-layer key numbers of a device type by the names its layout gives them.
std::map<std::string, int> KeyNumbersByName(const KeyNumberList& numbering,
                                            const std::vector<KeyNameLayout>& layouts,
                                            const std::string& typeName) {
    // A type with no layout of its own names its keys by the plain numbering, through a default
    // layout. When two numbers share a name, emplace keeps the lower one.
    static const KeyNameLayout kPlainNumbering;
    const KeyNameLayout* layout = LayoutOfDeviceType(layouts, typeName);
    std::map<std::string, int> numbers;
    for (int number = 0; number < kNormalKeyCount; ++number) {
        const std::string name = LayoutKeyName(numbering, layout ? *layout : kPlainNumbering, number);
        if (!name.empty())
            numbers.emplace(name, number);
    }
    return numbers;
}

// Every key name of the numbering's normal layer and of the layouts.
std::map<std::string, int> AllKeyNames(const KeyNumberList& numbering,
                                       const std::vector<KeyNameLayout>& layouts) {
    // Starts from the plain normal layer and adds every rename; when a name is already present,
    // emplace keeps the number it has. ReadMapping only asks whether a name is present.
    std::map<std::string, int> names = KeyNumbersByName(numbering, {}, "");
    for (const KeyNameLayout& layout : layouts)
        for (const auto& [number, name] : layout.renames)
            names.emplace(name, number);
    return names;
}

// Runs before the type is appended, so the count test refuses an eleventh type while ten are held.
void CheckTypeName(const std::string& name, const Mapping& mapping) {
    if (name.empty() || name.size() > kDeviceTypeNameCapacity)
        throw SourceError{"a device type name \"" + name + "\" must have 1 to " +
                          std::to_string(kDeviceTypeNameCapacity) + " bytes"};
    if (name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        throw SourceError{"device type names are upper case"};
    if (std::find(mapping.types.begin(), mapping.types.end(), name) != mapping.types.end())
        throw SourceError{"device type \"" + name + "\" is listed twice"};
    if (mapping.types.size() == kMaxDeviceTypes)
        throw SourceError{"at most ten device types"};
}

Mapping ReadMapping(const std::string& path, const KeyNumberList& numbering,
                    const std::vector<KeyNameLayout>& layouts) {
    const auto lines = ReadSourceLines(path);
    if (!lines)
        throw SourceError{path + ": cannot be read"};
    Mapping mapping;
    const auto allNames = AllKeyNames(numbering, layouts);
    struct StandardKey {
        std::string name;
        std::vector<std::string> keyNames;
    };
    std::vector<StandardKey> keys;
    bool underType = false; // the line above is a type line or continues one
    for (const SourceLine& line : *lines) {
        try {
            const auto words = SplitWords(line.Text);
            const bool indented = line.Text.find_first_not_of(" \t") > 0;
            const bool continuesType = indented && underType;
            // An indented line is accepted only right under a type line or its continuation; any
            // other indented line fails as misplaced.
            underType = continuesType || (!indented && words[0] == "type");
            if (continuesType) {
                // More categories of the type above.
                for (const std::string& category : words)
                    if (!mapping.typeOfCategory.emplace(category, static_cast<int>(mapping.types.size()) - 1)
                             .second)
                        throw SourceError{"category \"" + category + "\" is listed twice"};
            } else if (!indented && words[0] == "type" && words.size() >= 2 && keys.empty()) {
                // A type line is taken only before the first key line, and its further words are
                // categories of this type, the last in types.
                CheckTypeName(words[1], mapping);
                mapping.types.push_back(words[1]);
                for (std::size_t i = 2; i < words.size(); ++i)
                    if (!mapping.typeOfCategory.emplace(words[i], static_cast<int>(mapping.types.size()) - 1)
                             .second)
                        throw SourceError{"category \"" + words[i] + "\" is listed twice"};
            } else if (!indented && words[0] == "key" && words.size() >= 2) {
                for (const StandardKey& key : keys)
                    if (key.name == words[1])
                        throw SourceError{"standard key \"" + words[1] + "\" is listed twice"};
                // A key name need only exist in the numbering or in some layout; a given device
                // type may still lack it, which later gives no target.
                for (std::size_t i = 2; i < words.size(); ++i)
                    if (!allNames.contains(words[i]))
                        throw SourceError{"no key of the numbering or of a layout is named \"" + words[i] +
                                          "\""};
                // Its position in keys becomes its rank, so a standard key listed earlier wins
                // over one listed later.
                keys.push_back({words[1], {words.begin() + 2, words.end()}});
            } else if (!indented && words[0] == "folder" && words.size() >= 2) {
                if (std::string error = mapping.brands.addFolders({words.begin() + 1, words.end()});
                    !error.empty())
                    throw SourceError{error};
            } else if (!indented && words[0] == "brand" && words.size() >= 3) {
                if (std::string error =
                        mapping.brands.addSpellings(words[1], {words.begin() + 2, words.end()});
                    !error.empty())
                    throw SourceError{error};
            } else {
                // Reached by an unknown first word, too few words, an indented line not under a
                // type, or a type line after a key line.
                throw SourceError{"unknown or misplaced line"};
            }
        } catch (const SourceError& error) {
            // Each line's message gets the path and line number here, once.
            throw SourceError{path + ":" + std::to_string(line.Number) + ": " + error.message};
        }
    }
    if (mapping.types.empty())
        throw SourceError{path + ": no device types"};
    // For each type and each standard key, the first of its key names that the type's numbering
    // knows is the target. When none matches, nullopt is stored, so ReadRemotes can count the key
    // rather than fail.
    for (const std::string& type : mapping.types) {
        const auto numbers = KeyNumbersByName(numbering, layouts, type);
        auto& targets = mapping.targets.emplace_back();
        for (std::size_t rank = 0; rank < keys.size(); ++rank) {
            std::optional<KeyTarget> target;
            for (const std::string& name : keys[rank].keyNames)
                if (const auto found = numbers.find(name); found != numbers.end()) {
                    target = KeyTarget{found->second, static_cast<int>(rank)};
                    break;
                }
            targets.emplace(keys[rank].name, target);
        }
    }
    return mapping;
}

// A remote of the collection with the keys it keeps: per key number the code
// of the standard key that wins it.
struct Remote {
    int type = 0;
    RemoteNaming naming;                           // its maker and model
    std::string where;                             // its first line
    std::map<int, std::pair<int, SourceKey>> keys; // key number -> rank and key
};

// Every field after the protocol column is a value, so seven columns give one value; Params slots
// past valueCount are not set here.
SourceKey ReadKey(const std::vector<std::string>& fields, int number, const std::string& where) {
    SourceKey key;
    key.where = where;
    key.item.KeyNumber = static_cast<std::uint8_t>(number);
    key.item.Pid = fields[kPid];
    if (key.item.Pid.empty() || key.item.Pid.size() > kKeyPidCapacity)
        throw SourceError{"a protocol id must have 1 to " + std::to_string(kKeyPidCapacity) + " bytes"};
    key.valueCount = static_cast<int>(fields.size()) - kFirstValue;
    if (key.valueCount > kKeyParamCount)
        throw SourceError{"a key has at most eight values"};
    for (int i = 0; i < key.valueCount; ++i) {
        const std::string& word = fields[static_cast<std::size_t>(kFirstValue + i)];
        // Negative numbers and numbers beyond the 32-bit signed range are refused.
        const auto value = ParseNumber(word, 0, std::numeric_limits<std::int32_t>::max());
        if (!value)
            throw SourceError{"\"" + word + "\" is no value from 0 to 2147483647"};
        key.item.Params[static_cast<std::size_t>(i)] = *value;
    }
    return key;
}

// Lines of one remote need not be adjacent; each line goes to its Remote through remoteIndex, and
// counts gathers what was left out.
std::vector<Remote> ReadRemotes(const std::string& path, Mapping& mapping, CollectionCounts& counts) {
    const auto lines = ReadSourceLines(path);
    if (!lines)
        throw SourceError{path + ": cannot be read"};
    std::vector<Remote> remotes;
    // Keyed by category, brand and remote as written, so one remote filed under two categories
    // becomes two Remotes.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> remoteIndex;
    for (const SourceLine& line : *lines) {
        const std::string where = path + ":" + std::to_string(line.Number);
        try {
            const auto fields = SplitTabs(line.Text);
            // At least one value column is needed, on top of the six named columns.
            if (fields.size() <= kFirstValue)
                throw SourceError{
                    "a code line has a category, brand, remote, key, standard key, protocol and values"};
            const auto type = mapping.typeOfCategory.find(fields[kCategory]);
            if (type == mapping.typeOfCategory.end())
                throw SourceError{"category \"" + fields[kCategory] + "\" has no device type"};
            if (fields[kRemote].empty())
                throw SourceError{"a code line names its remote"};
            // A line is counted only after its category and remote pass. A line without a brand is
            // counted and skipped before any Remote is made.
            ++counts.lines;
            if (fields[kBrand].empty()) {
                ++counts.linesWithoutBrand;
                continue;
            }
            const auto [at, added] = remoteIndex.emplace(
                std::tuple{fields[kCategory], fields[kBrand], fields[kRemote]}, remotes.size());
            if (added) {
                // The remote is named once, at its first line. A brand that is also a category
                // name is a folder, and naming marks the rules it uses.
                const auto naming = mapping.brands.nameRemote(
                    fields[kBrand], fields[kRemote], mapping.typeOfCategory.contains(fields[kBrand]));
                if (!naming)
                    throw SourceError{"a remote of the folder \"" + fields[kBrand] +
                                      "\" is named \"<maker>/<model>\""};
                remotes.push_back({type->second, *naming, where, {}});
            }
            // The Remote is taken by index after push_back, because the vector may have moved.
            Remote& remote = remotes[at->second];

            const std::string& standard = fields[kStandardKey];
            if (standard.empty()) {
                ++counts.keysWithoutStandardKey;
                continue;
            }
            // Targets are those of the remote's device type, so the same standard key can land on
            // different numbers per type.
            const auto& targets = mapping.targets[static_cast<std::size_t>(remote.type)];
            const auto target = targets.find(standard);
            if (target == targets.end())
                throw SourceError{"standard key \"" + standard + "\" is not in the mapping"};
            if (!target->second) {
                ++counts.keysWithoutKeyName;
                continue;
            }
            SourceKey key = ReadKey(fields, target->second->number, where);
            // When a key number is already held, this still counts as a second code, even when the
            // new key replaces the old one.
            const auto held = remote.keys.find(target->second->number);
            if (held == remote.keys.end()) {
                remote.keys.emplace(target->second->number, std::pair{target->second->rank, std::move(key)});
                continue;
            }
            ++counts.secondCodes;
            // The lower rank wins and an equal rank keeps the earlier line. If standard keys A
            // (rank 0) and B (rank 1) both reach number 5, A's key stays whichever line comes
            // first.
            if (target->second->rank < held->second.first)
                held->second = {target->second->rank, std::move(key)};
        } catch (const SourceError& error) {
            // The message gets this line's file and number.
            throw SourceError{where + ": " + error.message};
        }
    }
    counts.remotes = static_cast<int>(remotes.size());
    return remotes;
}

// The remotes of one brand, found by its name in any letter case.
struct BrandGroup {
    std::string name; // the spelling most of its remotes use
    std::vector<const Remote*> remotes;
};

// Groups by the upper-case form of the maker cut to the brand field, so makers that differ only
// past the cut or in letter case share a brand. Groups come in byte order of that form, each with
// its remotes in collection order. The pointers refer into remotes, which must outlive the groups.
std::vector<BrandGroup> GroupByBrand(const std::vector<Remote>& remotes) {
    std::map<std::string, std::map<std::string, int>> spellings; // upper-case name -> spelling -> remotes
    std::map<std::string, std::vector<const Remote*>> members;
    for (const Remote& remote : remotes) {
        const std::string shown = CutName(remote.naming.maker, kBrandNameCapacity);
        ++spellings[platform::UpperCp936(shown)][shown];
        members[platform::UpperCp936(shown)].push_back(&remote);
    }
    std::vector<BrandGroup> groups;
    for (auto& [upper, list] : members) {
        const auto& counted = spellings[upper];
        // The most used spelling; of equally used ones the first in byte order.
        const auto most = std::max_element(counted.begin(), counted.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        groups.push_back({most->first, std::move(list)});
    }
    return groups;
}

using KeySignature = std::vector<std::tuple<int, std::string, std::array<std::int32_t, kKeyParamCount>>>;

// Lists every kept key by number with its protocol id and all parameter slots. Remotes whose keys
// agree in all of these share one code, whatever their name or device type.
KeySignature SignatureOf(const Remote& remote) {
    KeySignature signature;
    for (const auto& [number, ranked] : remote.keys)
        signature.emplace_back(number, ranked.second.item.Pid, ranked.second.item.Params);
    return signature;
}

struct Model {
    std::string name;
    const Remote* remote;
};

// The models of a brand by name, with names that stay apart once cut.
std::vector<Model> ModelsOf(const BrandGroup& brand) {
    std::vector<std::string> shown;
    for (const Remote* remote : brand.remotes)
        shown.push_back(remote->naming.model);
    // Names are made in the brand's remote order and paired back by index before the sort.
    const std::vector<std::string> names = DistinctModelNames(shown, kCodeListModelNameCapacity);
    std::vector<Model> models;
    for (std::size_t i = 0; i < names.size(); ++i)
        models.push_back({names[i], brand.remotes[i]});
    // Sorted by name ignoring case, then by exact name, then by device type. Being stable, equal
    // entries keep collection order, which puts a remote filed twice next to itself.
    std::stable_sort(models.begin(), models.end(), [](const Model& a, const Model& b) {
        return std::tuple(platform::UpperCp936(a.name), a.name, a.remote->type) <
               std::tuple(platform::UpperCp936(b.name), b.name, b.remote->type);
    });
    return models;
}

// Brands and models are listed in group order, and each brand records the index of its first
// model. Codes are numbered from 1 in the order their signatures first appear. A code takes its
// device type and line from the first remote with that signature.
CodeLibrary BuildLibrary(const Mapping& mapping, const std::vector<Remote>& remotes) {
    CodeLibrary library;
    CodeCatalogue& list = library.codeList;
    list.DeviceTypes = mapping.types;
    std::map<KeySignature, std::size_t> codeOfKeys;
    for (BrandGroup& brand : GroupByBrand(remotes)) {
        const auto owner = static_cast<std::int32_t>(list.Brands.size());
        list.Brands.push_back({brand.name, static_cast<std::int32_t>(list.Models.size())});
        for (const Model& model : ModelsOf(brand)) {
            const auto [code, added] = codeOfKeys.emplace(SignatureOf(*model.remote), library.codes.size());
            if (added) {
                // Checked before a code is added, so at most kMaxCodeNumber codes are made.
                if (library.codes.size() == static_cast<std::size_t>(kMaxCodeNumber))
                    throw SourceError{"more codes than the code numbers 1 to " +
                                      std::to_string(kMaxCodeNumber)};
                LibraryCode& made = library.codes.emplace_back();
                made.number = static_cast<int>(library.codes.size());
                made.deviceType = model.remote->type;
                made.where = model.remote->where;
                for (const auto& [number, ranked] : model.remote->keys)
                    made.keys.push_back(ranked.second);
            }
            // The model carries its own remote's device type, which can differ from the device
            // type of the shared code it points to.
            const CatalogueModel listed{owner, model.name, static_cast<std::uint16_t>(model.remote->type),
                                        static_cast<std::uint16_t>(library.codes[code->second].number)};
            // A remote filed under two categories of one device type is listed once.
            if (list.Models.empty() || !(list.Models.back() == listed))
                list.Models.push_back(listed);
        }
    }
    return library;
}

} // namespace

// Counts are handed out only when the whole read succeeds, and an unused rule fails the read,
// naming only the first. Remotes whose keys were all left out are dropped before building, so they
// get neither model nor code.
std::optional<CodeLibrary> ReadRemoteCollection(const std::string& mappingPath, const std::string& codesPath,
                                                const KeyNumberList& numbering,
                                                const std::vector<KeyNameLayout>& layouts,
                                                CollectionCounts* counts) {
    try {
        Mapping mapping = ReadMapping(mappingPath, numbering, layouts);
        CollectionCounts read;
        std::vector<Remote> remotes = ReadRemotes(codesPath, mapping, read);
        if (const auto unused = mapping.brands.unused(); !unused.empty())
            throw SourceError{mappingPath + ": no remote of the collection is of brand \"" + unused.front() +
                              "\""};
        const auto keyless =
            std::remove_if(remotes.begin(), remotes.end(), [](const Remote& r) { return r.keys.empty(); });
        read.remotesWithoutKeys = static_cast<int>(remotes.end() - keyless);
        remotes.erase(keyless, remotes.end());
        CodeLibrary library = BuildLibrary(mapping, remotes);
        if (counts)
            *counts = read;
        return library;
    } catch (const SourceError& error) {
        std::cerr << error.message << "\n";
        return std::nullopt;
    }
}

} // namespace tools
