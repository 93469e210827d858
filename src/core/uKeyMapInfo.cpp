/*
 * Keeps the key table of each code-set page in a TCurrCodeInfo, usually the shared CurrCodeInfo.
 * Each page has a brand, a model, a code text, a key array with one entry per column, and the raw
 * waves recorded for that page. SizedPageKeys sizes a page's key array to KeyCount columns,
 * doubled when HasShift, and ResetPageKeys, ClearPage, InitPage and ApplyDecodedKeys all size it
 * before they write keys. ApplyDecodedKeys names each decoded key by its record in ProtocolTable.
 * The counting routines treat a key as programmed when its FormatIndex is not negative.
 */
#include "core/uKeyMapInfo.h"

#include "core/ModelFile.h"
#include "core/uxsKeyname.h"
#include "core/vanduData.h"
#include "platform/TextCodec.h"

#include <algorithm>

// The code set being edited; every routine here takes its TCurrCodeInfo as a parameter, so the
// same routines also work on other copies.
TCurrCodeInfo CurrCodeInfo;

namespace {

// The protocol of the test pattern; its parameters name page, 255 and column.
constexpr std::string_view kTestPatternPid = "PID0051";

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

// Unshifted keys come first, then, with HasShift, the same keys shifted: KeyCount 40 with HasShift
// gives 80 columns.
std::size_t ColumnCount(const TCurrCodeInfo& info) {
    return static_cast<std::size_t>(info.KeyCount) * (info.HasShift ? 2 : 1);
}

// PageCount is capped at the fixed page arrays, so page loops never index past them; a negative
// PageCount runs no loop at all.
int PagesInUse(const TCurrCodeInfo& info) {
    return std::min<int>(info.PageCount, kCodeSetPages);
}

bool IsMacroColumn(const TCurrCodeInfo& info, std::size_t column) {
    // A shifted column maps back to its key, so with KeyCount 40, column 45 reads KeyList[5]. A
    // column whose key has no KeyList entry is not a macro column.
    const std::size_t entry = column < info.KeyCount ? column : column - info.KeyCount;
    return entry < info.KeyList.size() && info.KeyList[entry].PageAssign == kPageAssignMacro;
}

// The page's key array with one entry per key-table column; new entries have no code.
TSrcKeyInfoItems& SizedPageKeys(TCurrCodeInfo& info, int page) {
    TSrcKeyInfoItems& keys = info.Keys[static_cast<std::size_t>(page)];
    // Growing keeps the entries already there; shrinking drops every column past the new count.
    keys.resize(ColumnCount(info));
    return keys;
}

void SetColumnKey(const TCurrCodeInfo& info, TSrcKeyInfo& key, int column) {
    key.KeyNumber = KeyNumberOfColumn(info, column);
    key.KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(info, column));
}

std::string Cut(std::string_view text, std::size_t capacity) {
    return platform::CutCp936(text, capacity);
}

// Caption and extra label of a decoded key's label.
void ApplyLabel(const TCurrCodeInfo& info, TSrcKeyInfo& key, int column, const std::string& label) {
    // A blank label falls back to the key's own caption. A label with '|' is split, so "Power|On"
    // gives caption "Power" and extra label "On". ExtraLabel is written only when a second piece
    // exists.
    if (TrimBlanks(label).empty()) {
        key.Caption = Cut(KeyCaption(info, column), kKeyTextCapacity);
    } else if (label.find('|') == std::string::npos) {
        key.Caption = Cut(label, kKeyTextCapacity);
    } else {
        TStrArray pieces;
        SplitStr(label, '|', pieces);
        key.Caption = pieces.empty() ? std::string() : Cut(pieces[0], kKeyTextCapacity);
        if (pieces.size() > 1)
            key.ExtraLabel = Cut(pieces[1], kKeyTextCapacity);
    }
}

void ApplyDecodedKeys(TCurrCodeInfo& info, const TPX_Keys& decoded, int page, bool byNumber) {
    if (!ValidPage(page))
        return;
    // The page is reset first, keeping filled macro columns, so keys missing from the decoded list
    // end up without a code and the page's raw waves are dropped.
    ResetPageKeys(info, page, false);
    TSrcKeyInfoItems& keys = info.Keys[static_cast<std::size_t>(page)];
    for (const TPXKey& d : decoded) {
        // By number, the decoded KeyNumber is looked up as a key number; by column, it is the
        // column index itself. A negative result, or one past the sized array, skips the key.
        const int column = byNumber ? ColumnOfKeyNumber(info, d.KeyNumber) : d.KeyNumber;
        if (column < 0 || column >= static_cast<int>(keys.size()))
            continue;
        // A format index outside the protocol table has no record to name it.
        if (d.FormatIndex < 0 || d.FormatIndex >= static_cast<int>(ProtocolTable.size()))
            continue;
        // A protocol entry without a tree or a root record is skipped too, and its column stays as
        // the reset left it.
        const TMyTeeView* format = ProtocolTable[static_cast<std::size_t>(d.FormatIndex)].FormatTree.get();
        const TFormatRoot* root = format ? format->RootRecord() : nullptr;
        if (!root)
            continue;
        // Two decoded keys for the same column overwrite each other; the later one in the list
        // wins.
        TSrcKeyInfo& key = keys[static_cast<std::size_t>(column)];
        key.Pid = Cut(root->ProtocolId(), kPidCapacity);
        key.ProtocolName = Cut(root->Name(), kKeyTextCapacity);
        key.FormatIndex = d.FormatIndex;
        key.Params = d.Params;
        ApplyLabel(info, key, column, d.Label);
    }
}

} // namespace

void ResetPageKeys(TCurrCodeInfo& info, int Page, bool IncludeMacros) {
    if (!ValidPage(Page))
        return;
    // The size is taken before resizing because columns added by the resize are new and are reset
    // even when they are macro columns.
    const std::size_t existing = info.Keys[static_cast<std::size_t>(Page)].size();
    TSrcKeyInfoItems& keys = SizedPageKeys(info, Page);
    for (std::size_t c = 0; c < keys.size(); ++c) {
        // Macro keys that already hold something keep all of it.
        if (!IncludeMacros && c < existing && IsMacroColumn(info, c))
            continue;
        TSrcKeyInfo& key = keys[c];
        key.FormatIndex = -1;
        key.Caption.clear();
        SetColumnKey(info, key, static_cast<int>(c));
        key.MacroSet = false;
        key.ExtraLabel.clear();
    }
    // Raw waves belong to the whole page and are dropped whether or not macro columns were kept.
    info.RawWaves[static_cast<std::size_t>(Page)].clear();
}

void ClearPage(TCurrCodeInfo& info, int Page, bool IncludeMacros) {
    if (!ValidPage(Page))
        return;
    const auto p = static_cast<std::size_t>(Page);
    info.PageBrand[p].clear();
    info.PageModel[p].clear();
    info.PageCode[p].clear();
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = -1;
    info.PageStatus[p] = 0;
    // The key reset follows the same macro rule as ResetPageKeys.
    ResetPageKeys(info, Page, IncludeMacros);
}

void InitPage(TCurrCodeInfo& info, int Page, std::string_view CodeText) {
    if (!ValidPage(Page))
        return;
    const auto p = static_cast<std::size_t>(Page);
    // Unlike ClearPage, this keeps no macro column: the loop below writes the test pattern into
    // every column.
    info.PageCode[p] = Cut(CodeText, kPageShortCapacity);
    info.PageBrand[p].clear();
    info.PageModel[p].clear();
    info.PageDevice[p].clear();
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = -1;
    TSrcKeyInfoItems& keys = SizedPageKeys(info, Page);
    info.RawWaves[p].clear();

    // Without the test protocol in the table the keys are left without a code.
    const int format = FindFormatByPid(kTestPatternPid);
    for (std::size_t c = 0; c < keys.size(); ++c) {
        TSrcKeyInfo& key = keys[c];
        SetColumnKey(info, key, static_cast<int>(c));
        key.FormatIndex = format;
        key.Pid = format >= 0 ? std::string(kTestPatternPid) : std::string();
        // Page 2, column 7 gets parameters 2, 255, 7. With no test protocol, FormatIndex is -1, so
        // these keys count as unprogrammed.
        key.Params[0] = Page;
        key.Params[1] = 255;
        key.Params[2] = static_cast<std::int64_t>(c);
    }
}

void ApplyDecodedKeysByNumber(TCurrCodeInfo& info, const TPX_Keys& Keys, int Page) {
    ApplyDecodedKeys(info, Keys, Page, true);
}

void ApplyDecodedKeysByColumn(TCurrCodeInfo& info, const TPX_Keys& Keys, int Page) {
    ApplyDecodedKeys(info, Keys, Page, false);
}

void SetBrandModelText(TCurrCodeInfo& info, std::string_view Text) {
    TStrArray pieces;
    // Pieces are not trimmed, so blanks inside names survive; a blank piece after the last
    // carriage return is dropped.
    SplitStrUntrimmed(Text, '\r', pieces);
    // Pieces pair up as brand then model for each page. "A\rB\rC" sets page 0 to A and B and page
    // 1's brand to C, leaving page 1's model and all later pages unchanged.
    for (std::size_t i = 0; i < static_cast<std::size_t>(PagesInUse(info)); ++i) {
        if (2 * i < pieces.size())
            info.PageBrand[i] = Cut(pieces[2 * i], kPageTextCapacity);
        if (2 * i + 1 >= pieces.size())
            break;
        info.PageModel[i] = Cut(pieces[2 * i + 1], kPageTextCapacity);
    }
}

std::string BrandModelText(const TCurrCodeInfo& info) {
    // A page 0 code of TEST, in any letter case, gives an empty text, so a test set carries no
    // brand or model list.
    if (platform::FromCp936(info.PageCode[0]).compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return {};
    std::string text;
    // Each brand and each model is followed by a carriage return, so SetBrandModelText reads the
    // text back in pairs and drops the empty piece at the end.
    for (std::size_t i = 0; i < static_cast<std::size_t>(PagesInUse(info)); ++i) {
        text += TrimBlanks(info.PageBrand[i]);
        text += '\r';
        text += TrimBlanks(info.PageModel[i]);
        text += '\r';
    }
    return text;
}

int PageProgrammedKeyCount(const TCurrCodeInfo& info, int Page) {
    if (!ValidPage(Page))
        return 0;
    const TSrcKeyInfoItems& keys = info.Keys[static_cast<std::size_t>(Page)];
    return static_cast<int>(
        std::count_if(keys.begin(), keys.end(), [](const TSrcKeyInfo& k) { return k.FormatIndex >= 0; }));
}

int ProgrammedKeyCount(const TCurrCodeInfo& info) {
    int count = 0;
    // Only pages below PagesInUse are counted.
    for (int p = 0; p < PagesInUse(info); ++p)
        count += PageProgrammedKeyCount(info, p);
    return count;
}

int PageUsedKeyCount(const TCurrCodeInfo& info, int Page) {
    if (!ValidPage(Page))
        return 0;
    const TIR_RawWaves& waves = info.RawWaves[static_cast<std::size_t>(Page)];
    // Adds raw waves that hold durations to the programmed keys; an empty raw wave entry does not
    // count.
    return PageProgrammedKeyCount(info, Page) +
           static_cast<int>(std::count_if(waves.begin(), waves.end(),
                                          [](const TIR_RawWave& w) { return !w.Durations.empty(); }));
}

bool HasRawWaves(const TCurrCodeInfo& info) {
    for (int p = 0; p < PagesInUse(info); ++p)
        for (const TIR_RawWave& w : info.RawWaves[static_cast<std::size_t>(p)])
            if (!w.Durations.empty())
                return true;
    return false;
}
