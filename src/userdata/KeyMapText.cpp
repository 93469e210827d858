/*
 * Turns device pages, user-database entries and key lists into key-map text, and reads such text
 * or Pronto key files back into a page or a key list. Writing builds the key lines first, then
 * puts HeaderText in front so the count line can carry the number of lines. Reading goes through
 * ReadKeyText, which splits the text into numbered lines and marks where key lines begin; each
 * reader decodes those lines, reports failures through SkippedLines and changes the page only once
 * at least one line is usable. ImportKeyFile picks the reader from the "FileFormat" value, falling
 * back to the dialog filter.
 */
#include "userdata/KeyMapText.h"

#include "data/Identify.h"
#include "data/KeyNames.h"
#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/Digits.h"
#include "ircode/TextFields.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "userdata/KeyLineText.h"
#include "userdata/ProntoCode.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

namespace {

constexpr std::string_view kFileFormatName = "FileFormat";
constexpr std::string_view kKeyMapFormat = "QUZTOOL";
constexpr std::string_view kProntoFormat = "Pronto";
constexpr std::string_view kKeyMapName = "keymap";
constexpr std::string_view kUniversal = "universal";
constexpr std::string_view kDeviceName = "Device";
constexpr std::string_view kBrandName = "Brand";
constexpr std::string_view kModelName = "Model";
constexpr std::string_view kCountName = "Button's counts";
constexpr std::string_view kImportedCode = "File";
// Page status given to a page filled from a file; the header names status 3 as imported.
constexpr std::uint8_t kImportedStatus = 3;
// Sixteen hexadecimal digits are the most that fit a 64-bit value, so a longer token is refused
// before BaseToInt sees it.
constexpr std::size_t kHexValueDigits = 16;
// The key number of a shared key whose id is not a number.
constexpr std::int32_t kNoKeyNumber = 255;
// The longest duration of a learned line, in microseconds, whose tenths still fit 32 bits.
constexpr std::int32_t kLongestLearnedUs = std::numeric_limits<std::int32_t>::max() / 10;
constexpr int kTextUnwrittenKeys = 1013;

// ---- Writing ----

struct KeyFileHeader {
    std::string_view Format;
    std::string_view Device;
    std::string_view Brand;
    std::string_view Model;
    bool KeyIdsAreKeyNumbers = true; // else the file has no "keymap" line and key ids are columns
};

void AppendLine(std::string& text, std::string_view name, std::string_view value) {
    text.append(name).append("=").append(value).append("\r\n");
}

// Lines come out as FileFormat (1), description (2), keymap (3), Device, Brand, Model (4-6), an
// empty line (7) and the count (8). Device, Brand and Model are indented, but readers trim names,
// so Value("Device") still finds them.
std::string HeaderText(const KeyFileHeader& header, int codedKeys) {
    std::string text;
    AppendLine(text, kFileFormatName, header.Format);
    AppendLine(text, "Remote control descripe", ":  ");
    if (header.KeyIdsAreKeyNumbers)
        AppendLine(text, kKeyMapName, kUniversal);
    AppendLine(text, "  Device", header.Device);
    AppendLine(text, "  Brand", header.Brand);
    AppendLine(text, "  Model", header.Model);
    text.append("\r\n");
    AppendLine(text, kCountName, std::to_string(codedKeys));
    return text;
}

// The value of a coded key: the digits of the protocol id behind "PID", then a
// value for each of the format's parameters. Nothing when the protocol id is
// not in the protocol table.
std::optional<std::string> CodedValue(std::string_view pid, const KeyValues& values) {
    const int format = FindFormatByPid(TrimBlanks(pid));
    if (format < 0)
        return std::nullopt;
    const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(format)].Tree.get();
    const FormatRoot* root = tree ? tree->RootRecord() : nullptr;
    if (root == nullptr)
        return std::nullopt;
    const std::string id = root->ProtocolId();
    // The protocol id's first three characters are dropped, so "PID0123" is written as "0123";
    // ReadCodedValue puts "PID" back in front when reading.
    std::string value = id.size() > 3 ? id.substr(3) : id;
    const int count = tree->ParamCount();
    for (int i = 0; i < count; ++i) {
        // Parameters past kColumnCodeParamCount have no stored value and are written as 0, so the
        // line still carries as many values as the format has parameters.
        const std::int64_t v = i < kColumnCodeParamCount ? values[static_cast<std::size_t>(i)] : 0;
        value.append(" ").append(IntToBase(16, 0, v));
    }
    return value;
}

std::string KeyLineName(std::int32_t keyId, std::string_view label) {
    return std::to_string(keyId) + "," + KeyLineLabel(label);
}

std::string LearnedValue(const RawWave& wave) {
    // A space separates the carrier from the durations; each duration is followed by a comma, the
    // last one included. That comma is what IsLearnedValue looks for.
    std::string value = std::to_string(wave.CarrierHz) + " ";
    for (const std::int32_t d : wave.Durations)
        value.append(std::to_string(d)).append(",");
    return value;
}

// ---- Reading ----

// A line that is not blank: an entry split at its first "=" into name and
// value, or a line without "=" (Entry false, all of it in Name).
struct KeyTextLine {
    int Number = 0; // 1-based
    bool Entry = true;
    std::string_view Name;
    std::string_view Value;
};

// The lines of a key-map text split into name and value, with the header's
// values; key lines are those after the count line, or all lines without one.
struct KeyText {
    std::vector<KeyTextLine> Lines;
    std::size_t FirstKeyLine = 0;

    // The first entry whose trimmed name matches wins, ignoring letter case. Lines without "=" are
    // passed over, so such a line never hides a header value.
    std::optional<std::string_view> Value(std::string_view name) const {
        for (const KeyTextLine& line : Lines)
            if (line.Entry && EqualsIgnoringCase(TrimBlanks(line.Name), name))
                return line.Value;
        return std::nullopt;
    }
    std::string TrimmedValue(std::string_view name) const {
        return std::string(TrimBlanks(Value(name).value_or("")));
    }
    // Only a "keymap" line whose trimmed value is "universal" makes key ids key numbers; a missing
    // line or any other value means columns.
    bool KeyIdsAreKeyNumbers() const { return TrimmedValue(kKeyMapName) == kUniversal; }
    std::span<const KeyTextLine> KeyLines() const {
        return std::span<const KeyTextLine>(Lines).subspan(FirstKeyLine);
    }
};

// Lines end at CR LF, LF or CR; lines without "=" are no entries.
KeyText ReadKeyText(std::string_view text) {
    KeyText keyText;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        // With no line break left, find_first_of gives npos and end becomes text.size(), so the
        // last line needs no terminator. The step below then moves `at` past the end and ends the
        // loop.
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // A CR LF pair counts as one break. Blank lines are skipped, but the number still
        // advances, so line numbers match the lines of the file as an editor shows them.
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        if (TrimBlanks(line).empty())
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            keyText.Lines.push_back({number, false, line, {}});
            continue;
        }
        keyText.Lines.push_back({number, true, line.substr(0, equals), line.substr(equals + 1)});
        if (keyText.FirstKeyLine == 0 && EqualsIgnoringCase(TrimBlanks(line.substr(0, equals)), kCountName))
            keyText.FirstKeyLine = keyText.Lines.size();
    }
    return keyText;
}

// The names of the header lines: a file without a count line has them among
// its key lines, where they are no key left out.
bool IsHeaderLine(const KeyTextLine& line) {
    // A file without a count line has its header among the key lines. These lines do not parse as
    // keys, but SkippedLines must not report them.
    const std::string_view name = TrimBlanks(line.Name);
    for (const std::string_view header : {kFileFormatName, std::string_view("Remote control descripe"),
                                          kKeyMapName, kDeviceName, kBrandName, kModelName, kCountName})
        if (line.Entry && EqualsIgnoringCase(name, header))
            return true;
    return false;
}

// Collects the numbers of key lines left out, when the caller asked for them.
class SkippedLines {
public:
    // The list is cleared here, so even a call that ends at once, for an invalid page, leaves no
    // numbers from an earlier call.
    explicit SkippedLines(std::vector<int>* lines) : lines_(lines) {
        if (lines_)
            lines_->clear();
    }
    void add(const KeyTextLine& line) {
        if (lines_ && !IsHeaderLine(line))
            lines_->push_back(line.Number);
    }

private:
    std::vector<int>* lines_;
};

std::optional<std::string> ReadTextFile(const QString& fileName) {
    // Nothing is returned when the file cannot be read or is larger than kMaxKeyFileSize, so the
    // readers never see an oversized file.
    const auto bytes = platform::ReadFileBytes(fileName, kMaxKeyFileSize);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The key id (the name's first comma-separated part) and label (its second).
struct KeyIdAndLabel {
    std::optional<std::int32_t> Id;
    std::string Label;
};

KeyIdAndLabel ReadKeyIdAndLabel(std::string_view name) {
    std::vector<std::string> parts;
    // Only the first two parts are used. Labels written through KeyLineLabel carry no plain comma,
    // so a third part only appears in hand-made files and is dropped. A non-numeric id leaves Id
    // empty.
    SplitStr(name, ',', parts);
    KeyIdAndLabel result;
    if (!parts.empty())
        result.Id = ParseInt32(TrimBlanks(parts[0]));
    if (parts.size() > 1)
        result.Label = parts[1];
    return result;
}

bool IsLearnedValue(std::string_view value) {
    // Coded values separate their fields by spaces only, while learned values end each duration
    // with a comma, so a single comma decides the kind.
    return value.find(',') != std::string_view::npos;
}

struct CodedKey {
    int FormatIndex = -1;
    KeyValues Values{};
};

// A coded key's value: the protocol digits, then a hexadecimal value for each
// parameter of the format; extra values are ignored. A format without
// parameters is written as its digits alone, and read so.
std::optional<CodedKey> ReadCodedValue(std::string_view value) {
    std::vector<std::string> tokens;
    SplitStr(value, ' ', tokens);
    if (tokens.empty())
        return std::nullopt;
    CodedKey key;
    // The file holds only the digits behind "PID", so the prefix is put back before the protocol
    // table is searched.
    key.FormatIndex = FindFormatByPid("PID" + std::string(TrimBlanks(tokens[0])));
    if (key.FormatIndex < 0)
        return std::nullopt;
    const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(key.FormatIndex)].Tree.get();
    const std::size_t count = tree ? static_cast<std::size_t>(tree->ParamCount()) : 0;
    // tokens is not empty here, so size() - 1 cannot wrap. Fewer values than the format's
    // parameters reject the line; extra tokens are never read.
    if (tokens.size() - 1 < count)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view token = TrimBlanks(tokens[i + 1]);
        if (token.empty() || token.size() > kHexValueDigits || !IsValidInBase(token, 16))
            return std::nullopt;
        // Every value is still checked as hexadecimal, but only those that fit KeyValues are
        // stored.
        if (i < key.Values.size())
            key.Values[i] = BaseToInt(token, 16);
    }
    return key;
}

std::size_t ColumnCount(const CodeSet& info) {
    // A page with a shift layer has two columns per key: 255 keys give 510 columns.
    return static_cast<std::size_t>(info.KeyCount) * (info.HasShift ? 2 : 1);
}

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

// Names and codes of an imported page; its keys follow.
void MarkPageImported(CodeSet& info, int page, const KeyText& text) {
    // Texts are cut to the page's capacities in code page 936, so a multi-byte character is not
    // split. Source index and code number become -1 because the codes no longer come from the
    // database.
    const auto p = static_cast<std::size_t>(page);
    info.PageCode[p] = std::string(kImportedCode);
    info.PageDevice[p] = platform::CutCp936(text.TrimmedValue(kDeviceName), kPageShortCapacity);
    info.PageBrand[p] = platform::CutCp936(text.TrimmedValue(kBrandName), kPageTextCapacity);
    info.PageModel[p] = platform::CutCp936(text.TrimmedValue(kModelName), kPageTextCapacity);
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = -1;
}

void FinishImport(CodeSet& info, int page) {
    info.PageStatus[static_cast<std::size_t>(page)] = kImportedStatus;
    info.HistoryIndex = -1;
}

// The protocol of a format index in the table, onto a key.
void SetKeyProtocol(ColumnCode& key, int formatIndex, const KeyValues& values) {
    const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree.get();
    const FormatRoot* root = tree ? tree->RootRecord() : nullptr;
    key.FormatIndex = formatIndex;
    key.Pid = root ? platform::CutCp936(root->ProtocolId(), kPidCapacity) : std::string();
    key.ProtocolName = root ? platform::CutCp936(root->Name(), kKeyTextCapacity) : std::string();
    // At most as many parameters as the format has and KeyValues holds are copied; Params is
    // cleared first, so no value from an earlier code stays behind.
    const std::size_t count = tree ? std::min<std::size_t>(tree->ParamCount(), values.size()) : 0;
    key.Params = {};
    std::copy_n(values.begin(), count, key.Params.begin());
}

// The column a Pronto line goes to: its key id's column on the page, else the
// first column without a code; -1 when there is none.
int ProntoTargetColumn(const CodeSet& info, const std::vector<ColumnCode>& keys,
                       std::optional<std::int32_t> keyId, bool byNumber) {
    if (keyId) {
        // By number, the key number is looked up among the page's columns; otherwise the id is
        // taken as the column itself. An id outside the page falls through to the first column
        // without a code.
        const int column = byNumber ? ColumnOfKeyNumber(info, *keyId) : *keyId;
        if (column >= 0 && static_cast<std::size_t>(column) < keys.size())
            return column;
    }
    const auto free =
        std::find_if(keys.begin(), keys.end(), [](const ColumnCode& key) { return key.FormatIndex < 0; });
    return free == keys.end() ? -1 : static_cast<int>(free - keys.begin());
}

} // namespace

int SavePageToKeyText(const CodeSet& Info, int Page, std::string& Text, std::vector<std::string>* Unwritten) {
    Text.clear();
    if (Unwritten)
        Unwritten->clear();
    if (!ValidPage(Page))
        return 0;
    const auto p = static_cast<std::size_t>(Page);
    const std::vector<ColumnCode>& keys = Info.Keys[p];
    const std::vector<RawWave>& waves = Info.RawWaves[p];
    std::string lines;
    int coded = 0;
    for (std::size_t column = 0; column < keys.size(); ++column) {
        const ColumnCode& key = keys[column];
        // The line carries the column's key number, not its column, which matches the
        // "keymap=universal" line that HeaderText writes for pages.
        const std::int32_t keyId = KeyNumberOfColumn(Info, static_cast<int>(column));
        if (key.FormatIndex >= 0) {
            const auto value = CodedValue(key.Pid, key.Params);
            if (!value) {
                if (Unwritten)
                    Unwritten->push_back(key.Caption.empty() ? KeyCaption(Info, static_cast<int>(column))
                                                             : key.Caption);
                continue;
            }
            // The extra label follows a "|"; it stays part of the label when read back, since
            // readers do not split at "|".
            const std::string label =
                key.ExtraLabel.empty() ? key.Caption : key.Caption + "|" + key.ExtraLabel;
            AppendLine(lines, KeyLineName(keyId, label), *value);
            ++coded;
        } else if (column < waves.size() && !waves[column].Durations.empty()) {
            AppendLine(lines, KeyLineName(keyId, key.Caption), LearnedValue(waves[column]));
        }
    }
    // The count line takes PageProgrammedKeyCount, not `coded`, so it can differ from the returned
    // number when keys cannot be written or learned lines are present.
    Text = HeaderText({kKeyMapFormat, Info.PageDevice[p], Info.PageBrand[p], Info.PageModel[p]},
                      PageProgrammedKeyCount(Info, Page)) +
           lines;
    return coded;
}

int MyDatabaseEntryToKeyText(const MyDatabaseEntry& Entry, std::string& Text,
                             std::vector<std::string>* Unwritten) {
    if (Unwritten)
        Unwritten->clear();
    std::string lines;
    int written = 0;
    for (const MyDatabaseKey& key : Entry.Keys) {
        if (key.FormatIndex < 0)
            continue;
        const auto value = CodedValue(key.Pid, key.Params);
        if (!value) {
            if (Unwritten)
                Unwritten->push_back(key.Name);
            continue;
        }
        AppendLine(lines, KeyLineName(key.KeyNumber, key.Name), *value);
        ++written;
    }
    Text = HeaderText({kKeyMapFormat, Entry.Device, Entry.Brand, Entry.Model}, written) + lines;
    return written;
}

QString UnwrittenKeysText(const std::vector<std::string>& Unwritten) {
    if (Unwritten.empty())
        return {};
    QStringList names;
    for (const std::string& name : Unwritten)
        names.push_back(platform::FromCp936(name));
    return FillTextArgs(LangText(kTextUnwrittenKeys), {names.join(QStringLiteral(", "))});
}

int KeyListToKeyText(const std::vector<ColumnCode>& Keys, std::string_view Device, std::string_view Brand,
                     std::string_view Model, std::string& Text) {
    std::string lines;
    int written = 0;
    for (std::size_t column = 0; column < Keys.size(); ++column) {
        const ColumnCode& key = Keys[column];
        if (key.FormatIndex < 0)
            continue;
        const auto value = CodedValue(key.Pid, key.Params);
        if (!value)
            continue;
        // The key id is the column index, which suits the header without a "keymap" line built
        // just below.
        AppendLine(lines, KeyLineName(static_cast<std::int32_t>(column), key.Caption), *value);
        ++written;
    }
    Text = HeaderText({kKeyMapFormat, Device, Brand, Model, false}, written) + lines;
    return written;
}

std::string KeyTextFormat(std::string_view Text) {
    return ReadKeyText(Text).TrimmedValue(kFileFormatName);
}

std::string GetKeyFileFormat(const QString& FileName) {
    const auto text = ReadTextFile(FileName);
    return text ? KeyTextFormat(*text) : std::string();
}

bool RawKeyTextToKey(std::string_view Value, DecodedKey& Key) {
    std::vector<std::string> tokens;
    SplitStr(Value, ' ', tokens);
    if (tokens.size() != 2)
        return false;
    const auto carrier = ParseInt32(TrimBlanks(tokens[0]));
    std::vector<std::string> items;
    SplitStr(tokens[1], ',', items);
    // A learned value needs at least three comma-separated items, besides a carrier that parses.
    if (!carrier || items.size() < 3)
        return false;
    DurationList durations;
    for (const std::string& item : items) {
        const auto microseconds = ParseInt32(TrimBlanks(item));
        if (!microseconds || *microseconds > kLongestLearnedUs || *microseconds < -kLongestLearnedUs)
            return false;
        // Stored in tenths of microseconds: 9000 us becomes 90000. The bound checked above keeps
        // the product within 32 bits.
        durations.push_back(*microseconds * 10);
    }
    std::vector<Identification> results;
    DecodeDurations(durations, *carrier, results);
    if (results.empty())
        return false;
    // Only the first identification is used; the key's Label and KeyNumber, set by the caller,
    // stay as they are.
    Key.FormatIndex = results.front().FormatIndex;
    Key.Params = KeyValuesOfResult(results.front());
    return true;
}

int KeyTextToPage(CodeSet& Info, std::string_view Text, int Page, std::vector<int>* Skipped) {
    SkippedLines skipped(Skipped);
    if (!ValidPage(Page))
        return kKeyFileNothingUsable;
    const KeyText text = ReadKeyText(Text);
    const std::size_t room = ColumnCount(Info);
    std::vector<DecodedKey> decoded;
    for (const KeyTextLine& line : text.KeyLines()) {
        // Once the page's columns are all taken, the remaining lines are reported as skipped
        // rather than decoded.
        if (decoded.size() >= room || !line.Entry) {
            skipped.add(line);
            continue;
        }
        const KeyIdAndLabel name = ReadKeyIdAndLabel(line.Name);
        DecodedKey key;
        // A key id that is not a number becomes -1.
        key.KeyNumber = name.Id.value_or(-1);
        key.Label = platform::CutCp936(name.Label, kDecodedLabelCapacity);
        if (IsLearnedValue(line.Value)) {
            if (!RawKeyTextToKey(line.Value, key)) {
                skipped.add(line);
                continue;
            }
        } else {
            const auto coded = ReadCodedValue(line.Value);
            if (!coded) {
                skipped.add(line);
                continue;
            }
            key.FormatIndex = coded->FormatIndex;
            key.Params = coded->Values;
        }
        decoded.push_back(std::move(key));
    }
    // Returning before MarkPageImported leaves the page unchanged when no line could be used.
    if (decoded.empty())
        return kKeyFileNothingUsable;
    MarkPageImported(Info, Page, text);
    // The "keymap" line decides whether key ids are matched as key numbers or as columns.
    if (text.KeyIdsAreKeyNumbers())
        ApplyDecodedKeysByNumber(Info, decoded, Page);
    else
        ApplyDecodedKeysByColumn(Info, decoded, Page);
    FinishImport(Info, Page);
    return kKeyFileImported;
}

int LoadKeyTextToPage(CodeSet& Info, const QString& FileName, int Page, std::vector<int>* Skipped) {
    const auto text = ReadTextFile(FileName);
    return text ? KeyTextToPage(Info, *text, Page, Skipped) : kKeyFileNothingUsable;
}

int ProntoTextToPage(CodeSet& Info, std::string_view Text, int Page, std::vector<int>* Skipped) {
    SkippedLines skipped(Skipped);
    if (!ValidPage(Page))
        return kKeyFileNothingUsable;
    const KeyText text = ReadKeyText(Text);
    struct ProntoLine {
        const KeyTextLine* Line;
        KeyIdAndLabel Name;
        ProntoKeyCode Code;
    };
    std::vector<ProntoLine> usable;
    // All lines are parsed before the page is touched, so ResetPageKeys runs only when at least
    // one code can be used. The stored pointers remain valid because `text` is not changed
    // afterwards.
    for (const KeyTextLine& line : text.KeyLines()) {
        ProntoKeyCode code;
        if (line.Entry && ProntoToKeyCode(line.Value, code) && code.FormatIndex >= 0)
            usable.push_back({&line, ReadKeyIdAndLabel(line.Name), code});
        else
            skipped.add(line);
    }
    if (usable.empty())
        return kKeyFileNothingUsable;
    ResetPageKeys(Info, Page, false);
    MarkPageImported(Info, Page, text);
    std::vector<ColumnCode>& keys = Info.Keys[static_cast<std::size_t>(Page)];
    const bool byNumber = text.KeyIdsAreKeyNumbers();
    for (const ProntoLine& line : usable) {
        // A later line with the same key id gets the same column and replaces the earlier line's
        // code.
        const int column = ProntoTargetColumn(Info, keys, line.Name.Id, byNumber);
        if (column < 0) {
            skipped.add(*line.Line);
            continue;
        }
        ColumnCode& key = keys[static_cast<std::size_t>(column)];
        SetKeyProtocol(key, line.Code.FormatIndex, line.Code.Values);
        key.Caption = platform::CutCp936(line.Name.Label, kKeyTextCapacity);
        key.ExtraLabel.clear();
    }
    FinishImport(Info, Page);
    return kKeyFileImported;
}

int LoadProntoFileToPage(CodeSet& Info, const QString& FileName, int Page, std::vector<int>* Skipped) {
    const auto text = ReadTextFile(FileName);
    return text ? ProntoTextToPage(Info, *text, Page, Skipped) : kKeyFileNothingUsable;
}

int KeyTextToKeyList(const CodeSet& Info, std::string_view Text, std::vector<ColumnCode>& Keys,
                     std::vector<int>* Skipped) {
    SkippedLines skipped(Skipped);
    Keys.clear();
    const KeyText text = ReadKeyText(Text);
    for (const KeyTextLine& line : text.KeyLines()) {
        // Lines past kKeyListMaxKeys, lines without "=" and learned lines are not parsed and are
        // reported as skipped.
        const auto coded = line.Entry && Keys.size() < kKeyListMaxKeys && !IsLearnedValue(line.Value)
                               ? ReadCodedValue(line.Value)
                               : std::nullopt;
        if (!coded) {
            skipped.add(line);
            continue;
        }
        const KeyIdAndLabel name = ReadKeyIdAndLabel(line.Name);
        ColumnCode key;
        // A non-numeric id gets kNoKeyNumber instead of -1, because a key list entry must hold a
        // key number.
        key.KeyNumber = name.Id.value_or(kNoKeyNumber);
        // The key code follows the key's position in the list, not its id: the third taken line
        // gets the code of column 2.
        key.KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(Info, static_cast<int>(Keys.size())));
        SetKeyProtocol(key, coded->FormatIndex, coded->Values);
        key.Caption = platform::CutCp936(name.Label, kKeyTextCapacity);
        Keys.push_back(std::move(key));
    }
    // 1 tells the caller that no key was taken; Keys is then empty.
    return Keys.empty() ? 1 : 0;
}

int ImportKeyFile(CodeSet& Info, const QString& FileName, int FilterIndex, int Page,
                  std::vector<int>* Skipped) {
    // Cleared up front, so a kKeyFileNoReader result also leaves no stale numbers.
    if (Skipped)
        Skipped->clear();
    // The file is read here only to learn its format; the chosen loader reads it again.
    const std::string format = GetKeyFileFormat(FileName);
    if (EqualsIgnoringCase(format, kKeyMapFormat))
        return LoadKeyTextToPage(Info, FileName, Page, Skipped);
    if (EqualsIgnoringCase(format, kProntoFormat))
        return LoadProntoFileToPage(Info, FileName, Page, Skipped);
    // FilterIndex follows the dialog's order; any value other than KeyMap or Pronto, the UEI
    // filter included, has no reader.
    switch (static_cast<KeyFileFilter>(FilterIndex)) {
    case KeyFileFilter::KeyMap:
        return LoadKeyTextToPage(Info, FileName, Page, Skipped);
    case KeyFileFilter::Pronto:
        return LoadProntoFileToPage(Info, FileName, Page, Skipped);
    default:
        return kKeyFileNoReader;
    }
}
