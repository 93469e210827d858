/*
 * Turns the collection's brand and remote names into the maker and model names the library shows,
 * and keeps model names apart once they are cut to their field. CollectionBrands holds one rule
 * per spelling, keyed by its upper-case shown form. A folder rule has an empty maker; a spelling
 * rule names the maker it stands for. All rules are added first. nameRemote then consults them and
 * marks each rule it uses, so that unused can report the rules no remote reached.
 * DistinctModelNames works on the model names of one brand once they are named.
 */
#include "CollectionNames.h"

#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <set>

namespace tools {

namespace {} // namespace

// Underscores become blanks before the conversion, and blanks are trimmed last, so blanks made
// from leading or trailing underscores go too: "_Big_Box_" gives "Big Box".
std::string ShownName(const std::string& name) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    shown = platform::ToCp936(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    return std::string(TrimBlanks(shown));
}

// The cut comes before the trim, so a cut that ends on a blank loses it and the result can be
// shorter than capacity.
std::string CutName(const std::string& shown, std::size_t capacity) {
    return std::string(TrimBlanks(platform::CutCp936(shown, capacity)));
}

// The key is the upper-case shown form, so "big_box" and "BIG BOX" meet as one spelling listed
// twice; on any error nothing is added.
std::string CollectionBrands::add(const std::string& written, const std::string& maker) {
    const std::string key = platform::UpperCp936(ShownName(written));
    if (key.empty())
        return "a brand must have a name";
    if (!rules_.emplace(key, Rule{written, maker, false}).second)
        return "brand \"" + written + "\" is listed twice";
    return {};
}

// Stops at the first error; the brands before it stay added.
std::string CollectionBrands::addFolders(const std::vector<std::string>& brands) {
    for (const std::string& brand : brands)
        if (std::string error = add(brand, {}); !error.empty())
            return error;
    return {};
}

// The maker is checked and stored in its shown form, and that form becomes the maker of every
// spelling.
std::string CollectionBrands::addSpellings(const std::string& maker,
                                           const std::vector<std::string>& spellings) {
    const std::string shown = ShownName(maker);
    if (shown.empty())
        return "a maker must have a name";
    for (const std::string& spelling : spellings)
        if (std::string error = add(spelling, shown); !error.empty())
            return error;
    return {};
}

// Only spelling rules answer; a folder rule has an empty maker, so it gives nullptr and is not
// marked used here. The spelling is upper-cased but not made shown, so callers pass shown names,
// and the pointer refers into rules_.
const std::string* CollectionBrands::makerOf(const std::string& spelling) {
    const auto rule = rules_.find(platform::UpperCp936(spelling));
    if (rule == rules_.end() || rule->second.maker.empty())
        return nullptr;
    rule->second.used = true;
    return &rule->second.maker;
}

// Starts with the brand as maker and the whole remote as model. The "<brand>/<remote>" spelling is
// looked up from the names as written, before any folder split, while the maker spelling uses the
// maker chosen by then.
std::optional<RemoteNaming> CollectionBrands::nameRemote(const std::string& brand, const std::string& remote,
                                                         bool brandIsCategory) {
    RemoteNaming naming{ShownName(brand), ShownName(remote)};
    const auto folderRule = rules_.find(platform::UpperCp936(naming.maker));
    const bool listedFolder = folderRule != rules_.end() && folderRule->second.maker.empty();
    if (listedFolder)
        folderRule->second.used = true;
    const bool isFolder = brandIsCategory || listedFolder;

    const std::size_t slash = remote.find('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : ShownName(remote.substr(0, slash));
    const std::string file = slash == std::string::npos ? std::string() : ShownName(remote.substr(slash + 1));
    // In a folder the remote must read "<maker>/<model>"; without a slash, or with either side
    // empty once shown, there is no naming.
    if (isFolder) {
        if (folder.empty() || file.empty())
            return std::nullopt;
        naming = {folder, file};
    } else if (!folder.empty() && !file.empty() &&
               platform::UpperCp936(file).starts_with(platform::UpperCp936(folder))) {
        // Outside folders, "Box/Box 12" gives model "Box 12", with letter case ignored in the
        // prefix test, while "Other/Box 12" keeps the whole shown remote, slash included, as its
        // model.
        naming.model = file;
    }

    // A spelling of the one remote goes before one of its maker.
    if (const std::string* maker = makerOf(ShownName(brand + "/" + remote)))
        naming.maker = *maker;
    else if (const std::string* spelled = makerOf(naming.maker))
        naming.maker = *spelled;
    return naming;
}

// Each rule is reported by its written form, in the order of its upper-case key.
std::vector<std::string> CollectionBrands::unused() const {
    std::vector<std::string> names;
    for (const auto& [key, rule] : rules_)
        if (!rule.used)
            names.push_back(rule.written);
    return names;
}

// The first pass cuts every name and gathers, for each cut form, the set of whole names that reach
// it. The second pass cuts again, leaving room for the mark, any name whose cut form more than one
// whole name shares. At capacity 8, "Player A1" and "Player A2" both cut to "Player A". They are
// cut again to 6 bytes and give "Player~1" and "Player~2".
std::vector<std::string> DistinctModelNames(const std::vector<std::string>& shown, std::size_t capacity) {
    std::vector<std::string> cut;
    std::map<std::string, std::set<std::string>> wholeNamesOfCut;
    for (const std::string& name : shown) {
        cut.push_back(CutName(name, capacity));
        wholeNamesOfCut[cut.back()].insert(name);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::set<std::string>& wholeNames = wholeNamesOfCut[cut[i]];
        if (wholeNames.size() < 2)
            continue;
        // The rank counts from 1 along the set, which holds the whole names in byte order.
        const auto rank = std::distance(wholeNames.begin(), wholeNames.find(shown[i])) + 1;
        std::string mark(1, '~');
        mark += std::to_string(rank);
        cut[i] = CutName(shown[i], capacity - mark.size()) + mark;
    }
    return cut;
}

} // namespace tools
