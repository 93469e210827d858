/*
 * Helpers that build and compare code sets for the read-back tests. ProgrammedCodeSet starts from
 * a model's default codes and changes the status of pages 1 and 2, so a write carries both
 * head-named pages and key-area pages. The comparison helpers rebuild that split from the written
 * set with IsLibraryPage. They report each mismatch as text, and an empty string means the sets
 * agree.
 */
#include "ReadBackCodeSets.h"

#include "support/DefaultCodeSets.h"

#include <algorithm>

namespace readbacktest {

CodeSet ProgrammedCodeSet(const std::vector<RemoteModel>& models, std::int32_t id) {
    const auto model =
        std::find_if(models.begin(), models.end(), [id](const RemoteModel& m) { return m.ModelId == id; });
    // An unknown id gives a default CodeSet, and callers catch that by checking its ModelId.
    if (model == models.end())
        return {};
    CodeSet codes = testsupport::DefaultModelWithCodes(models, *model);
    codes.PageStatus[1] = 3;
    // A FormatIndex of -1 marks a key without a code, which is the test PageIsEmpty applies.
    codes.Keys[1][0].FormatIndex = -1;
    codes.PageStatus[2] = 1;
    return codes;
}

bool IsLibraryPage(const CodeSet& written, int page) {
    const auto p = static_cast<std::size_t>(page);
    return written.PageStatus[p] == 0 && written.PageCodeNumber[p] != -1 && !written.HasMac;
}

std::string PageDifferences(const CodeSet& expected, const CodeSet& actual, int page) {
    const auto& a = expected.Keys[static_cast<std::size_t>(page)];
    const auto& b = actual.Keys[static_cast<std::size_t>(page)];
    std::string wrong;
    if (a.size() != b.size())
        return "page " + std::to_string(page) + ": " + std::to_string(b.size()) + " keys, not " +
               std::to_string(a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].FormatIndex != b[k].FormatIndex || (a[k].FormatIndex >= 0 && a[k].Params != b[k].Params))
            wrong += "page " + std::to_string(page) + " key " + std::to_string(k) + "; ";
    return wrong;
}

bool PageIsEmpty(const CodeSet& codes, int page) {
    const auto& keys = codes.Keys[static_cast<std::size_t>(page)];
    return std::none_of(keys.begin(), keys.end(), [](const ColumnCode& key) { return key.FormatIndex >= 0; });
}

std::string HeadPagesOnly(const CodeSet& written, const CodeSet& actual, bool named) {
    std::string wrong;
    for (int p = 0; p < written.PageCount; ++p) {
        // With `named` false, every page must be empty, library pages included.
        if (named && IsLibraryPage(written, p))
            wrong += PageDifferences(written, actual, p);
        else if (!PageIsEmpty(actual, p))
            wrong += "page " + std::to_string(p) + " holds codes; ";
    }
    return wrong;
}

} // namespace readbacktest
