/*
 * Tests FormulaParser from the outside. Calc turns expression text into a FormulaValue holding a
 * double, a string or a bool, or throws FormulaError. ToPostfix and EvaluatePostfix expose the two
 * stages separately. ValueCallback and FunctionCallback resolve names and unknown calls.
 * StackSlots and MaxCallNesting cap how much an evaluation may hold at once and how deep calls may
 * nest.
 */
#include "ircode/Formula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fresh parser evaluates each expression. A non-number result is only a non-fatal failure, so
// the value is still converted and the caller's comparison reports too.
double calcNumber(const std::string& expression) {
    const FormulaValue value = FormulaParser().Calc(expression);
    EXPECT_TRUE(std::holds_alternative<double>(value)) << expression;
    return FormulaValueToNumber(value);
}

// Builds an expression whose value equals depth, e.g. nested(3) is "1+(1+(1))", which is 3.
std::string nested(int depth) {
    // 1+(1+(1+...)) keeps every 1 on the stack until the innermost sum is done.
    std::string text = "1";
    // The seed already holds one "1", so the loop wraps depth - 1 times, and any depth of 1 or
    // less gives just "1".
    for (int i = 1; i < depth; ++i)
        text = "1+(" + text + ")";
    return text;
}

} // namespace

TEST(FormulaParser, EvaluatesNumbersWithPrioritiesAndFunctions) {
    const struct {
        const char* expression;
        double value;
    } cases[] = {
        // bitwise operators bind tightest
        {"255 XOR 15", 240},
        {"1 SHL 4", 16},
        {"256 SHR 4 + 1", 17},
        {"(256 SHR 4) + 1", 17},
        {"1 + 2 XOR 3", 2},  // 1 + (2 XOR 3)
        {"1 XOR 2 + 3", 6},  // (1 XOR 2) + 3
        {"3 * 1 SHL 2", 12}, // 3 * (1 SHL 2)
        {"1 SHL 2 * 3", 12}, // (1 SHL 2) * 3
        {"2 + 3 * 4", 14},
        {"(2 + 3) * 4", 20},
        {"10 - 4 - 3", 3}, // equal priorities group from the left
        {"-5 + 2", -3},
        {"2 * -3", -6}, // a prefix operator after a binary one
        {"1 + NOT 0", 2},
        {"4 XOR INT 2.5", 6},
        {"+7", 7},
        // division, remainder, rounding of integer operands (halves to even)
        {"10 / 4", 2.5},
        {"10 / 0", 0},
        {"10 MOD 4", 2},
        {"-7 MOD 3", -1},
        {"2.5 XOR 0", 2},
        {"3.5 XOR 0", 4},
        {"255 AND 2.5", 2},
        {"1 OR 6", 7},
        {"(0 - 1) SHR 60", 15}, // 64-bit unsigned shift of all ones
        {"1 SHL 64", 0},
        // comparisons give 1 or 0
        {"3 = 3", 1},
        {"3 <> 3", 0},
        {"2 < 3", 1},
        {"2 > 3", 0},
        {"3 >= 3", 1},
        {"4 <= 3", 0},
        {"1 + 1 = 2", 1},
        {"NOT 0", 1},
        {"NOT 7", 0},
        // INT, FRAC, ROUND
        {"INT(2.9999999999999)", 3},
        {"INT(2.5)", 2},
        {"INT(-2.5)", -2},
        {"FRAC(2.25)", 0.25},
        {"FRAC(1.99999999999999)", 0},
        {"ROUND(2.5)", 2},
        {"ROUND(3.5)", 4},
        // IF takes the integer part of its condition
        {"IF(1, 10, 20)", 10},
        {"IF(0.5, 10, 20)", 20},
        {"IF(3 = 3, 10 + 1, 20)", 11},
        {"IF(IF(0, 1, 0), 'a', 2 * (3 + 4))", 14},
        // "," and "." are decimal points; blanks, CR and a ";" end
        {"1,5", 1.5},
        {"1.5 + ,5", 2},
        {"1\r+ 2", 3},
        {"1 + 2; 100", 3},
        {"", 0},
        // word operators in any case
        {"6 xor 3", 5},
        {"1 shl 3 Or 1", 9},
        {"7 mod 4", 3},
        {"not 0", 1},
        // texts that hold numbers take part in arithmetic
        {"'2' * 3", 6},
        {"'1,5' + 1", 2.5},
        {"STR 12 + 1", 13},
        // a whole call is one operand whose parameters may hold anything
        {"COPY('12345', 2, 3) + 1", 235},
        {"STRTODATE('1900-01-01')", 2},
        {"STRTODATE('2024/2/29') - STRTODATE('2024.1.1')", 59},
        {"STRTOTIME('12:00')", 0.5},
        {"STRTOTIME('06:00:00') * 4", 1},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so results like FRAC(2.25) need not
    // be bit-exact.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(calcNumber(c.expression), c.value) << c.expression;
}

// The whole variant is compared, so the alternative matters as well as the value: "'a' < 'b'" must
// give the double 1.0, while TRUE must give a bool.
TEST(FormulaParser, KeepsTextsAndBooleans) {
    const struct {
        const char* expression;
        FormulaValue value;
    } cases[] = {
        {"'ab' + 'cd'", std::string("abcd")},
        {"'it''s'", std::string("it's")},
        {"STR(10 / 4)", std::string("2.5")},
        {"STR(1 / 3)", std::string("0.333333333333333")},
        {"STR(0 * -1)", std::string("0")},
        {"COPY('abcdef', 2, 3)", std::string("bcd")},
        {"COPY('abcdef', 0, 2)", std::string("ab")},
        {"COPY('abcdef', 5, 100)", std::string("ef")},
        {"COPY('abcdef', 7, 1)", std::string("")},
        {"COPY('a,b(c)', 2, 4)", std::string(",b(c")},
        {"'a' < 'b'", 1.0},
        {"TRUE", true},
        {"true AND FALSE", false},
        {"TRUE XOR FALSE", true},
        {"IF(TRUE, 'yes', 'no')", std::string("yes")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaParser().Calc(c.expression), c.value) << c.expression;
}

// Operands are written separated by blanks and operators as single control-character codes. A call
// or bracketed name stays one verbatim token.
TEST(FormulaParser, WritesPostfixWithOperatorCodes) {
    const FormulaParser parser;
    EXPECT_EQ(parser.ToPostfix("2 + 3 * 4"), "2 3 4 *+");
    // The literal is split because a hex escape is greedy in C++: "\x101" would be read as one
    // escape rather than code 0x10 followed by "1".
    EXPECT_EQ(parser.ToPostfix("256 SHR 4 + 1"), "256 4 \x10"
                                                 "1 +");
    EXPECT_EQ(parser.ToPostfix("a <> IF(1, 2, 3)"), "a IF(1, 2, 3) \x03");
    EXPECT_EQ(parser.ToPostfix("-%d[x y]"), "%d[x y] \x09");
    EXPECT_EQ(parser.ToPostfix("7 MOD 4"), "7 4 \r");
    // EvaluatePostfix accepts that encoded form directly, so 7 MOD 4 here is 3 without any parsing
    // of words.
    EXPECT_EQ(FormulaValueToNumber(parser.EvaluatePostfix("7 4 \r")), 3);
}

// Each case must throw rather than yield a value. Note the contrast with "10 / 0", which evaluates
// to 0 while "10 MOD 0" is refused.
TEST(FormulaParser, RefusesMalformedExpressions) {
    const char* cases[] = {
        "(1 + 2",
        "1 + 2)",
        "IF(1, 2",
        "COPY('a', 1, 1))",
        "[a",
        "1.2.3",
        ".",
        ",",
        "1,000.5",
        "'abc",
        "'abc' XOR 1",
        "'x' * 2",
        "'nan' + 1",
        "'inf' * 2",
        "NOT 'x'",
        "5 +",
        "* 3",
        "1 + XOR",
        "-",
        "10 MOD 0",
        "IF(1,2,3,4)",
        "COPY('a', 1.5, 1)",
        "STRTODATE('x')",
        "STRTODATE('2023-02-29')",
        "STRTOTIME('24:00')",
        "%",
        "1 \x05 2",
        "a\"b",
    };
    for (const char* expression : cases)
        EXPECT_THROW(FormulaParser().Calc(expression), FormulaError) << expression;
}

TEST(FormulaParser, UnsetCallbacksAreErrorsAndSetOnesAreAsked) {
    FormulaParser parser;
    // With both callbacks unset, plain names, bracketed names, indexed names and unknown functions
    // all fail alike.
    for (const char* expression : {"speed + 1", "[a b]", "list[2]", "CHECKSUM(1, 2)"})
        EXPECT_THROW(parser.Calc(expression), FormulaError) << expression;

    std::vector<std::string> asked;
    // The name arrives without its brackets: "[a b]" is asked as "a b".
    parser.ValueCallback = [&](const std::string& name) {
        asked.push_back(name);
        return FormulaValue(10.0);
    };
    // Parameters arrive as their unevaluated source text, e.g. "1 + 1" rather than 2, and a
    // missing third parameter arrives as an empty string. An indexed name such as list[2] comes
    // here as the function GETARRAY.
    parser.FunctionCallback = [&](const std::string& name, const FormulaValue& a, const FormulaValue& b,
                                  const FormulaValue& c) {
        // std::get throws if a parameter is not held as a string, so this also checks that every
        // parameter is text.
        asked.push_back(name + "|" + std::get<std::string>(a) + "|" + std::get<std::string>(b) + "|" +
                        std::get<std::string>(c));
        return FormulaValue(1.0);
    };
    // Values 10 + 10 from ValueCallback, plus 1 + 1 from the two FunctionCallback calls, give 22.
    EXPECT_EQ(FormulaValueToNumber(parser.Calc("speed + [a b] + list[2] + CHECKSUM(1 + 1, 'x')")), 22);
    EXPECT_EQ(asked, (std::vector<std::string>{"speed", "a b", "GETARRAY|list|2|", "CHECKSUM|1 + 1|'x'|"}));
}

TEST(FormulaParser, RefusesExpressionsThatNeedMoreThanThirtyTwoStackValues) {
    const FormulaParser parser;
    // Exactly StackSlots pending values still evaluate; one more throws.
    EXPECT_EQ(FormulaValueToNumber(parser.Calc(nested(FormulaParser::StackSlots))),
              FormulaParser::StackSlots);
    EXPECT_THROW(parser.Calc(nested(FormulaParser::StackSlots + 1)), FormulaError);
    std::string operands;
    // StackSlots + 1 bare operands with no operator overflow the postfix evaluator directly.
    for (int i = 0; i <= FormulaParser::StackSlots; ++i)
        operands += "1 ";
    EXPECT_THROW(parser.EvaluatePostfix(operands), FormulaError);

    // A long expression that never holds many values at once is fine.
    std::string chain = "0";
    // Left grouping reduces each "+ 1" at once, so the stack never holds more than two values
    // however long the chain grows.
    for (int i = 0; i < 500; ++i)
        chain += " + 1";
    EXPECT_EQ(FormulaValueToNumber(parser.Calc(chain)), 500);
    // Each call evaluates its parameters on a stack of its own.
    EXPECT_EQ(FormulaValueToNumber(parser.Calc("IF(1, " + nested(32) + ", 0) + " + nested(31))), 63);
}

TEST(FormulaParser, BoundsHowDeeplyCallsNest) {
    const FormulaParser parser;
    // depth 2 gives "IF(1, IF(1, 7, 0), 0)". The innermost 7 is always the result.
    const auto nestedIf = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "IF(1, ";
        text += "7";
        for (int i = 0; i < depth; ++i)
            text += ", 0)";
        return text;
    };
    EXPECT_EQ(FormulaValueToNumber(parser.Calc(nestedIf(FormulaParser::MaxCallNesting))), 7);
    EXPECT_THROW(parser.Calc(nestedIf(FormulaParser::MaxCallNesting + 1)), FormulaError);
    // Deep enough to overflow the stack if nothing counted the calls.
    EXPECT_THROW(parser.Calc(nestedIf(1500)), FormulaError);
    // The count unwinds with the error: the next evaluation starts from zero again.
    EXPECT_EQ(FormulaValueToNumber(parser.Calc(nestedIf(FormulaParser::MaxCallNesting))), 7);
}
