/*
 * Maps key-table columns to key numbers, key codes and captions through ModelKeyOfColumn, and
 * loads the key-name layouts of keyname.ini into the global KeyNameLayouts. KeyDisplayName
 * combines the three sources of a key's shown name: a layout name, a key picture name and the
 * column caption. The layout lookups find nothing until LoadKeyNameLayouts has filled the list.
 */
#include "data/KeyNames.h"

#include "data/AppGlobals.h"
#include "ircode/TextFields.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <map>

std::vector<KeyNameLayout> KeyNameLayouts;

namespace {

// The model key behind a column, nullptr for a column outside the layers (or
// one the key list does not hold); `shift` tells the layer.
const ModelKeyEntry* ModelKeyOfColumn(const CodeSet& info, int column, bool& shift) {
    // For example, with n = 20, column 25 is shift entry 5, while column 45 gives entry 25, which
    // is at least n, so it has no key.
    const int n = info.KeyCount;
    shift = column >= n;
    const int entry = shift ? column - n : column;
    if (column < 0 || (shift && (!info.HasShift || entry >= n)) ||
        entry >= static_cast<int>(info.KeyList.size()))
        return nullptr;
    return &info.KeyList[static_cast<std::size_t>(entry)];
}

// This is a linear scan that returns the first matching column in [first, end); columns with no
// model key are passed over.
int FindColumn(const CodeSet& info, int first, int end, int keyNumber) {
    for (int c = first; c < end; ++c) {
        bool shift = false;
        if (ModelKeyOfColumn(info, c, shift) && KeyNumberOfColumn(info, c) == keyNumber)
            return c;
    }
    return -1;
}

// The layout names of [option]: the values of keys "0" up to count - 1, in
// numeric order. Only the keys the section holds are visited, so a count far
// above them costs nothing.
std::vector<QString> LayoutNames(const platform::IniFile& ini) {
    const int count = ini.readInteger(u"option", u"count", 0);
    std::map<int, QString> byIndex;
    for (const auto& [key, value] : ini.readSectionValues(u"option")) {
        bool isNumber = false;
        const int index = key.toInt(&isNumber, 10);
        // The round-trip check rejects keys such as "01" or " 1" that would parse to an index
        // already named. emplace keeps the first value of each index, and the map yields the names
        // in numeric order.
        if (isNumber && index >= 0 && index < count && key == QString::number(index))
            byIndex.emplace(index, value);
    }
    std::vector<QString> names;
    for (const auto& [index, name] : byIndex)
        names.push_back(name);
    return names;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Both sides are decoded from CP936 before comparing, so case is ignored in the decoded text.
    return platform::FromCp936(a).compare(platform::FromCp936(b), Qt::CaseInsensitive) == 0;
}

} // namespace

int KeyNumberOfColumn(const CodeSet& info, int Column) {
    bool shift = false;
    const ModelKeyEntry* key = ModelKeyOfColumn(info, Column, shift);
    if (!key)
        return 0;
    // A model key numbered 5 gives 4 in the normal layer and 47 in the shift layer; a column
    // without a key gives 0.
    return shift ? key->KeyNumber - 1 + kShiftKeyNumberOffset : key->KeyNumber - 1;
}

int KeyCodeOfColumn(const CodeSet& info, int Column) {
    bool shift = false;
    const ModelKeyEntry* key = ModelKeyOfColumn(info, Column, shift);
    if (!key)
        return kNoKeyCode;
    // Key code 10 becomes 66 in the shift layer.
    return shift ? key->KeyCode + kShiftKeyCodeOffset : key->KeyCode;
}

int ColumnOfKeyNumber(const CodeSet& info, int N) {
    const int n = info.KeyCount;
    // Without a shift layer, shiftEnd equals n, so every shift-range search finds nothing and
    // returns -1.
    const int shiftEnd = info.HasShift ? 2 * n : n;
    // Numbers below 43 are searched in the normal layer only, 43..100 in the shift layer only, and
    // larger numbers in the normal layer first, then the shift layer.
    if (N < kShiftKeyNumberOffset)
        return FindColumn(info, 0, n, N);
    if (N <= kLastShiftKeyNumber)
        return FindColumn(info, n, shiftEnd, N);
    const int normal = FindColumn(info, 0, n, N);
    return normal >= 0 ? normal : FindColumn(info, n, shiftEnd, N);
}

std::string KeyCaption(const CodeSet& info, int Column) {
    bool shift = false;
    const ModelKeyEntry* key = ModelKeyOfColumn(info, Column, shift);
    if (!key)
        return {};
    return shift ? "S " + key->Name : key->Name;
}

void LoadKeyNameLayouts(const QString& AppDir) {
    // The list is cleared first, so a reload replaces the layouts and a missing file leaves none.
    KeyNameLayouts.clear();
    const QString path = AppFilePath(AppDir, u"data\\keyname.ini");
    if (!QFileInfo(path).isFile())
        return;
    const platform::IniFile ini(path);
    for (const QString& untrimmed : LayoutNames(ini)) {
        const QString name = untrimmed.trimmed();
        if (name.isEmpty())
            continue;
        KeyNameLayout layout{platform::ToCp936(name), {}};
        // All 86 entries are pushed, so an entry's index equals its key number; each layout's
        // names come from the section named after the layout.
        for (int k = 0; k < kLayoutKeyNames; ++k)
            layout.KeyNames.push_back(platform::ToCp936(ini.readString(name, QString::number(k))));
        KeyNameLayouts.push_back(std::move(layout));
    }
}

int FindKeyLayout(std::string_view Text) {
    const QString text = platform::FromCp936(Text);
    for (std::size_t i = 0; i < KeyNameLayouts.size(); ++i)
        if (text.contains(platform::FromCp936(KeyNameLayouts[i].LayoutName).toUpper()))
            return static_cast<int>(i);
    return -1;
}

std::string GetLayoutKeyName(int Layout, int KeyNumber) {
    // A Layout of -1 from FindKeyLayout lands here and gives an empty name.
    if (Layout < 0 || Layout >= static_cast<int>(KeyNameLayouts.size()))
        return {};
    const std::vector<std::string>& names = KeyNameLayouts[static_cast<std::size_t>(Layout)].KeyNames;
    if (KeyNumber < 0 || KeyNumber >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(KeyNumber)];
}

bool KeyNameInLayouts(std::string_view Name, int KeyNumber) {
    if (IsBlank(Name))
        return false;
    for (std::size_t i = 0; i < KeyNameLayouts.size(); ++i) {
        const std::string layoutName = GetLayoutKeyName(static_cast<int>(i), KeyNumber);
        if (!layoutName.empty() && SameTextIgnoringCase(Name, layoutName))
            return true;
    }
    return false;
}

bool SameKeyName(std::string_view A, std::string_view B) {
    return !IsBlank(A) && !IsBlank(B) && SameTextIgnoringCase(A, B);
}

std::string KeyDisplayName(const CodeSet& info, std::string_view LayoutText, int KeyNumber, int Column,
                           const KeyPictureLookup* Pictures) {
    std::string name = GetLayoutKeyName(FindKeyLayout(LayoutText), KeyNumber);
    // Layout name first; then, for normal-layer numbers with a picture lookup given, a picture
    // name such as "D07" for key number 7; last, the column caption.
    if (IsBlank(name) && KeyNumber < kShiftKeyNumberOffset && Pictures) {
        const QString candidate = QStringLiteral("D%1").arg(KeyNumber, 2, 10, QChar(u'0'));
        if (Pictures->HasKeyPicture(candidate))
            name = candidate.toStdString();
    }
    if (IsBlank(name))
        name = KeyCaption(info, Column);
    return name;
}
