// Writes the key-name layouts data/keyname.ini from layouts.txt and the key
// numbering: every layout names key numbers 0..85 as the numbering does, with
// the renames its block lists; a renamed key's shift key is renamed with it.
//   gen_keynames <layouts.txt> <keynumbers.txt> <output keyname.ini>

#include "KeyNumberList.h"
#include "SourceLines.h"

#include <QSaveFile>

#include <charconv>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr int kNormalKeys = 43; // key numbers 0..42; 43..85 are their shift keys
constexpr int kLayoutKeys = tools::kMaxKeyNumber + 1;

struct Layout {
    std::string name;
    std::map<int, std::string> renames;
};

std::optional<std::vector<Layout>> ReadLayouts(const std::string& path) {
    const auto lines = tools::ReadSourceLines(path);
    if (!lines) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    std::vector<Layout> layouts;
    bool open = false;
    for (const auto& [lineNo, line] : *lines) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        std::string rest;
        std::getline(words >> std::ws, rest);
        int number = -1;
        const auto parsed = std::from_chars(first.data(), first.data() + first.size(), number);
        bool ok = true;
        if (first == "layout" && !open && !rest.empty() && rest.find(' ') == std::string::npos) {
            layouts.push_back({rest, {}});
            open = true;
        } else if (first == "end" && open && rest.empty()) {
            open = false;
        } else if (open && parsed.ec == std::errc() && parsed.ptr == first.data() + first.size() &&
                   number >= 0 && number < kNormalKeys && !rest.empty()) {
            ok = layouts.back().renames.emplace(number, rest).second;
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << path << ":" << lineNo << ": cannot read \"" << line << "\"\n";
            return std::nullopt;
        }
    }
    if (open || layouts.empty()) {
        std::cerr << path << ": no layouts, or the last one has no \"end\"\n";
        return std::nullopt;
    }
    return layouts;
}

// The name of key `number` in `layout`; a shift key that the numbering names
// after its normal key follows that key's rename.
std::string KeyName(const tools::KeyNumberList& numbering, const Layout& layout, int number) {
    if (auto renamed = layout.renames.find(number); renamed != layout.renames.end())
        return renamed->second;
    const auto named = numbering.nameOf.find(number);
    const std::string name = named == numbering.nameOf.end() ? std::string() : named->second;
    if (number >= kNormalKeys) {
        const int normal = number - kNormalKeys;
        const auto normalName = numbering.nameOf.find(normal);
        const auto renamed = layout.renames.find(normal);
        if (renamed != layout.renames.end() && normalName != numbering.nameOf.end() &&
            name == "S " + normalName->second)
            return "S " + renamed->second;
    }
    return name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen_keynames <layouts.txt> <keynumbers.txt> <keyname.ini>\n";
        return 2;
    }
    const auto layouts = ReadLayouts(argv[1]);
    const auto numbering = tools::ReadKeyNumberList(argv[2]);
    if (!layouts || !numbering)
        return 1;

    std::string ini = "[option]\r\ncount=" + std::to_string(layouts->size()) + "\r\n";
    for (std::size_t i = 0; i < layouts->size(); ++i)
        ini += std::to_string(i) + "=" + (*layouts)[i].name + "\r\n";
    for (const Layout& layout : *layouts) {
        ini += "\r\n[" + layout.name + "]\r\n";
        for (int k = 0; k < kLayoutKeys; ++k)
            ini += std::to_string(k) + "=" + KeyName(*numbering, layout, k) + "\r\n";
    }

    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ini.data(), static_cast<qint64>(ini.size())) < 0 ||
        !out.commit()) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
