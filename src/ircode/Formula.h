#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// A value of the formula evaluator: a number, a Boolean or a text (code page 936 bytes).
using FormulaValue = std::variant<double, bool, std::string>;

// Raised by the evaluator for every expression it cannot evaluate: a bad number or
// conversion, unbalanced parentheses or brackets, a missing operand, an operator that
// does not apply to its operands, an unknown name, or more values than the stack holds.
class FormulaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Conversions between value kinds. Texts are read as decimal numbers ("," or "." as the
// decimal point); Booleans count as 1 and 0. Numbers are written with up to 15
// significant digits, whatever the locale.
double FormulaValueToNumber(const FormulaValue& value);
std::string FormulaValueToText(const FormulaValue& value);

// Evaluates the formulas of code fields (check codes and the like): the infix text is
// turned into a postfix string of operand tokens and one-character operator codes,
// which is then evaluated on a stack of at most `StackSlots` values.
//
// Operators, tightest first: XOR SHR SHL and the prefixes INT FRAC ROUND STR; then
// * / OR AND MOD and the prefix NOT; then + - and unary + -; then the comparisons
// = < > <> >= <= (giving 1 or 0). Word operators are recognised in any case. Functions:
// IF(condition, a, b), COPY(text, start, count), STRTODATE(text), STRTOTIME(text);
// other functions and all variables are asked from the callbacks.
class FormulaParser {
public:
    static constexpr int StackSlots = 32;
    // How deeply function calls may nest in one evaluation. Stored formulas nest a few
    // levels; typed text could otherwise exhaust the thread's stack.
    static constexpr int MaxCallNesting = 64;

    // Asked for the value of a variable: a plain identifier or a bracketed name "[...]".
    using ValueLookup = std::function<FormulaValue(const std::string& name)>;
    // Asked for a function the evaluator does not know, with its three parameter texts
    // (missing ones empty); "name[index]" arrives as GETARRAY(name, index).
    using FunctionLookup =
        std::function<FormulaValue(const std::string& name, const FormulaValue& param1,
                                   const FormulaValue& param2, const FormulaValue& param3)>;

    ValueLookup ValueCallback;
    FunctionLookup FunctionCallback;

    // Converts to postfix and evaluates. An empty expression gives 0.
    FormulaValue Calc(std::string_view expression) const;

    // The two steps of `Calc` on their own.
    std::string ToPostfix(std::string_view expression) const;
    FormulaValue EvaluatePostfix(std::string_view postfix) const;
};
