// The browser's filter rules one by one, and the device type lists.
#include "app/codedb/FilterRules.h"
#include "app/codedb/TypeChecks.h"
#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app;

std::string IgnoredByDefault() {
    std::string chars;
    HexStrToStr("202D2E", chars); // the default "ignore" of config.ini: space, minus, full stop
    return chars;
}

TEST(FilterRules, FilterTextIsTrimmedAndUpperCased) {
    EXPECT_EQ(FilterText("  kv-21.a \t"), "KV-21.A");
    EXPECT_EQ(FilterText("   "), "");
    // The second byte of a double-byte character is no letter, even in the letters' range.
    EXPECT_EQ(FilterText("\x81\x61x"), "\x81\x61X");
}

TEST(FilterRules, BrandRules) {
    struct Case {
        const char* brand;
        const char* typed;
        bool left;
        bool factory; // the rule of the My Database and factory pages
        bool shared;  // the rule of the shared page: the brand as stored
    };
    const Case cases[] = {
        {"SONY", "son", true, true, true},
        {"PANASONIC", "son", true, false, false},
        {"PANASONIC", "son", false, true, true},
        {"Sony", "son", true, true, false}, // sony is sought as SONY in the stored Sony
        {"Sony", "", true, true, true},     // an empty filter passes every brand
        {"SONY", " SONY ", true, true, true},
        {"SONY", "sonyx", false, false, false},
        {"\xB3\xA4\xBA\xE7", "\xBA\xE7", false, true, true}, // a Chinese brand, its second character
        {"\xB3\xA4\xBA\xE7", "\xBA\xE7", true, false, false},
    };
    for (const Case& c : cases) {
        const std::string b = FilterText(c.typed);
        EXPECT_EQ(BrandRule(c.brand, b, c.left), c.factory)
            << c.brand << " / " << c.typed << " left " << c.left;
        EXPECT_EQ(ShareBrandRule(c.brand, b, c.left), c.shared)
            << c.brand << " / " << c.typed << " left " << c.left;
    }
}

TEST(FilterRules, FactoryModelRuleComparesTheStoredNameThenTheSearchName) {
    const std::string ignored = IgnoredByDefault();
    struct Case {
        const char* model;
        const char* typed;
        bool matches;
    };
    const Case cases[] = {
        {"KV-21.A", "kv21a", true},  // through the search name
        {"KV-21.A", "kv-21", true},  // in the name as stored
        {"kv-21.a", "KV21A", true},  // the search name is upper-cased
        {"kv-21.a", "kv-21", false}, // the stored name is not, and the search name has no minus
        {"KV 21 A", "V21", true},    {"KV-21.A", "", false}, // an empty filter matches nothing
        {"KV-21.A", "KV21B", false},
    };
    for (const Case& c : cases) {
        CodeCatalogue db;
        db.Models.push_back({0, c.model, 0, 0});
        BuildSearchNames(ignored, db);
        EXPECT_EQ(MatchFactoryModel(c.model, db.SearchNames[0], FilterText(c.typed)), c.matches)
            << c.model << " / " << c.typed;
    }
}

TEST(FilterRules, ModelNameRuleTriesTheNameWithoutTheIgnoredCharacters) {
    std::string middleDot;
    HexStrToStr("A1A4", middleDot); // a double-byte character kept byte-true through its hex form
    struct Case {
        const char* model;
        const char* typed;
        std::string ignored;
        bool matches;
    };
    const Case cases[] = {
        {"KV-21.A", "kv21a", IgnoredByDefault(), true}, // the second comparison
        {"kv-21.a", "KV-21", IgnoredByDefault(), true}, // the first, upper-cased
        {"KV-21.A", "KV21A", "", false},                // nothing ignored: no second comparison
        {"KV-21.A", "", IgnoredByDefault(), false},     // an empty filter matches nothing
        {"KX-1", "K-1", "x", false},                    // ignored characters compare exactly: x is not X
        {"KX-1", "K-1", "X", true},
        {"KV\xA1\xA4"
         "21",
         "KV21", middleDot, true},
        {"KV\xA1\xA4"
         "21",
         "KV21", IgnoredByDefault(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchModelName(c.model, FilterText(c.typed), c.ignored), c.matches)
            << c.model << " / " << c.typed;
}

TEST(TypeChecks, TypeRules) {
    const TypeChecks someChecked = {false, true, false, true}; // types 0 and 2 of three
    const TypeChecks allChecked = {true, false, false, false}; // the all-types item alone decides
    struct Case {
        const TypeChecks* checks;
        int type;
        bool passes;
    };
    const Case cases[] = {
        {&someChecked, 0, true},  {&someChecked, 1, false},  {&someChecked, 2, true},
        {&someChecked, 3, false}, {&someChecked, -1, false}, {&allChecked, 1, true},
        {&allChecked, 7, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeRule(*c.checks, c.type), c.passes) << c.type;
    // On the shared page a device that the list does not hold always passes.
    EXPECT_TRUE(ShareTypeRule(someChecked, -1));
    EXPECT_FALSE(ShareTypeRule(someChecked, 1));
    EXPECT_TRUE(ShareTypeRule(someChecked, 2));
}

TEST(TypeChecks, AllTypesItemFollowsTheTypesAndSetsThem) {
    struct Case {
        TypeChecks before; // the clicked item already holds its new state
        std::size_t clicked;
        TypeChecks after;
    };
    const Case cases[] = {
        {{true, false, true, true}, 1, {false, false, true, true}}, // a type unchecked
        {{false, true, true, true}, 2, {true, true, true, true}},   // the last type checked
        {{false, true, false, true}, 0, {false, false, false, false}},
        {{true, true, false, true}, 0, {true, true, true, true}},
        {{true}, 0, {true}}, // no types at all
    };
    for (Case c : cases) {
        ClickTypeItem(c.before, c.clicked);
        EXPECT_EQ(c.before, c.after) << c.clicked;
    }
}

TEST(TypeChecks, PageNamesSelectTypes) {
    const std::vector<std::string> captions = TypeCaptions({"TV", "VCR ", " DVD", "SAT", "TV/DVD", ""});
    ASSERT_EQ(captions[1], "VCR");
    struct Case {
        const char* page;
        TypeChecks checks;
    };
    const Case cases[] = {
        {"aux", TypeChecks(7, true)},
        {"My Aux Amp", TypeChecks(7, true)},
        {"TV/DVD", {false, true, false, true, false, true, false}},
        {"sat", {false, false, false, false, true, false, false}},
        {"Radio", TypeChecks(7, false)}, // an empty caption occurs nowhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypesByPageName(c.page, captions), c.checks) << c.page;
}

} // namespace
