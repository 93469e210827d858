/*
 * Turns a chosen remote model and factory library codes into the state of a CodeSet.
 * LoadRemoteModel copies a model's keys, counts and page names. SetPageFromCodeNumber stamps a
 * page's code, brand and code number, then calls FillPageKeysFromLibrary, which hands split models
 * to FillSplitPageKeys. Both fill paths fetch the code's items through FindKeyItems, place each
 * one on a key through PutLibraryItem (which resolves the item's protocol id in the global
 * ProtocolTable), and finish with MarkLibraryPage. CodeNumberList and ProtocolTable must be filled
 * before pages are filled, or the pages get no codes.
 */
#include "data/ModelLoading.h"

#include "data/CodeLibrary.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace {

// Capacity of the page brand, which is "Code." followed by the page code, cut to this size by
// CutCp936.
constexpr std::size_t kPageBrandCodeCapacity = 13;
constexpr char kLibraryCodeDigit = '9';

// On split models a code without key number 29 (30) takes the item of 19 (18).
constexpr int kSplitStandInKeyA = 29;
constexpr int kSplitStandInSourceA = 19;
constexpr int kSplitStandInKeyB = 30;
constexpr int kSplitStandInSourceB = 18;

bool ValidCodeIndex(int codeIndex) {
    return codeIndex >= 0 && static_cast<std::size_t>(codeIndex) < CodeNumberList.size();
}

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

} // namespace

// Scans in vector order, so the first listed model wins when ids repeat. A model with the right id
// but the other family does not count: with id 7 present only as a USB model and usbMode false,
// the id search fails, and with fallback the first non-USB model is returned whatever its id.
const RemoteModel* FindRemoteModel(const std::vector<RemoteModel>& models, std::int32_t id, bool usbMode,
                                   bool fallback) {
    const auto sameFamily = [usbMode](const RemoteModel& m) { return m.IsUsb == usbMode; };
    auto it = std::find_if(models.begin(), models.end(),
                           [&](const RemoteModel& m) { return m.ModelId == id && sameFamily(m); });
    if (it == models.end() && fallback)
        it = std::find_if(models.begin(), models.end(), sameFamily);
    return it == models.end() ? nullptr : &*it;
}

bool LoadRemoteModel(CodeSet& info, const std::vector<RemoteModel>& models, std::int32_t id, bool usbMode,
                     bool fallback) {
    // The model is looked up before `info` is touched, so a failed search leaves the code set as
    // it was; HasMac is then rebuilt from nothing, as any key assigned kPageAssignMacro.
    const RemoteModel* model = FindRemoteModel(models, id, usbMode, fallback);
    if (model == nullptr)
        return false;
    info.HasMac = false;
    info.KeyList.clear();
    int visible = 0;
    for (const ModelKey& key : model->Keys) {
        ModelKeyEntry entry;
        entry.KeyCode = key.KeyCode;
        entry.KeyNumber = key.KeyNumber;
        entry.Name = platform::CutCp936(key.Name, kKeyListNameCapacity);
        entry.Visible = !key.Hidden;
        entry.PageAssign = key.PageAssign;
        visible += entry.Visible ? 1 : 0;
        info.HasMac = info.HasMac || key.PageAssign == kPageAssignMacro;
        info.KeyList.push_back(std::move(entry));
    }
    info.VisibleKeyCount = static_cast<std::uint8_t>(visible);
    info.KeyCount = static_cast<std::uint8_t>(model->Keys.size());
    info.ModelId = model->ModelId;
    info.SplitCount = model->SplitCount;
    // PageCount is clamped to the code set's page slots, and name slots past the model's own names
    // are emptied so that no name of a previously loaded model remains. Example: a model with 2
    // page names fills slots 0 and 1 and leaves every later slot empty.
    info.PageCount = static_cast<std::uint8_t>(std::min<std::size_t>(model->PageNames.size(), kCodeSetPages));
    for (std::size_t p = 0; p < info.PageNames.size(); ++p)
        info.PageNames[p] = p < model->PageNames.size()
                                ? platform::CutCp936(model->PageNames[p], kPageTextCapacity)
                                : std::string();
    info.IsUsb = model->IsUsb;
    info.HasShift = model->HasShift;
    return true;
}

bool SetPageFromCodeNumber(CodeSet& info, int codeIndex, int page, std::string_view codeText,
                           const KeyPictureLookup* pictures) {
    // Both indexes are checked before anything is written, so a false return leaves the page
    // untouched.
    if (!ValidCodeIndex(codeIndex) || !ValidPage(page))
        return false;
    const std::int32_t number = CodeNumberList[static_cast<std::size_t>(codeIndex)];
    const auto p = static_cast<std::size_t>(page);
    std::string code(codeText);
    if (code.empty())
        code = DisplayedCode(kLibraryCodeDigit, number);
    info.PageCode[p] = platform::CutCp936(code, kPageShortCapacity);
    info.PageBrand[p] = platform::CutCp936("Code." + info.PageCode[p], kPageBrandCodeCapacity);
    info.PageModel[p].clear();
    info.PageDevice[p].clear();
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = static_cast<std::int16_t>(number);
    FillPageKeysFromLibrary(info, codeIndex, page, {}, pictures);
    return true;
}

namespace {

// The library key items of the code at `codeIndex` of CodeNumberList; none for
// an index outside it.
std::vector<LibraryKey> LibraryItemsOf(int codeIndex) {
    // FindKeyItems gets the code number, not the list position; an invalid position yields an
    // empty vector, which the fill functions treat as a code with no keys.
    std::vector<LibraryKey> items;
    if (ValidCodeIndex(codeIndex))
        FindKeyItems(CodeNumberList[static_cast<std::size_t>(codeIndex)], items);
    return items;
}

// Gives `key` the item's code when its protocol is in the protocol table; the
// caption names the item's key number, else the key of `column`.
bool PutLibraryItem(const CodeSet& info, ColumnCode& key, const LibraryKey& item, int column,
                    std::string_view layoutText, const KeyPictureLookup* pictures) {
    // An item whose protocol id is not in ProtocolTable leaves `key` untouched and returns false;
    // both callers ignore the result and move on.
    const int format = FindFormatByPid(item.Pid);
    if (format < 0)
        return false;
    const FormatTree& tree = *ProtocolTable[static_cast<std::size_t>(format)].Tree;
    key.Pid = platform::CutCp936(item.Pid, kPidCapacity);
    key.ProtocolName = platform::CutCp936(tree.RootRecord()->Name(), kKeyTextCapacity);
    key.FormatIndex = format;
    key.Caption = platform::CutCp936(KeyDisplayName(info, layoutText, item.KeyNumber, column, pictures),
                                     kKeyTextCapacity);
    // Copies as many parameters as the format declares, capped at the key's slots, and zeroes the
    // rest. Example: a format with 3 parameters fills Params[0..2] from the item and leaves every
    // later slot 0.
    const int count = std::min(tree.ParamCount(), kColumnCodeParamCount);
    key.Params.fill(0);
    for (int i = 0; i < count; ++i)
        key.Params[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(item.Params[static_cast<std::size_t>(i)]);
    return true;
}

// The keys of a split model's page: page 0 holds the first split-count keys,
// every other page the rest.
std::pair<int, int> SplitPageKeys(const CodeSet& info, int page) {
    // The split point is clamped to the key count. Example: SplitCount 10 and KeyCount 24 give
    // page 0 keys 0 to 9 and other pages keys 10 to 23; SplitCount 30 gives page 0 all 24 keys and
    // the others none.
    const int split = std::min<int>(info.SplitCount, info.KeyCount);
    return page == 0 ? std::pair{0, split} : std::pair{split, int(info.KeyCount)};
}

void MarkLibraryPage(CodeSet& info, int page) {
    info.PageStatus[static_cast<std::size_t>(page)] = 0;
    info.HistoryIndex = -1;
}

} // namespace

void FillPageKeysFromLibrary(CodeSet& info, int codeIndex, int page, std::string_view layoutText,
                             const KeyPictureLookup* pictures) {
    if (!ValidPage(page))
        return;
    if (info.SplitCount > 0) {
        FillSplitPageKeys(info, codeIndex, page, layoutText, pictures);
        return;
    }
    const std::vector<LibraryKey> items = LibraryItemsOf(codeIndex);
    ResetPageKeys(info, page, false);
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    for (const LibraryKey& item : items) {
        if (IsBlank(item.Pid))
            continue;
        // Items are placed by the model's column for their key number, and an item whose key the
        // model lacks is dropped. When two items map to one column, the later one with a known
        // protocol overwrites the earlier.
        const int column = ColumnOfKeyNumber(info, item.KeyNumber);
        if (column < 0 || static_cast<std::size_t>(column) >= keys.size())
            continue;
        PutLibraryItem(info, keys[static_cast<std::size_t>(column)], item, column, layoutText, pictures);
    }
    MarkLibraryPage(info, page);
}

int FindKeyDataItem(const std::vector<LibraryKey>& items, int keyNumber) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].KeyNumber == keyNumber)
            return static_cast<int>(i);
    return -1;
}

void FillSplitPageKeys(CodeSet& info, int codeIndex, int page, std::string_view layoutText,
                       const KeyPictureLookup* pictures) {
    if (!ValidPage(page))
        return;
    // An invalid code index is not refused here: it gives no items, so the page ends up with bare
    // entries and is still marked as a library page.
    const std::vector<LibraryKey> items = LibraryItemsOf(codeIndex);
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    keys.assign(info.KeyCount, ColumnCode{});
    for (std::size_t c = 0; c < keys.size(); ++c) {
        keys[c].KeyNumber = KeyNumberOfColumn(info, static_cast<int>(c));
        keys[c].KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(info, static_cast<int>(c)));
    }
    info.RawWaves[static_cast<std::size_t>(page)].clear();

    const auto [first, end] = SplitPageKeys(info, page);
    for (int k = first; k < end && static_cast<std::size_t>(k) < info.KeyList.size(); ++k) {
        // Model key numbers are 1-based, library items 0-based. Example: model key 30 is searched
        // as 29, and without such an item, item 19 stands in.
        const int keyNumber = info.KeyList[static_cast<std::size_t>(k)].KeyNumber - 1;
        int found = FindKeyDataItem(items, keyNumber);
        // Codes without their own key 29 or 30 lend those of keys 19 and 18.
        if (found < 0 && keyNumber == kSplitStandInKeyA)
            found = FindKeyDataItem(items, kSplitStandInSourceA);
        else if (found < 0 && keyNumber == kSplitStandInKeyB)
            found = FindKeyDataItem(items, kSplitStandInSourceB);
        if (found < 0 || IsBlank(items[static_cast<std::size_t>(found)].Pid))
            continue;
        // The page's own keys are stored from entry 0, while the caption is asked for model column
        // k. Example: SplitCount 10, page 1, k 12 goes to entry 2.
        PutLibraryItem(info, keys[static_cast<std::size_t>(k - first)],
                       items[static_cast<std::size_t>(found)], k, layoutText, pictures);
    }
    MarkLibraryPage(info, page);
}
