/*
 * BrandTexts gives each text a case-insensitive key and an alphabetical rank, computed once.
 * UniqueBrandList uses the key to add each brand at most once and the rank to sort what it added,
 * so no strings are compared again.
 */
#include "app/codedb/BrandList.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace app {

BrandTexts::BrandTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> upper;
    upper.reserve(texts.size());
    std::unordered_map<std::string_view, std::size_t> keyOfText;
    keys_.reserve(texts.size());
    for (const std::string& text : texts) {
        texts_.add(text);
        upper.push_back(platform::UpperCp936(text));
    }
    for (const std::string& u : upper)
        keys_.push_back(keyOfText.try_emplace(u, keyOfText.size()).first->second);
    keyCount_ = keyOfText.size();

    inOrder_.resize(texts.size());
    std::iota(inOrder_.begin(), inOrder_.end(), std::size_t{0});
    // stable_sort keeps texts that are equal when upper-cased in input order, so ties rank by
    // index.
    std::stable_sort(inOrder_.begin(), inOrder_.end(),
                     [&](std::size_t a, std::size_t b) { return upper[a] < upper[b]; });
    ranks_.resize(texts.size());
    // ranks_ inverts inOrder_, so sorted() compares positions instead of strings.
    for (std::size_t r = 0; r < inOrder_.size(); ++r)
        ranks_[inOrder_[r]] = r;
}

UniqueBrandList::UniqueBrandList(const BrandTexts& texts)
    : texts_(texts), listedKeys_(texts.keyCount(), false) {}

void UniqueBrandList::add(std::size_t i) {
    const std::size_t key = texts_.keyOf(i);
    // The first text added for a key stands for it; later case variants are ignored.
    if (listedKeys_[key])
        return;
    listedKeys_[key] = true;
    added_.push_back(i);
}

std::vector<std::size_t> UniqueBrandList::sorted() const {
    std::vector<std::size_t> order = added_;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return texts_.rankOf(a) < texts_.rankOf(b); });
    return order;
}

} // namespace app
