// Key-map text and Pronto key files read onto a device page and into a key
// list, against the default protocol table.
#include "FuzzSupport.h"

#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "userdata/KeyMapText.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// A model of 30 keys numbered 1 to 30 with a shift layer: every key number
// names one column.
CodeSet FuzzCodeSet() {
    CodeSet info;
    info.KeyCount = 30;
    info.HasShift = true;
    info.PageCount = 2;
    for (int i = 0; i < info.KeyCount; ++i)
        info.KeyList.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1),
                                "K" + std::to_string(i), true, 0xFF});
    return info;
}

using CodedKey = std::tuple<std::size_t, std::int32_t, std::array<std::int64_t, kColumnCodeParamCount>>;

std::vector<CodedKey> CodedKeys(const CodeSet& info, int page) {
    std::vector<CodedKey> keys;
    const auto& columns = info.Keys[static_cast<std::size_t>(page)];
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].FormatIndex >= 0)
            keys.emplace_back(c, columns[c].FormatIndex, columns[c].Params);
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every learned or raw line is identified against the whole table; longer
    // files only slow the run.
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ColumnCode> keys;
    KeyTextToKeyList(FuzzCodeSet(), text, keys);
    fuzz::Require(keys.size() <= kKeyListMaxKeys, "a key list fits an entry");

    CodeSet pronto = FuzzCodeSet();
    ProntoTextToPage(pronto, text, 0);

    CodeSet info = FuzzCodeSet();
    if (KeyTextToPage(info, text, 0) != kKeyFileImported)
        return 0;
    // What a page takes, it writes, and its text puts the same codes on another page.
    std::string written;
    const int count = SavePageToKeyText(info, 0, written);
    fuzz::Require(count == static_cast<int>(CodedKeys(info, 0).size()), "every coded key is written");
    fuzz::Require(KeyTextToPage(info, written, 1) == kKeyFileImported || count == 0, "a written page reads");
    fuzz::Require(count == 0 || CodedKeys(info, 1) == CodedKeys(info, 0), "the codes survive the round trip");
    return 0;
}
