#pragma once

#include "app/codedb/TextPool.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The brand lists of the browser's pages. A list is sorted alphabetically
// (texts compared upper-cased byte by byte, equal ones in the order they were
// added). Where a brand is added only when it is not listed yet, the lookup
// ignores letter case: of two brands that differ only in case the first one
// added stands for both.
namespace app {

// An item of a brand list: its text and, on the My Database and factory pages,
// the index of its brand record (-1 on the shared page).
struct BrandItem {
    std::string text;
    int brand = -1;
    bool operator==(const BrandItem&) const = default;
};

// The texts that can become list items, prepared once: the key under which a
// list looks a text up and its place in the alphabetical order.
class BrandTexts {
public:
    BrandTexts() = default;
    explicit BrandTexts(const std::vector<std::string>& texts);

    std::size_t size() const { return texts_.size(); }
    std::string_view text(std::size_t i) const { return texts_[i]; }
    // Equal for texts that differ at most in letter case.
    std::size_t keyOf(std::size_t i) const { return keys_[i]; }
    std::size_t keyCount() const { return keyCount_; }
    // The texts in alphabetical order.
    const std::vector<std::size_t>& inOrder() const { return inOrder_; }
    std::size_t rankOf(std::size_t i) const { return ranks_[i]; }

private:
    TextPool texts_;
    std::vector<std::size_t> keys_;
    std::size_t keyCount_ = 0;
    std::vector<std::size_t> inOrder_;
    std::vector<std::size_t> ranks_;
};

// Collects the texts of a list that adds a brand only when it is not listed yet.
class UniqueBrandList {
public:
    explicit UniqueBrandList(const BrandTexts& texts);
    // Adds text i unless a text of the same key is listed.
    void add(std::size_t i);
    // The added texts in alphabetical order.
    std::vector<std::size_t> sorted() const;

private:
    const BrandTexts& texts_;
    std::vector<bool> listedKeys_;
    std::vector<std::size_t> added_;
};

} // namespace app
