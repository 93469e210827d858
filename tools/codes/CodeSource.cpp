/*
 * Reads two plain-text sources, a catalogue of device types, brands, aliases and models and a file
 * of key tables and codes, into a CodeLibrary, checking them against each other. Each reader
 * throws SourceError with a message, and the per-line catch prefixes the "path:line" place.
 * ReadCodeLibrary catches the error, prints it to stderr and returns nullopt. The catalogue is
 * read first because a code's device type is looked up by name among its types. KeyDbContent
 * groups the codes by device type, and ProtocolsFit checks every key's protocol id and value count
 * against the protocol library.
 */
#include "CodeSource.h"

#include "SourceLines.h"
#include "data/ProtocolLibrary.h"
#include "ircode/FormatTree.h"

#include <iostream>
#include <map>
#include <set>

namespace tools {

namespace {

// Any rule broken by a source; the message starts with a place once a per-line catch has added it.
struct SourceError {
    std::string message;
};

// A source line cut into blank-separated words, with its place for messages.
struct WordLine {
    std::string where;
    bool indented = false;
    std::vector<std::string> words;
    std::string text; // the line without the indent
};

// A line is indented when its first non-blank character is not at index 0; where is "path:number"
// for messages.
std::vector<WordLine> ReadLines(const std::string& path) {
    const auto read = ReadSourceLines(path);
    if (!read)
        throw SourceError{path + ": cannot be read"};
    std::vector<WordLine> lines;
    for (const SourceLine& line : *read) {
        const auto start = line.Text.find_first_not_of(" \t");
        lines.push_back({path + ":" + std::to_string(line.Number), start > 0, SplitWords(line.Text),
                         line.Text.substr(start)});
    }
    return lines;
}

// Accepts only a number from low to high, and throws a message naming that range otherwise.
int Number(const std::string& word, int low, int high) {
    const auto value = ParseNumber(word, low, high);
    if (!value)
        throw SourceError{"\"" + word + "\" is no number from " + std::to_string(low) + " to " +
                          std::to_string(high)};
    return *value;
}

// The words from `first` on, joined by one blank: names that may hold blanks.
std::string Rest(const WordLine& line, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < line.words.size(); ++i)
        text += (text.empty() ? "" : " ") + line.words[i];
    return text;
}

void CheckFits(const std::string& what, const std::string& text, std::size_t capacity) {
    // Sizes are in bytes, so a multibyte name uses more of the capacity than it has characters.
    if (text.empty() || text.size() > capacity)
        throw SourceError{what + " \"" + text + "\" must have 1 to " + std::to_string(capacity) + " bytes"};
}

// Throws when the name is not in the key numbering.
int KeyNumber(const KeyNumberList& numbering, const std::string& name) {
    const auto found = numbering.numberOf.find(name);
    if (found == numbering.numberOf.end())
        throw SourceError{"no key is named \"" + name + "\" in the key numbering"};
    return found->second;
}

struct DeviceType {
    std::string name;
    // The keys every code of this type must have in its table.
    std::vector<std::string> standardKeys;
};

// A command table: per key number the values its entry gives.
using CommandTable = std::map<int, std::vector<int>>;

struct Catalogue {
    std::vector<DeviceType> types;
    struct Model {
        int code;
        std::string where;
    };
    std::vector<Model> models;     // same order as codeList.Models
    // Indices into codeList.Brands of alias records; they need no models of their own.
    std::set<std::size_t> aliases; // brand records that share another brand's run
    CodeCatalogue codeList;
};

Catalogue ReadCatalogue(const std::string& path) {
    Catalogue catalogue;
    CodeCatalogue& list = catalogue.codeList;
    // Maps names of brands and aliases to their index in Brands, so a name cannot be used twice.
    std::map<std::string, int> brandIndex;
    // The brand that following model lines belong to; -1 before any brand and after an alias.
    int currentBrand = -1;
    for (const WordLine& line : ReadLines(path)) {
        try {
            const std::string& keyword = line.words[0];
            if (keyword == "type" && line.words.size() >= 2) {
                const std::string& name = line.words[1];
                CheckFits("a device type name", name, kDeviceTypeNameCapacity);
                // Only ASCII lower-case letters are refused.
                if (name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
                    throw SourceError{"device type names are upper case"};
                if (list.DeviceTypes.size() == kMaxDeviceTypes)
                    throw SourceError{"at most ten device types"};
                list.DeviceTypes.push_back(name);
                // types and DeviceTypes grow together, so a type's index in one is its index in
                // the other.
                catalogue.types.push_back({name, {line.words.begin() + 2, line.words.end()}});
            } else if (keyword == "brand" && line.words.size() >= 2) {
                const std::string name = Rest(line, 1);
                CheckFits("a brand name", name, kBrandNameCapacity);
                if (!brandIndex.emplace(name, static_cast<int>(list.Brands.size())).second)
                    throw SourceError{"brand \"" + name + "\" is listed twice"};
                currentBrand = static_cast<int>(list.Brands.size());
                // The brand's run starts at the next model to be added; its model lines follow it.
                list.Brands.push_back({name, static_cast<std::int32_t>(list.Models.size())});
            } else if (keyword == "model" && line.indented && line.words.size() >= 3) {
                if (currentBrand < 0)
                    throw SourceError{"a model belongs under a brand"};
                CatalogueModel model;
                model.Owner = currentBrand;
                model.Name = Rest(line, 2);
                CheckFits("a model name", model.Name, kCodeListModelNameCapacity);
                // catalogue.models grows with list.Models, so index m names the same model in
                // both.
                catalogue.models.push_back({Number(line.words[1], 0, kMaxCodeNumber), line.where});
                list.Models.push_back(model);
            } else if (keyword == "alias" && Rest(line, 1).find(" = ") != std::string::npos) {
                // A second brand record that shares the run of models of the brand it names.
                const std::string names = Rest(line, 1);
                CatalogueBrand alias;
                alias.Name = names.substr(0, names.find(" = "));
                CheckFits("a brand name", alias.Name, kBrandNameCapacity);
                const auto target = brandIndex.find(names.substr(names.find(" = ") + 3));
                if (target == brandIndex.end())
                    throw SourceError{"an alias names a brand listed before it"};
                alias.FirstModel = list.Brands[static_cast<std::size_t>(target->second)].FirstModel;
                if (!brandIndex.emplace(alias.Name, static_cast<int>(list.Brands.size())).second)
                    throw SourceError{"brand \"" + alias.Name + "\" is listed twice"};
                catalogue.aliases.insert(list.Brands.size());
                list.Brands.push_back(alias);
                // An alias has no models of its own, so a model line straight after it is refused.
                currentBrand = -1;
            } else {
                throw SourceError{"unknown or incomplete line"};
            }
        } catch (const SourceError& error) {
            // Adds the line's place, so errors from Number or CheckFits also say where they
            // happened.
            throw SourceError{line.where + ": " + error.message};
        }
    }
    // A brand's run must start with a model of its own: a brand without models
    // would otherwise take over the run of the brand after it.
    for (std::size_t b = 0; b < list.Brands.size(); ++b) {
        // A brand without models gets the FirstModel of the next brand, or Models.size() when it
        // is last. For example, if brand 0 has no models and brand 1 has one, both start at 0, and
        // Models[0].Owner is 1, so brand 0 fails.
        const std::int32_t first = list.Brands[b].FirstModel;
        const bool ownRun =
            static_cast<std::size_t>(first) < list.Models.size() &&
            list.Models[static_cast<std::size_t>(first)].Owner == static_cast<std::int32_t>(b);
        if (!ownRun && !catalogue.aliases.contains(b))
            throw SourceError{path + ": brand \"" + list.Brands[b].Name + "\" has no models"};
    }
    if (list.DeviceTypes.empty())
        throw SourceError{path + ": no device types"};
    return catalogue;
}

// The parameter values of one key: the code's pattern with "$n" replaced by
// value n of the key's table entry and "~$n" by its 8-bit complement.
std::array<std::int32_t, kKeyParamCount> KeyParams(const std::vector<std::string>& pattern,
                                                   const std::vector<int>& entry) {
    // Params past the pattern's length stay 0.
    std::array<std::int32_t, kKeyParamCount> params{};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::string& word = pattern[i];
        const bool complement = word.starts_with("~$");
        if (!complement && !word.starts_with("$")) {
            // A literal word is stored as a number from 0 to 0x7FFFFFFF.
            params[i] = Number(word, 0, 0x7FFFFFFF);
            continue;
        }
        // n is 1-based. With entry {4, 8}, the pattern "$1 ~$2 7" gives 4, 255 - 8 = 247 and 7.
        const int n = Number(word.substr(complement ? 2 : 1), 1, kKeyParamCount);
        if (static_cast<std::size_t>(n) > entry.size())
            throw SourceError{"\"" + word + "\" names a value the table entry does not have"};
        const int value = entry[static_cast<std::size_t>(n - 1)];
        if (complement && value > 255)
            throw SourceError{"\"" + word + "\" complements a value above 255"};
        params[i] = complement ? 255 - value : value;
    }
    return params;
}

std::vector<LibraryCode> ReadCodes(const std::string& path, const KeyNumberList& numbering,
                                   const std::vector<DeviceType>& types) {
    std::map<std::string, CommandTable> tables;
    // The table that indented lines add keys to; null until a table line, and again after each
    // code line.
    CommandTable* table = nullptr;
    std::vector<LibraryCode> codes;
    std::set<int> numbers;
    for (const WordLine& line : ReadLines(path)) {
        try {
            const std::string& keyword = line.words[0];
            // An indented line is "<key name> <values...>". The key name is turned into its
            // number, so two names with one number also count as a duplicate.
            if (line.indented) {
                if (!table || line.words.size() < 2)
                    throw SourceError{"an indented line is a key of a table: name and values"};
                std::vector<int> values;
                for (std::size_t i = 1; i < line.words.size(); ++i)
                    values.push_back(Number(line.words[i], 0, 0x7FFFFFFF));
                if (!table->emplace(KeyNumber(numbering, keyword), values).second)
                    throw SourceError{"key \"" + keyword + "\" is in the table twice"};
            } else if (keyword == "table" && line.words.size() == 2) {
                const auto added = tables.emplace(line.words[1], CommandTable{});
                if (!added.second)
                    throw SourceError{"table \"" + line.words[1] + "\" is defined twice"};
                // Map nodes do not move when more tables are added, so this pointer stays valid.
                table = &added.first->second;
            } else if (keyword == "code" && line.words.size() >= 6 &&
                       line.words[line.words.size() - 2] == "table") {
                table = nullptr;
                LibraryCode code;
                code.where = line.where;
                code.number = Number(line.words[1], 0, kMaxCodeNumber);
                if (!numbers.insert(code.number).second)
                    throw SourceError{"code " + line.words[1] + " is defined twice"};
                const auto type = std::find_if(types.begin(), types.end(),
                                               [&](const DeviceType& t) { return t.name == line.words[2]; });
                if (type == types.end())
                    throw SourceError{"device type \"" + line.words[2] + "\" is not in the catalogue"};
                // The index into types is also the code's group in KeyDbContent.
                code.deviceType = static_cast<int>(type - types.begin());
                const std::string& pid = line.words[3];
                CheckFits("a protocol id", pid, kKeyPidCapacity);
                const std::vector<std::string> pattern(line.words.begin() + 4, line.words.end() - 2);
                if (pattern.size() > static_cast<std::size_t>(kKeyParamCount))
                    throw SourceError{"a key has at most eight values"};
                // The table must come before the code; later tables are not yet in the map.
                const auto used = tables.find(line.words.back());
                if (used == tables.end())
                    throw SourceError{"table \"" + line.words.back() + "\" is not defined above"};
                // One key per table entry, in ascending key number because the table is a
                // std::map.
                for (const auto& [keyNumber, entry] : used->second) {
                    SourceKey key{{pid, static_cast<std::uint8_t>(keyNumber), KeyParams(pattern, entry)},
                                  static_cast<int>(pattern.size()),
                                  line.where};
                    code.keys.push_back(std::move(key));
                }
                // Each standard key of the type must be in the table; a standard key name missing
                // from the numbering throws too.
                for (const std::string& name : type->standardKeys)
                    if (!used->second.contains(KeyNumber(numbering, name)))
                        throw SourceError{"a " + type->name + " code needs key \"" + name + "\""};
                codes.push_back(std::move(code));
            } else {
                throw SourceError{"unknown or incomplete line"};
            }
        } catch (const SourceError& error) {
            throw SourceError{line.where + ": " + error.message};
        }
    }
    return codes;
}

} // namespace

KeyDatabaseContent CodeLibrary::KeyDbContent() const {
    KeyDatabaseContent content;
    // One group per device type, even for a type with no codes.
    content.Groups.resize(codeList.DeviceTypes.size());
    for (const LibraryCode& code : codes) {
        // A slot is named by the code's number, in the order the codes were read.
        StoredKeyBlock block{std::to_string(code.number), {}};
        for (const SourceKey& key : code.keys)
            block.Items.push_back(key.item);
        content.Groups[static_cast<std::size_t>(code.deviceType)].Slots.push_back(std::move(block));
    }
    return content;
}

std::optional<CodeLibrary> ReadCodeLibrary(const std::string& cataloguePath, const std::string& codesPath,
                                           const KeyNumberList& numbering) {
    try {
        Catalogue catalogue = ReadCatalogue(cataloguePath);
        CodeLibrary library;
        library.codes = ReadCodes(codesPath, numbering, catalogue.types);
        library.codeList = std::move(catalogue.codeList);

        // A model takes the device type of its code; every code is offered by some model.
        std::map<int, const LibraryCode*> byNumber;
        for (const LibraryCode& code : library.codes)
            byNumber[code.number] = &code;
        std::set<int> offered;
        // Models are matched by index with codeList.Models, which ReadCatalogue filled in the same
        // order.
        for (std::size_t m = 0; m < catalogue.models.size(); ++m) {
            const auto found = byNumber.find(catalogue.models[m].code);
            if (found == byNumber.end())
                throw SourceError{catalogue.models[m].where + ": code " +
                                  std::to_string(catalogue.models[m].code) + " is not in " + codesPath};
            library.codeList.Models[m].DeviceType = static_cast<std::uint16_t>(found->second->deviceType);
            library.codeList.Models[m].CodeNumber = static_cast<std::uint16_t>(found->first);
            offered.insert(found->first);
        }
        // A code that no model names is an error as well.
        for (const LibraryCode& code : library.codes)
            if (!offered.contains(code.number))
                throw SourceError{code.where + ": no model of the catalogue uses code " +
                                  std::to_string(code.number)};
        return library;
    } catch (const SourceError& error) {
        std::cerr << error.message << "\n";
        return std::nullopt;
    }
}

bool ProtocolsFit(const CodeLibrary& library) {
    // The keys of one source line share their protocol: one message a line.
    std::set<std::string> reported;
    // All keys of a source line share their pid and value count, so one error repeats for each
    // key. Keying reported by the line's place prints it once.
    for (const LibraryCode& code : library.codes)
        for (const SourceKey& key : code.keys) {
            const std::string& pid = key.item.Pid;
            const int index = FindFormatByPid(pid);
            std::string problem;
            if (index < 0) {
                problem = "protocol " + pid + " is not in the protocol library";
            } else {
                // The value count is the length of the code's pattern; it must equal the
                // protocol's parameter count.
                const int expected = ProtocolTable[static_cast<std::size_t>(index)].Tree->ParamCount();
                if (expected != key.valueCount)
                    problem = "protocol " + pid + " takes " + std::to_string(expected) +
                              " parameters, the source gives " + std::to_string(key.valueCount);
            }
            if (!problem.empty() && reported.insert(key.where).second)
                std::cerr << key.where << ": " << problem << "\n";
        }
    // True only when no key had a problem.
    return reported.empty();
}

} // namespace tools
