/*
 * Page routines for a CodeSet: they reset, clear or fill one page's key array, place decoded keys
 * on key-table columns, join and split the brand and model texts, and count programmed keys. Every
 * routine that writes a page first checks the page index, and most of them resize the page's key
 * array to the current column count. Column indexes from the key-table helpers therefore stay
 * inside the array. ApplyDecodedKeys builds on ResetPageKeys: it blanks the page, then fills the
 * columns it can map. The counts look only at pages below PageCount, capped at kCodeSetPages.
 */
#include "data/CodeSet.h"

#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

CodeSet CurrentCodeSet;

namespace {

// The protocol of the test pattern; its parameters name page, 255 and column.
constexpr std::string_view kTestPatternPid = "PID0051";

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

std::size_t ColumnCount(const CodeSet& info) {
    // Shifted keys take a second run of columns, for example KeyCount 40 with HasShift gives 80
    // columns.
    return static_cast<std::size_t>(info.KeyCount) * (info.HasShift ? 2 : 1);
}

int PagesInUse(const CodeSet& info) {
    // PageCount is a stored byte and may exceed the array size, so it is capped before it is used
    // as a loop bound.
    return std::min<int>(info.PageCount, kCodeSetPages);
}

bool IsMacroColumn(const CodeSet& info, std::size_t column) {
    // A shifted column maps back to the same model key: with KeyCount 40, column 45 is KeyList
    // entry 5. An entry past KeyList is never a macro key.
    const std::size_t entry = column < info.KeyCount ? column : column - info.KeyCount;
    return entry < info.KeyList.size() && info.KeyList[entry].PageAssign == kPageAssignMacro;
}

// The page's key array with one entry per key-table column; new entries have no code.
std::vector<ColumnCode>& SizedPageKeys(CodeSet& info, int page) {
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    // Resizing keeps the existing entries; added entries are default ColumnCode values with
    // FormatIndex -1.
    keys.resize(ColumnCount(info));
    return keys;
}

void SetColumnKey(const CodeSet& info, ColumnCode& key, int column) {
    key.KeyNumber = KeyNumberOfColumn(info, column);
    key.KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(info, column));
}

std::string Cut(std::string_view text, std::size_t capacity) {
    return platform::CutCp936(text, capacity);
}

// Caption and extra label of a decoded key's label.
void ApplyLabel(const CodeSet& info, ColumnCode& key, int column, const std::string& label) {
    // A blank label takes the column's default caption. A label without '|' becomes the caption.
    // "Power|On" gives caption "Power" and extra label "On". Otherwise ExtraLabel keeps what the
    // reset left.
    if (TrimBlanks(label).empty()) {
        key.Caption = Cut(KeyCaption(info, column), kKeyTextCapacity);
    } else if (label.find('|') == std::string::npos) {
        key.Caption = Cut(label, kKeyTextCapacity);
    } else {
        std::vector<std::string> pieces;
        SplitStr(label, '|', pieces);
        key.Caption = pieces.empty() ? std::string() : Cut(pieces[0], kKeyTextCapacity);
        if (pieces.size() > 1)
            key.ExtraLabel = Cut(pieces[1], kKeyTextCapacity);
    }
}

void ApplyDecodedKeys(CodeSet& info, const std::vector<DecodedKey>& decoded, int page, bool byNumber) {
    if (!ValidPage(page))
        return;
    // The page is reset without macros first, so columns that no decoded key names end up without
    // a code. Existing macro columns keep their content unless a decoded key targets them.
    ResetPageKeys(info, page, false);
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    for (const DecodedKey& d : decoded) {
        // A key number that maps to no column gives a negative index, which the range check below
        // skips.
        const int column = byNumber ? ColumnOfKeyNumber(info, d.KeyNumber) : d.KeyNumber;
        if (column < 0 || column >= static_cast<int>(keys.size()))
            continue;
        // A format index outside the protocol table has no record to name it.
        if (d.FormatIndex < 0 || d.FormatIndex >= static_cast<int>(ProtocolTable.size()))
            continue;
        const FormatTree* format = ProtocolTable[static_cast<std::size_t>(d.FormatIndex)].Tree.get();
        const FormatRoot* root = format ? format->RootRecord() : nullptr;
        // A table entry with no tree or no root record is passed over, and its column keeps the
        // reset state.
        if (!root)
            continue;
        ColumnCode& key = keys[static_cast<std::size_t>(column)];
        key.Pid = Cut(root->ProtocolId(), kPidCapacity);
        key.ProtocolName = Cut(root->Name(), kKeyTextCapacity);
        key.FormatIndex = d.FormatIndex;
        key.Params = d.Params;
        ApplyLabel(info, key, column, d.Label);
    }
}

} // namespace

void ResetPageKeys(CodeSet& info, int Page, bool IncludeMacros) {
    if (!ValidPage(Page))
        return;
    // The size is taken before resizing, so only macro columns that already existed are kept;
    // newly added ones are reset like the rest.
    const std::size_t existing = info.Keys[static_cast<std::size_t>(Page)].size();
    std::vector<ColumnCode>& keys = SizedPageKeys(info, Page);
    for (std::size_t c = 0; c < keys.size(); ++c) {
        // Macro keys that already hold something keep all of it.
        if (!IncludeMacros && c < existing && IsMacroColumn(info, c))
            continue;
        ColumnCode& key = keys[c];
        key.FormatIndex = -1;
        key.Caption.clear();
        SetColumnKey(info, key, static_cast<int>(c));
        key.MacroSet = false;
        key.ExtraLabel.clear();
    }
    // Raw waves are emptied even when macro keys are kept.
    info.RawWaves[static_cast<std::size_t>(Page)].clear();
}

void ClearPage(CodeSet& info, int Page, bool IncludeMacros) {
    if (!ValidPage(Page))
        return;
    const auto p = static_cast<std::size_t>(Page);
    info.PageBrand[p].clear();
    info.PageModel[p].clear();
    info.PageCode[p].clear();
    // PageDevice and PageNames stay as they are.
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = -1;
    info.PageStatus[p] = 0;
    ResetPageKeys(info, Page, IncludeMacros);
}

void InitPage(CodeSet& info, int Page, std::string_view CodeText) {
    if (!ValidPage(Page))
        return;
    const auto p = static_cast<std::size_t>(Page);
    info.PageCode[p] = Cut(CodeText, kPageShortCapacity);
    info.PageBrand[p].clear();
    info.PageModel[p].clear();
    info.PageDevice[p].clear();
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = -1;
    std::vector<ColumnCode>& keys = SizedPageKeys(info, Page);
    info.RawWaves[p].clear();

    // Without the test protocol in the table the keys are left without a code.
    const int format = FindFormatByPid(kTestPatternPid);
    for (std::size_t c = 0; c < keys.size(); ++c) {
        ColumnCode& key = keys[c];
        SetColumnKey(info, key, static_cast<int>(c));
        key.FormatIndex = format;
        key.Pid = format >= 0 ? std::string(kTestPatternPid) : std::string();
        // The test parameters identify each key, for example page 2, column 7 gives (2, 255, 7).
        // The remaining parameters keep their previous values.
        key.Params[0] = Page;
        key.Params[1] = 255;
        key.Params[2] = static_cast<std::int64_t>(c);
    }
}

void ApplyDecodedKeysByNumber(CodeSet& info, const std::vector<DecodedKey>& Keys, int Page) {
    ApplyDecodedKeys(info, Keys, Page, true);
}

void ApplyDecodedKeysByColumn(CodeSet& info, const std::vector<DecodedKey>& Keys, int Page) {
    ApplyDecodedKeys(info, Keys, Page, false);
}

void SetBrandModelText(CodeSet& info, std::string_view Text) {
    std::vector<std::string> pieces;
    // Page i takes pieces 2i and 2i+1. With three pieces, page 0 gets brand and model, page 1 only
    // its brand, and the loop stops there.
    SplitStrUntrimmed(Text, '\r', pieces);
    for (std::size_t i = 0; i < static_cast<std::size_t>(PagesInUse(info)); ++i) {
        if (2 * i < pieces.size())
            info.PageBrand[i] = Cut(pieces[2 * i], kPageTextCapacity);
        if (2 * i + 1 >= pieces.size())
            break;
        info.PageModel[i] = Cut(pieces[2 * i + 1], kPageTextCapacity);
    }
}

std::string BrandModelText(const CodeSet& info) {
    // A set whose first page code is TEST, in any case, gives an empty text.
    if (platform::FromCp936(info.PageCode[0]).compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return {};
    std::string text;
    for (std::size_t i = 0; i < static_cast<std::size_t>(PagesInUse(info)); ++i) {
        // Blanks are trimmed, so SetBrandModelText gets back trimmed names rather than the stored
        // ones.
        text += TrimBlanks(info.PageBrand[i]);
        text += '\r';
        text += TrimBlanks(info.PageModel[i]);
        text += '\r';
    }
    return text;
}

int PageProgrammedKeyCount(const CodeSet& info, int Page) {
    if (!ValidPage(Page))
        return 0;
    const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(Page)];
    // A key counts as programmed when it has a format index; caption and parameters are not looked
    // at.
    return static_cast<int>(
        std::count_if(keys.begin(), keys.end(), [](const ColumnCode& k) { return k.FormatIndex >= 0; }));
}

int ProgrammedKeyCount(const CodeSet& info) {
    int count = 0;
    for (int p = 0; p < PagesInUse(info); ++p)
        count += PageProgrammedKeyCount(info, p);
    return count;
}

int PageUsedKeyCount(const CodeSet& info, int Page) {
    if (!ValidPage(Page))
        return 0;
    const std::vector<RawWave>& waves = info.RawWaves[static_cast<std::size_t>(Page)];
    // Each raw wave with durations adds one to the count of keys with a format.
    return PageProgrammedKeyCount(info, Page) +
           static_cast<int>(std::count_if(waves.begin(), waves.end(),
                                          [](const RawWave& w) { return !w.Durations.empty(); }));
}

// Returns on the first raw wave with durations found on any counted page.
bool HasRawWaves(const CodeSet& info) {
    for (int p = 0; p < PagesInUse(info); ++p)
        for (const RawWave& w : info.RawWaves[static_cast<std::size_t>(p)])
            if (!w.Durations.empty())
                return true;
    return false;
}
