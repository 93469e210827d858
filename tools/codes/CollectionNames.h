#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// How the remotes of the collection (real/codes.tsv) are named in the code
// library: the maker they are listed under and their model names.
namespace tools {

// A name as the library shows it: blanks for the collection's underscores, in
// code page 936, without blanks around it; not cut.
std::string ShownName(const std::string& name);

// A shown name cut on a character boundary to `capacity` bytes.
std::string CutName(const std::string& shown, std::size_t capacity);

// The maker a remote is listed under and its model name, both shown but not
// yet cut to their fields.
struct RemoteNaming {
    std::string maker;
    std::string model;
};

// The collection's brand column names the maker of a remote, except where the
// rules say otherwise: a brand that is a folder of makers (its remotes are
// named "<maker>/<model>") and other spellings of a maker, for a whole brand
// of the collection or one remote of it ("<brand>/<remote>"). Names are
// compared as shown, letter case ignored.
class CollectionBrands {
public:
    // Adds brands that are folders of makers; an error text when one is listed twice.
    std::string addFolders(const std::vector<std::string>& brands);
    // Adds spellings of `maker`; an error text when one is listed twice.
    std::string addSpellings(const std::string& maker, const std::vector<std::string>& spellings);

    // The maker and model of the remote `remote` of the collection's brand
    // `brand`; `brandIsCategory` makes the brand a folder too. A remote filed
    // in a folder of its own, "<name>/<name> <more>", is called by its file
    // name. Nothing when a remote of a folder names no maker.
    std::optional<RemoteNaming> nameRemote(const std::string& brand, const std::string& remote,
                                           bool brandIsCategory);

    // The folders and spellings that no remote named so far used.
    std::vector<std::string> unused() const;

private:
    struct Rule {
        std::string written; // as the mapping gives it
        std::string maker;   // shown; empty for a folder
        bool used = false;
    };
    std::string add(const std::string& written, const std::string& maker);
    const std::string* makerOf(const std::string& spelling);

    std::map<std::string, Rule> rules_; // by the upper-case shown spelling
};

// The model names of one brand cut to `capacity` bytes. Names that differ but
// would meet once cut end in "~1", "~2", ... (in byte order of the whole
// names), so that every model stays apart; equal names stay equal.
std::vector<std::string> DistinctModelNames(const std::vector<std::string>& shown, std::size_t capacity);

} // namespace tools
