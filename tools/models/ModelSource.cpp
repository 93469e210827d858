/*
 * Parses the text source of remote models, line by line, into records and picture layouts. A
 * "model" line opens a record, and "end" checks it with CheckModel and appends it. The lines in
 * between set fields, add keys and buttons, or add caption and button rows. The placed vector runs
 * beside record.Keys and is reset for each model, so ParseRow can bind each key only once. A key
 * must also appear above the row that places it. Any error is thrown as ParseError and caught
 * once; the path and line are printed and nothing is returned.
 */
#include "ModelSource.h"

#include "SourceLines.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace tools {

namespace {

// Codes of shift-layer keys get 56 added in one byte.
constexpr int kMaxShiftKeyCode = 199;
// Key numbers (0-based) 0 to 42 are the normal layer and name their shift keys
// 43 to 85; a key numbered beyond both layers (a macro key) keeps its shift
// key 43 further on, clear of them.
constexpr int kShiftLayerFirstNumber = 43;
// The shift layer is numbers 43 to 85 inclusive. Callers pass KeyNumber - 1 because ParseKey
// stores numbers one higher than they are written.
constexpr int kBeyondShiftLayerNumber = 86;

// Example: 42 and 86 fit, but 43 and 85 do not.
bool FitsShiftLayerNumbering(int keyNumber) {
    return keyNumber < kShiftLayerFirstNumber || keyNumber >= kBeyondShiftLayerNumber;
}

// A family-1 remote keeps a macro step's pause in the shift layer's record of
// key codes 20 to 23 only.
constexpr int kFirstMacroKeyCode = 20;
constexpr int kLastMacroKeyCode = 23;

// Passes any key of a non-USB model and any key that is not a macro. A USB macro key also needs
// the shift layer and a code from 20 to 23.
bool FitsFamily1Macros(const RemoteModel& r, const ModelKey& key) {
    if (!r.IsUsb || key.PageAssign != kPageAssignMacro)
        return true;
    return r.HasShift && key.KeyCode >= kFirstMacroKeyCode && key.KeyCode <= kLastMacroKeyCode;
}

struct ParseError {
    std::string message;
};

// The line behind its first word, without the blanks around it.
std::string RestAfterFirstWord(const std::string& line) {
    const auto wordStart = line.find_first_not_of(" \t");
    const auto wordEnd = line.find_first_of(" \t", wordStart);
    // This is npos when nothing follows the first word, which gives an empty string.
    const auto first = line.find_first_not_of(" \t", wordEnd);
    if (first == std::string::npos)
        return {};
    // Blanks inside the rest are kept: "  caption  Main keys  " gives "Main keys".
    return line.substr(first, line.find_last_not_of(" \t") + 1 - first);
}

// Reads a decimal number, or a hexadecimal one with a 0x or 0X prefix. All of the text must be
// used and the value must lie in [low, high]. Example: "0x1F" gives 31, while "12a" fails because
// parsing stops before the 'a'.
int ParseNumber(const std::string& text, int low, int high) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    int value = 0;
    const auto result = std::from_chars(first, last, value, hex ? 16 : 10);
    if (result.ec != std::errc() || result.ptr != last || value < low || value > high)
        throw ParseError{"\"" + text + "\" is no number from " + std::to_string(low) + " to " +
                         std::to_string(high)};
    return value;
}

bool ParseYesNo(const std::string& text) {
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    throw ParseError{"expected yes or no, found \"" + text + "\""};
}

// The words are "key", the name, the code, and then options in any order; a later page= or macro
// overrides an earlier one. A key prints on all pages unless told otherwise. Its number comes from
// number= or else from the numbering list by name, and a missing name is an error.
ModelKey ParseKey(const std::vector<std::string>& words, const KeyNumberList& numbering) {
    if (words.size() < 3)
        throw ParseError{"a key needs a name and a key code"};
    ModelKey key;
    key.Name = words[1];
    if (key.Name.size() > kModelKeyNameCapacity)
        throw ParseError{"key name \"" + key.Name + "\" is longer than 15 bytes"};
    key.KeyCode = static_cast<std::uint8_t>(ParseNumber(words[2], 0, 255));
    key.PageAssign = kPageAssignAllPages;
    std::optional<int> number;
    for (std::size_t i = 3; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "hidden")
            key.Hidden = true;
        else if (w == "macro")
            key.PageAssign = kPageAssignMacro;
        else if (w.starts_with("page="))
            key.PageAssign = static_cast<std::uint8_t>(ParseNumber(w.substr(5), 0, 253));
        else if (w.starts_with("number="))
            number = ParseNumber(w.substr(7), 0, 254);
        else
            throw ParseError{"unknown key option \"" + w + "\""};
    }
    if (!number) {
        const auto found = numbering.numberOf.find(key.Name);
        if (found == numbering.numberOf.end())
            throw ParseError{"key \"" + key.Name + "\" has no number in the key numbering; give number="};
        number = found->second;
    }
    // Stored one higher: number 0 becomes KeyNumber 1. Capping number= at 254 keeps the stored
    // value within a byte.
    key.KeyNumber = static_cast<std::uint8_t>(*number + 1);
    return key;
}

// Binds the names of a row to the model's keys: each name takes the next key
// of that name that no earlier row placed.
PictureRow ParseRow(const std::vector<std::string>& words, const ModelSource& model,
                    const std::vector<std::string>& buttons, std::vector<bool>& placed) {
    PictureRow row;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& name = words[i];
        // "." is a gap. Its empty label makes LayOutButtons skip drawing it, but it still takes up
        // a cell.
        if (name == ".") {
            row.buttons.push_back({});
            continue;
        }
        int keyIndex = -1;
        // Stops at the first unplaced key with this name. The same name in a later row therefore
        // binds to the next key of that name, in key order.
        for (std::size_t k = 0; k < model.record.Keys.size() && keyIndex < 0; ++k)
            if (!placed[k] && model.record.Keys[k].Name == name) {
                placed[k] = true;
                keyIndex = static_cast<int>(k);
            }
        // A name with no key left is allowed only if a "button" line of this model declared it; it
        // then has isKey false and index -1.
        if (keyIndex < 0 && std::find(buttons.begin(), buttons.end(), name) == buttons.end())
            throw ParseError{"\"" + name + "\" is no key left to place and no button"};
        row.buttons.push_back({name, keyIndex >= 0, keyIndex});
    }
    if (row.buttons.empty())
        throw ParseError{"an empty row"};
    return row;
}

// Runs at "end", so the limits apply to the finished model whatever order its lines came in.
void CheckModel(const ModelSource& model) {
    const RemoteModel& r = model.record;
    if (r.Name.empty() || r.Name.size() > kModelNameCapacity)
        throw ParseError{"the model name must have 1 to 31 bytes"};
    if (r.Keys.empty() || r.Keys.size() > kMaxModelKeys)
        throw ParseError{"a model has 1 to 64 keys"};
    if (r.SplitCount > r.Keys.size())
        throw ParseError{"the split count exceeds the keys"};
    for (const ModelKey& key : r.Keys)
        if (r.HasShift && (key.KeyCode > kMaxShiftKeyCode || !FitsShiftLayerNumbering(key.KeyNumber - 1)))
            throw ParseError{"key \"" + key.Name + "\" of a shift-layer model needs a code up to 199 " +
                             "and a number below 43 or from 86 on"};
    for (const ModelKey& key : r.Keys)
        if (!FitsFamily1Macros(r, key))
            throw ParseError{"macro key \"" + key.Name + "\" of a USB model needs the shift layer and a " +
                             "key code from 20 to 23"};
    if (model.rows.empty())
        throw ParseError{"the model has no picture rows"};
}

} // namespace

std::optional<std::vector<ModelSource>> ReadModelSources(const std::string& path,
                                                         const KeyNumberList& numbering) {
    const auto lines = ReadSourceLines(path);
    if (!lines) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    std::vector<ModelSource> models;
    std::optional<ModelSource> current;
    std::vector<std::string> buttons;
    std::vector<bool> placed;
    int lineNo = 0;
    try {
        for (const SourceLine& source : *lines) {
            // Updated before the line is parsed, so the catch reports the line that failed. A
            // missing "end" is reported at the last line read.
            lineNo = source.Number;
            const std::string& line = source.Text;
            const std::vector<std::string> words = SplitWords(line);
            const std::string& what = words[0];
            const std::string text = RestAfterFirstWord(line);
            if (what == "model") {
                if (current)
                    throw ParseError{"\"model\" inside a model"};
                // Starting a model clears the declared buttons and the placement flags, so neither
                // carries over from the previous model.
                current.emplace();
                current->record.Name = text;
                buttons.clear();
                placed.clear();
                continue;
            }
            if (!current)
                throw ParseError{"\"" + what + "\" outside a model"};
            ModelSource& m = *current;
            if (what == "end") {
                CheckModel(m);
                // After the reset, any line before the next "model" is an error.
                models.push_back(std::move(m));
                current.reset();
            } else if (what == "id" && words.size() == 2) {
                m.record.ModelId = ParseNumber(words[1], 0, 0xFFFF);
            } else if (what == "usb" && words.size() == 2) {
                m.record.IsUsb = ParseYesNo(words[1]);
            } else if (what == "shift" && words.size() == 2) {
                m.record.HasShift = ParseYesNo(words[1]);
            } else if (what == "split" && words.size() == 2) {
                m.record.SplitCount = static_cast<std::uint8_t>(ParseNumber(words[1], 0, 255));
            } else if (what == "pages") {
                // A later "pages" line replaces the earlier page names.
                m.record.PageNames.assign(words.begin() + 1, words.end());
                if (m.record.PageNames.size() > kMaxModelPages)
                    throw ParseError{"a model has at most 8 pages"};
                for (const std::string& name : m.record.PageNames)
                    if (name.size() > kModelPageNameCapacity)
                        throw ParseError{"page name \"" + name + "\" is longer than 15 bytes"};
            } else if (what == "key") {
                m.record.Keys.push_back(ParseKey(words, numbering));
                // Keeps placed the same length as Keys, so index k in ParseRow refers to the same
                // key in both.
                placed.push_back(false);
            } else if (what == "button" && words.size() == 2) {
                buttons.push_back(words[1]);
            } else if (what == "caption" && !text.empty()) {
                // The caption keeps its inner blanks, which the split words would lose.
                m.rows.push_back({text, {}});
            } else if (what == "row") {
                // Only keys declared above this row can be bound by it.
                m.rows.push_back(ParseRow(words, m, buttons, placed));
            } else {
                throw ParseError{"cannot read \"" + line + "\""};
            }
        }
        if (current)
            throw ParseError{"the last model has no \"end\""};
    } catch (const ParseError& e) {
        std::cerr << path << ":" << lineNo << ": " << e.message << "\n";
        return std::nullopt;
    }
    return models;
}

} // namespace tools
