/*
 * Evaluates formula text in two passes. PostfixWriter turns the infix tokens from the Lexer into a
 * postfix string of raw operand text and one-character operator codes. EvaluatePostfix then lexes
 * that string again: it pushes each evaluated operand on a ValueStack and replaces the top values
 * with each operator's result. evaluateOperand resolves operands: numbers and quoted texts
 * directly, TRUE and FALSE, the functions IF, COPY, STRTODATE and STRTOTIME, and everything else
 * through the parser's ValueCallback and FunctionCallback. The built-in functions evaluate their
 * parameter texts by calling Calc again, so one thread-local counter bounds that recursion, and
 * every failure is raised as FormulaError.
 */
#include "ircode/Formula.h"

#include "ircode/FormulaLexer.h"
#include "ircode/TextFields.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace formula;

namespace {

// Turns the tokens of an infix expression into the postfix string: operands
// go out as they come, operators wait on a stack until an operator that binds
// less tightly, a closing parenthesis or the end pushes them out.
class PostfixWriter {
public:
    // Dispatches one infix token; the writer must be given the tokens in their written order and
    // then Finish.
    void Add(const Token& t) {
        if (t.kind == Token::Kind::Operand)
            AddOperand(t);
        else if (t.code == code::Open)
            Open();
        else if (t.code == code::Close)
            Close();
        else
            AddOperator(t.code);
    }

    // Writes the waiting operators from the top of the stack down; an Open still waiting means a
    // "(" was never closed, e.g. "(1+2" leaves "(" and "+" pending: "+" is written, then the "("
    // throws.
    std::string Finish() {
        while (!pending_.empty()) {
            if (pending_.back() == code::Open)
                throw FormulaError("unbalanced parentheses");
            PopOperator();
        }
        return output_;
    }

private:
    // Writes the operand as written, "%" prefix included, followed by a blank that separates it
    // from the next token when the postfix string is lexed again.
    void AddOperand(const Token& t) {
        output_.append(t.raw);
        output_ += ' ';
        operandBefore_ = true;
    }

    void Open() {
        pending_ += code::Open;
        operandBefore_ = false;
    }

    // Writes every operator stacked since the matching "(" and drops the "("; a ")" with no "("
    // waiting throws. The closed group then counts as an operand, so a following "-" is binary, as
    // in "(2)-1".
    void Close() {
        while (!pending_.empty() && pending_.back() != code::Open)
            PopOperator();
        if (pending_.empty())
            throw FormulaError("unbalanced parentheses");
        pending_.pop_back();
        operandBefore_ = true;
    }

    // A + or - at the start, after an operator or after "(" has no left operand and becomes unary.
    // A binary operator first writes out each waiting operator that binds as tightly or tighter;
    // the >= makes equal priorities run left to right, so "8-3-2" becomes 8 3 - 2 - and gives 3,
    // and a "(" is never written this way as its priority is the largest.
    void AddOperator(char op) {
        if (!operandBefore_ && (op == code::Plus || op == code::Minus))
            op = op == code::Plus ? code::UnaryPlus : code::UnaryMinus;
        // A prefix operator waits for its operand and must not push out the operator
        // before it, which has not got its right operand yet either (2 * -3).
        if (OperatorOf(op).arity != Arity::Prefix)
            while (!pending_.empty() && OperatorOf(op).priority >= OperatorOf(pending_.back()).priority)
                PopOperator();
        pending_ += op;
        operandBefore_ = false;
    }

    void PopOperator() {
        output_ += pending_.back();
        pending_.pop_back();
    }

    std::string output_;
    std::string pending_; // the operator stack, top at the back
    // True when the last token ended an operand or a closed group; it decides whether + and - are
    // unary or binary.
    bool operandBefore_ = false;
};

// The evaluation stack: a fixed number of slots, refused rather than overrun.
class ValueStack {
public:
    // Values pile up while operators wait, e.g. in "1+(1+(1+...))" each 1 stays until its group
    // closes; one value more than StackSlots at once throws.
    void push(FormulaValue value) {
        if (count_ == slots_.size())
            throw FormulaError("the expression needs more than 32 stack values");
        slots_[count_++] = std::move(value);
    }

    FormulaValue pop() {
        require(1);
        return std::move(slots_[--count_]);
    }

    FormulaValue& top() {
        require(1);
        return slots_[count_ - 1];
    }

    // Throws unless at least count values are on the stack; called before an operator touches its
    // operands.
    void require(std::size_t count) const {
        if (count_ < count)
            throw FormulaError("an operator lacks an operand");
    }

    // The first slot, which holds 0 before anything is pushed.
    FormulaValue result() const { return count_ == 0 ? FormulaValue{0.0} : slots_[0]; }

private:
    std::array<FormulaValue, FormulaParser::StackSlots> slots_;
    std::size_t count_ = 0;
};

// The whole-number view used by MOD, the bitwise operators and the shifts: the value is converted
// to a number, then rounded by the platform helper into 64 bits.
std::int64_t toInteger(const FormulaValue& value) {
    return platform::RoundHalfEvenToInt64(FormulaValueToNumber(value));
}

double fromInteger(std::int64_t value) {
    return static_cast<double>(value);
}

// Reads a value's text as a whole number, as start and count of COPY are read.
std::int64_t textToInteger(const FormulaValue& value) {
    const std::string text = FormulaValueToText(value);
    const std::string_view digits = TrimFormulaBlanks(text);
    std::int64_t result = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // std::from_chars accepts a leading '-' but not '+', so a '+' is stepped over here; " +12 "
    // gives 12, while "1.5", "12a" or an empty text throw because the whole trimmed text must be
    // digits.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, result);
    if (digits.empty() || ec != std::errc() || end != last)
        throw FormulaError("'" + text + "' is not a whole number");
    return result;
}

bool isText(const FormulaValue& v) {
    return std::holds_alternative<std::string>(v);
}
bool isBoolean(const FormulaValue& v) {
    return std::holds_alternative<bool>(v);
}

// -1, 0 or 1; texts compare as texts when both sides are texts, everything else as numbers.
int compareValues(const FormulaValue& a, const FormulaValue& b) {
    if (isText(a) && isText(b)) {
        const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
        return (c > 0) - (c < 0);
    }
    // Mixed kinds go through FormulaValueToNumber, so the text "10" equals the number 10, and a
    // text that is not a number throws.
    const double x = FormulaValueToNumber(a);
    const double y = FormulaValueToNumber(b);
    return (x > y) - (x < y);
}

std::int64_t shift(std::int64_t value, std::int64_t count, bool left) {
    // Shifts the 64 bits without a sign, so right shifts fill with zeros: -1 SHR 60 gives 15.
    // Counts outside 0 to 63 give 0, since shifting by 64 or more is undefined in C++.
    if (count < 0 || count > 63)
        return 0;
    const auto bits = static_cast<std::uint64_t>(value);
    return static_cast<std::int64_t>(left ? bits << count : bits >> count);
}

FormulaValue applyBinary(char op, const FormulaValue& a, const FormulaValue& b) {
    switch (op) {
    // + joins only two texts; a text and a number add as numbers, so '1' + 2 gives 3.
    case code::Plus:
        if (isText(a) && isText(b))
            return std::get<std::string>(a) + std::get<std::string>(b);
        return FormulaValueToNumber(a) + FormulaValueToNumber(b);
    case code::Minus:
        return FormulaValueToNumber(a) - FormulaValueToNumber(b);
    case code::Times:
        return FormulaValueToNumber(a) * FormulaValueToNumber(b);
    // Division by zero gives 0 rather than an infinity or an error. The divisor is converted
    // first, so when both sides are bad texts the error names the right one.
    case code::Divide: {
        const double divisor = FormulaValueToNumber(b);
        const double dividend = FormulaValueToNumber(a);
        return divisor == 0 ? 0.0 : dividend / divisor;
    }
    // MOD works on rounded whole numbers and keeps the sign of the dividend, as C++ % truncates:
    // -7 MOD 3 gives -1. A divisor of -1 always leaves remainder 0, and returning it directly
    // keeps % from overflowing on the smallest int64 value.
    case code::Mod: {
        const std::int64_t x = toInteger(a);
        const std::int64_t y = toInteger(b);
        if (y == 0)
            throw FormulaError("MOD by zero");
        return fromInteger(y == -1 ? 0 : x % y);
    }
    case code::And:
    case code::Or:
    case code::Xor:
        // Two Booleans give a Boolean; any other pair is combined bit by bit as whole numbers, so
        // 6 AND 3 gives 2 and TRUE AND 3 gives 1.
        if (isBoolean(a) && isBoolean(b)) {
            const bool x = std::get<bool>(a);
            const bool y = std::get<bool>(b);
            return op == code::And ? x && y : op == code::Or ? x || y : x != y;
        }
        if (op == code::And)
            return fromInteger(toInteger(a) & toInteger(b));
        if (op == code::Or)
            return fromInteger(toInteger(a) | toInteger(b));
        return fromInteger(toInteger(a) ^ toInteger(b));
    case code::Shl:
    case code::Shr:
        return fromInteger(shift(toInteger(a), toInteger(b), op == code::Shl));
    // Comparisons give the numbers 1 and 0, not Booleans, so two comparisons joined by AND are
    // combined bitwise.
    case code::Equal:
        return compareValues(a, b) == 0 ? 1.0 : 0.0;
    case code::NotEqual:
        return compareValues(a, b) != 0 ? 1.0 : 0.0;
    case code::Less:
        return compareValues(a, b) < 0 ? 1.0 : 0.0;
    case code::Greater:
        return compareValues(a, b) > 0 ? 1.0 : 0.0;
    case code::LessEqual:
        return compareValues(a, b) <= 0 ? 1.0 : 0.0;
    case code::GreaterEqual:
        return compareValues(a, b) >= 0 ? 1.0 : 0.0;
    default:
        throw FormulaError("unknown operator in the postfix string");
    }
}

// A value within 1e-10 of a whole number counts as that number for INT and FRAC, so
// that sums of decimal fractions do not lose one.
bool nearlyWhole(double x) {
    return std::fabs(x - platform::RoundHalfEven(x)) < 1e-10;
}

FormulaValue applyPrefix(char op, const FormulaValue& v) {
    switch (op) {
    // Unary plus returns the value unchanged, keeping a text or Boolean as it is, while unary
    // minus always converts to a number.
    case code::UnaryPlus:
        return v;
    case code::UnaryMinus:
        return -FormulaValueToNumber(v);
    case code::Not:
        return FormulaValueToNumber(v) == 0 ? 1.0 : 0.0;
    // INT truncates toward zero, so INT(-2.7) gives -2, except near a whole number:
    // 2.9999999999999 gives 3.
    case code::Int: {
        const double x = FormulaValueToNumber(v);
        return nearlyWhole(x) ? platform::RoundHalfEven(x) : std::trunc(x);
    }
    // FRAC keeps the sign: FRAC(-2.5) gives -0.5.
    case code::Frac: {
        const double x = FormulaValueToNumber(v);
        return nearlyWhole(x) ? 0.0 : x - std::trunc(x);
    }
    case code::Round:
        return platform::RoundHalfEven(FormulaValueToNumber(v));
    case code::Str:
        return FormulaValueToText(v);
    default:
        throw FormulaError("unknown operator in the postfix string");
    }
}

// Drops the enclosing quotes and turns each doubled quote into one, so 'it''s' gives it's; the
// lexer has already checked that the quotes are closed.
std::string decodeQuoted(std::string_view quoted) {
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == '\'')
            ++i; // the second of a doubled quote
    }
    return text;
}

// Splits a call's parameter text at the commas of the outer level.
std::vector<std::string_view> splitParameters(std::string_view text) {
    std::vector<std::string_view> params;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    // depth and quote keep commas inside nested calls and quoted texts from splitting, so "a, f(b,
    // c), 'x,y'" gives three parameters; brackets inside quotes are not counted.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            params.push_back(TrimFormulaBlanks(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    params.push_back(TrimFormulaBlanks(text.substr(start)));
    if (params.size() > 3)
        throw FormulaError("a function takes at most three parameters");
    // Always exactly three entries; missing ones are empty views, which Calc evaluates to 0.
    params.resize(3);
    return params;
}

using namespace std::chrono;

// Day 0 of the date numbers: 1 January 1900 is day 2 and 1 January 2000 is day 36526.
constexpr sys_days dayCountOrigin = sys_days{year{1899} / December / 30};

// Reads up to `maxParts` whole numbers separated by `separator`; empty when the text is
// not of that form.
std::vector<int> readNumberGroups(std::string_view text, char separator, std::size_t maxParts) {
    std::vector<int> parts;
    text = TrimFormulaBlanks(text);
    // Parsing stops after maxParts numbers, so "1:2" gives {1, 2}, while "1:2:3:4", "1:2:" and "1
    // :2" give an empty result; std::from_chars also takes a leading '-', which the callers
    // refuse.
    while (parts.size() < maxParts) {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end == text.data())
            return {};
        parts.push_back(value);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty())
            return parts;
        if (text.front() != separator)
            return {};
        text.remove_prefix(1);
    }
    return {};
}

// A date "year-month-day" ("/" or "." also separate) as a day count from 30 December 1899.
double textToDate(const std::string& text) {
    // Each separator is tried in turn, so "2000/1/1" fails with "-" and succeeds with "/".
    for (const char separator : {'-', '/', '.'}) {
        const std::vector<int> p = readNumberGroups(text, separator, 3);
        if (p.size() != 3)
            continue;
        const year_month_day date{year{p[0]}, month{static_cast<unsigned>(p[1])},
                                  day{static_cast<unsigned>(p[2])}};
        // Month and day were cast to unsigned above, so negative ones are refused by value here as
        // well as by date.ok(), which also rejects days such as 30 February.
        if (p[0] >= 1 && p[0] <= 9999 && p[1] >= 1 && p[2] >= 1 && date.ok())
            return static_cast<double>((sys_days{date} - dayCountOrigin).count());
    }
    throw FormulaError("'" + text + "' is not a date");
}

// A time "hours:minutes[:seconds]" as a fraction of a day.
double textToTime(const std::string& text) {
    // Seconds are optional and hours must be 0 to 23, so "12:30" gives 45000 / 86400 = 0.5208...
    // and "24:00" throws.
    const std::vector<int> p = readNumberGroups(text, ':', 3);
    if (p.size() < 2 || p[0] < 0 || p[0] > 23 || p[1] < 0 || p[1] > 59 ||
        (p.size() == 3 && (p[2] < 0 || p[2] > 59)))
        throw FormulaError("'" + text + "' is not a time");
    const int seconds = p[0] * 3600 + p[1] * 60 + (p.size() == 3 ? p[2] : 0);
    return seconds / 86400.0;
}

FormulaValue callFunction(const FormulaParser& parser, std::string_view name, std::string_view paramText) {
    const std::vector<std::string_view> params = splitParameters(paramText);
    // IF evaluates only the chosen branch. The condition is truncated, so IF(0.5, a, b) gives b,
    // and a missing branch gives 0.
    if (EqualsIgnoringCase(name, "IF")) {
        const double condition = FormulaValueToNumber(parser.Calc(params[0]));
        return parser.Calc(std::trunc(condition) != 0 ? params[1] : params[2]);
    }
    // COPY counts from 1 and raises a start below 1 to 1. substr cuts a count that runs past the
    // end, so COPY('abcdef', 5, 9) gives "ef"; a start beyond the text or a count of 0 or less
    // gives an empty text.
    if (EqualsIgnoringCase(name, "COPY")) {
        const std::string text = FormulaValueToText(parser.Calc(params[0]));
        const std::int64_t start = std::max<std::int64_t>(textToInteger(parser.Calc(params[1])), 1);
        const std::int64_t count = textToInteger(parser.Calc(params[2]));
        if (count <= 0 || start > static_cast<std::int64_t>(text.size()))
            return std::string();
        return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
    }
    if (EqualsIgnoringCase(name, "STRTODATE"))
        return textToDate(FormulaValueToText(parser.Calc(params[0])));
    if (EqualsIgnoringCase(name, "STRTOTIME"))
        return textToTime(FormulaValueToText(parser.Calc(params[0])));
    // Other functions reach FunctionCallback with their parameter texts unevaluated, passed as
    // text values.
    if (!parser.FunctionCallback)
        throw FormulaError("unknown function '" + std::string(name) + "'");
    return parser.FunctionCallback(std::string(name), std::string(params[0]), std::string(params[1]),
                                   std::string(params[2]));
}

FormulaValue askValue(const FormulaParser& parser, std::string_view name) {
    if (!parser.ValueCallback)
        throw FormulaError("unknown name '" + std::string(name) + "'");
    return parser.ValueCallback(std::string(name));
}

FormulaValue evaluateOperand(const FormulaParser& parser, const Token& t) {
    // name leaves out a "%" prefix and a variable's brackets; only raw keeps them.
    switch (t.operandKind) {
    case OperandKind::Number:
        if (const auto number = platform::ParseDecimal(t.name, true))
            return *number;
        throw FormulaError("'" + std::string(t.name) + "' is not a number");
    case OperandKind::Text:
        return decodeQuoted(t.name);
    case OperandKind::Variable:
        return askValue(parser, t.name);
    case OperandKind::Call:
        return callFunction(parser, t.name, t.inner);
    // name[index] becomes a GETARRAY call with the name and the unevaluated index text.
    case OperandKind::Index:
        if (!parser.FunctionCallback)
            throw FormulaError("unknown array '" + std::string(t.name) + "'");
        return parser.FunctionCallback("GETARRAY", std::string(t.name), std::string(t.inner), std::string());
    case OperandKind::Identifier:
        break;
    }
    // TRUE and FALSE are matched in any case and only as plain identifiers; a bracketed [TRUE]
    // still goes to ValueCallback.
    if (EqualsIgnoringCase(t.name, "TRUE"))
        return true;
    if (EqualsIgnoringCase(t.name, "FALSE"))
        return false;
    return askValue(parser, t.name);
}

} // namespace

// Booleans give 1 and 0; a text must parse as a decimal number or the conversion throws.
double FormulaValueToNumber(const FormulaValue& value) {
    if (const double* number = std::get_if<double>(&value))
        return *number;
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? 1.0 : 0.0;
    const std::string& text = std::get<std::string>(value);
    if (const auto number = platform::ParseDecimal(text, true))
        return *number;
    throw FormulaError("'" + text + "' is not a number");
}

std::string FormulaValueToText(const FormulaValue& value) {
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "TRUE" : "FALSE";
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    const double number = std::get<double>(value);
    if (number == 0)
        return "0"; // also for -0
    char buffer[32];
    // The general format with 15 significant digits drops trailing zeros, so 0.1 + 0.2 is written
    // as 0.3 and 1e20 as 1e+20.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 15);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

FormulaValue FormulaParser::Calc(std::string_view expression) const {
    // A function's parameters are evaluated by calling Calc again, so nesting depth is
    // recursion depth; it is counted per thread, as parsers may run on several threads.
    thread_local int nesting = 0; // evaluations in progress below the outermost one
    // The check runs before the guard counts this call. The guard's destructor also runs when the
    // evaluation throws, so the counter stays right after an error.
    if (nesting > MaxCallNesting)
        throw FormulaError("function calls nest more than " + std::to_string(MaxCallNesting) + " deep");
    struct NestingGuard {
        NestingGuard() { ++nesting; }
        ~NestingGuard() { --nesting; }
    } guard;
    return EvaluatePostfix(ToPostfix(expression));
}

std::string FormulaParser::ToPostfix(std::string_view expression) const {
    Lexer lexer(expression, Lexer::Mode::Infix);
    PostfixWriter writer;
    for (Token t = lexer.next(); t.kind != Token::Kind::End; t = lexer.next())
        writer.Add(t);
    return writer.Finish();
}

FormulaValue FormulaParser::EvaluatePostfix(std::string_view postfix) const {
    Lexer lexer(postfix, Lexer::Mode::Postfix);
    ValueStack stack;
    // Operands are evaluated as they are met, left to right; a binary operator replaces the two
    // top values by its result, a prefix operator replaces the top one.
    for (Token t = lexer.next(); t.kind != Token::Kind::End; t = lexer.next()) {
        if (t.kind == Token::Kind::Operand) {
            stack.push(evaluateOperand(*this, t));
        } else if (OperatorOf(t.code).arity == Arity::Binary) {
            // Both operands are checked before the right one is popped.
            stack.require(2);
            const FormulaValue right = stack.pop();
            stack.top() = applyBinary(t.code, stack.top(), right);
        } else {
            stack.top() = applyPrefix(t.code, stack.top());
        }
    }
    // Leftover values are not an error: "1 2" leaves two values and gives the first, 1.
    return stack.result();
}
