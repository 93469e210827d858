/*
 * Checks LearnedCodeOf against a table of cases, each with a format parameter list, a decoded list
 * and the learned key code they must give. Param, Params and Code build those inputs. Code always
 * sets format index 7, the same index the test passes, so the cases differ only in their values
 * and counts.
 */
#include "app/search/LearnedCode.h"

#include <gtest/gtest.h>

namespace {

FormatParam Param(std::int64_t value, bool optional = false) {
    FormatParam param;
    param.Value = value;
    // An entry with IsKind4 set to 1 is an optional part, and its decoded value is not kept.
    param.IsKind4 = optional ? 1 : 0;
    return param;
}

std::vector<FormatParam> Params(std::initializer_list<std::int64_t> values) {
    std::vector<FormatParam> params;
    for (const std::int64_t v : values)
        params.push_back(Param(v));
    return params;
}

app::LearnedKeyCode Code(std::initializer_list<std::int32_t> values) {
    app::LearnedKeyCode code;
    code.FormatIndex = 7;
    for (const std::int32_t v : values)
        code.Values[static_cast<std::size_t>(code.ValueCount++)] = v;
    return code;
}

// The format's parameter list (optional parts included) beside the decoded
// one: each decoded value whose entry is not optional is kept, until either
// list ends or eight values are taken.
TEST(LearnedCodeOf, DecodedValuesBesideTheFormatsParameters) {
    // Entries 2 and 4 are optional: beside decoded values 1 to 5 this keeps 1, 3 and 5.
    const std::vector<FormatParam> withOptional = {Param(0), Param(0, true), Param(0), Param(0, true),
                                                   Param(0)};
    const struct {
        const char* what;
        std::vector<FormatParam> format;
        std::vector<FormatParam> decoded;
        app::LearnedKeyCode expected;
    } cases[] = {
        {"plain parameters", Params({0, 0, 0}), Params({4, 251, 8}), Code({4, 251, 8})},
        {"optional parts give no value", withOptional, Params({1, 2, 3, 4, 5}), Code({1, 3, 5})},
        {"the decoded list is shorter", withOptional, Params({1, 2, 3}), Code({1, 3})},
        {"the format's list is shorter", Params({0, 0}), Params({1, 2, 3, 4}), Code({1, 2})},
        {"at most eight values", Params({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         Params({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Code({1, 2, 3, 4, 5, 6, 7, 8})},
        {"no parameters", {}, Params({1}), Code({})},
        {"a value past 32 bits keeps its lower half", Params({0}), Params({0x1'0000'0005}), Code({5})},
    };
    // The case's name is printed with each failing comparison, so the failing row can be told
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(app::LearnedCodeOf(7, c.format, c.decoded), c.expected) << c.what;
}

} // namespace
