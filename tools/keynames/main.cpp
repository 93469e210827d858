// Writes the key-name layouts data/keyname.ini from layouts.txt and the key
// numbering: every layout names key numbers 0..85 as the numbering does, with
// the renames its block lists; a renamed key's shift key is renamed with it.
//   gen_keynames <layouts.txt> <keynumbers.txt> <output keyname.ini>

#include "KeyNameLayouts.h"
#include "KeyNumberList.h"

#include <QSaveFile>

#include <iostream>
#include <string>

namespace {

constexpr int kLayoutKeys = tools::kMaxKeyNumber + 1;

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen_keynames <layouts.txt> <keynumbers.txt> <keyname.ini>\n";
        return 2;
    }
    const auto layouts = tools::ReadKeyNameLayouts(argv[1]);
    const auto numbering = tools::ReadKeyNumberList(argv[2]);
    if (!layouts || !numbering)
        return 1;

    std::string ini = "[option]\r\ncount=" + std::to_string(layouts->size()) + "\r\n";
    for (std::size_t i = 0; i < layouts->size(); ++i)
        ini += std::to_string(i) + "=" + (*layouts)[i].name + "\r\n";
    for (const tools::KeyNameLayout& layout : *layouts) {
        ini += "\r\n[" + layout.name + "]\r\n";
        for (int k = 0; k < kLayoutKeys; ++k)
            ini += std::to_string(k) + "=" + tools::LayoutKeyName(*numbering, layout, k) + "\r\n";
    }

    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ini.data(), static_cast<qint64>(ini.size())) < 0 ||
        !out.commit()) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
