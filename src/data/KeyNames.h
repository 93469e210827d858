#pragma once

#include "data/CodeSet.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Key numbering of the two key layers and the key names of "data\keyname.ini".
//
// Key-table column c of a model with n keys: columns 0..n-1 are the normal
// layer (key number = the model key's 1-based number - 1, its key code, its
// name); with a shift layer, columns n..2n-1 are the shift keys of the same
// model keys (key number + 43, key code + 56, "S " + name).

inline constexpr int kShiftKeyNumberOffset = 43; // 0-based normal number k -> shift number k + 43
inline constexpr int kShiftKeyCodeOffset = 56;
inline constexpr int kLastShiftKeyNumber = 100; // 43..100 are looked up in the shift layer only
inline constexpr int kLayoutKeyNames = 86;      // key numbers 0..85 have layout names
inline constexpr int kNoKeyCode = 255;

int KeyNumberOfColumn(const CodeSet& info, int Column);
int KeyCodeOfColumn(const CodeSet& info, int Column);
// The column of key number N, -1 when the model has none.
int ColumnOfKeyNumber(const CodeSet& info, int N);
// Empty for a column outside the model's layers.
std::string KeyCaption(const CodeSet& info, int Column);

// A key-name layout: the display names of key numbers 0..85 for one kind of device.
struct KeyNameLayout {
    std::string LayoutName;
    std::vector<std::string> KeyNames; // kLayoutKeyNames entries, empty = no name
};

// The layouts of "data\keyname.ini", loaded once at start-up.
extern std::vector<KeyNameLayout> KeyNameLayouts;

// Loads the layouts of AppDir + "data\keyname.ini"; a missing file leaves none.
void LoadKeyNameLayouts(const QString& AppDir);
// The first layout whose name, in upper case, occurs in Text; -1 when none.
int FindKeyLayout(std::string_view Text);
// Empty when the layout or the key number is out of range.
std::string GetLayoutKeyName(int Layout, int KeyNumber);
// Name is not blank and equals (without regard to case) the name of KeyNumber in some layout.
bool KeyNameInLayouts(std::string_view Name, int KeyNumber);
// Both names are not blank and equal without regard to case.
bool SameKeyName(std::string_view A, std::string_view B);

// Tells whether a key picture of a given name exists (the key-picture list
// implements it).
class KeyPictureLookup {
public:
    virtual ~KeyPictureLookup() = default;
    virtual bool HasKeyPicture(const QString& Name) const = 0;
};

// The name under which a library key is shown: its name in the layout that
// LayoutText names; else "D" + the number in two digits when a key picture of
// that name exists (normal layer only); else the column's caption.
std::string KeyDisplayName(const CodeSet& info, std::string_view LayoutText, int KeyNumber, int Column,
                           const KeyPictureLookup* Pictures);
