#include "data/ModelLoading.h"

#include "data/CodeLibrary.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace {

constexpr std::size_t kPageBrandCodeCapacity = 13;
constexpr char kLibraryCodeDigit = '9';

bool ValidCodeIndex(int codeIndex) {
    return codeIndex >= 0 && static_cast<std::size_t>(codeIndex) < CodeNumberList.size();
}

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

} // namespace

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
    if (!ValidCodeIndex(codeIndex) || !ValidPage(page))
        return false;
    const std::int32_t number = CodeNumberList[static_cast<std::size_t>(codeIndex)];
    const auto p = static_cast<std::size_t>(page);
    std::string code(codeText);
    if (code.empty())
        code = kLibraryCodeDigit +
               QStringLiteral("%1").arg(EncodeCodeNumber(number), 4, 10, QChar(u'0')).toStdString();
    info.PageCode[p] = platform::CutCp936(code, kPageShortCapacity);
    info.PageBrand[p] = platform::CutCp936("Code." + info.PageCode[p], kPageBrandCodeCapacity);
    info.PageModel[p].clear();
    info.PageDevice[p].clear();
    info.PageSourceIndex[p] = -1;
    info.PageCodeNumber[p] = static_cast<std::int16_t>(number);
    FillPageKeysFromLibrary(info, codeIndex, page, {}, pictures);
    return true;
}

void FillPageKeysFromLibrary(CodeSet& info, int codeIndex, int page, std::string_view layoutText,
                             const KeyPictureLookup* pictures) {
    if (!ValidPage(page))
        return;
    std::vector<LibraryKey> items;
    if (ValidCodeIndex(codeIndex))
        FindKeyItems(CodeNumberList[static_cast<std::size_t>(codeIndex)], items);
    ResetPageKeys(info, page, false);
    std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    for (const LibraryKey& item : items) {
        if (IsBlank(item.Pid))
            continue;
        const int column = ColumnOfKeyNumber(info, item.KeyNumber);
        const int format = FindFormatByPid(item.Pid);
        if (column < 0 || static_cast<std::size_t>(column) >= keys.size() || format < 0)
            continue;
        const FormatTree& tree = *ProtocolTable[static_cast<std::size_t>(format)].Tree;
        ColumnCode& key = keys[static_cast<std::size_t>(column)];
        key.Pid = platform::CutCp936(item.Pid, kPidCapacity);
        key.ProtocolName = platform::CutCp936(tree.RootRecord()->Name(), kKeyTextCapacity);
        key.FormatIndex = format;
        key.Caption = platform::CutCp936(KeyDisplayName(info, layoutText, item.KeyNumber, column, pictures),
                                         kKeyTextCapacity);
        const int count = std::min(tree.ParamCount(), kColumnCodeParamCount);
        key.Params.fill(0);
        for (int i = 0; i < count; ++i)
            key.Params[static_cast<std::size_t>(i)] =
                static_cast<std::uint32_t>(item.Params[static_cast<std::size_t>(i)]);
    }
    info.PageStatus[static_cast<std::size_t>(page)] = 0;
    info.HistoryIndex = -1;
}
