#include "ircode/Formula.h"

#include "platform/Numeric.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Operator codes of the postfix string. The word operators and the folded two-character
// comparisons use control characters, which never start an operand.
namespace code {
constexpr char Open = '(';
constexpr char Close = ')';
constexpr char Equal = '=';
constexpr char Less = '<';
constexpr char Greater = '>';
constexpr char GreaterEqual = '\x01';
constexpr char LessEqual = '\x02';
constexpr char NotEqual = '\x03';
constexpr char Plus = '+';
constexpr char Minus = '-';
constexpr char UnaryPlus = '\x0a';
constexpr char UnaryMinus = '\x09';
constexpr char Times = '*';
constexpr char Divide = '/';
constexpr char Or = '\x04';
constexpr char And = '\x05';
constexpr char Mod = '\x0d';
constexpr char Not = '\x0c';
constexpr char Xor = '\x0f';
constexpr char Shr = '\x10';
constexpr char Shl = '\x11';
constexpr char Int = '\x06';
constexpr char Frac = '\x07';
constexpr char Round = '\x0e';
constexpr char Str = '\x0b';
} // namespace code

enum class Arity { Grouping, Binary, Prefix };

struct OperatorInfo {
    char code;
    int priority; // smaller binds tighter
    Arity arity;
};

constexpr OperatorInfo operatorTable[] = {
    {code::Open, 5, Arity::Grouping},       {code::Close, 4, Arity::Grouping},
    {code::Equal, 3, Arity::Binary},        {code::Less, 3, Arity::Binary},
    {code::Greater, 3, Arity::Binary},      {code::NotEqual, 3, Arity::Binary},
    {code::GreaterEqual, 3, Arity::Binary}, {code::LessEqual, 3, Arity::Binary},
    {code::Plus, 2, Arity::Binary},         {code::Minus, 2, Arity::Binary},
    {code::UnaryPlus, 2, Arity::Prefix},    {code::UnaryMinus, 2, Arity::Prefix},
    {code::Times, 1, Arity::Binary},        {code::Divide, 1, Arity::Binary},
    {code::Or, 1, Arity::Binary},           {code::And, 1, Arity::Binary},
    {code::Mod, 1, Arity::Binary},          {code::Not, 1, Arity::Prefix},
    {code::Xor, 0, Arity::Binary},          {code::Shr, 0, Arity::Binary},
    {code::Shl, 0, Arity::Binary},          {code::Int, 0, Arity::Prefix},
    {code::Frac, 0, Arity::Prefix},         {code::Round, 0, Arity::Prefix},
    {code::Str, 0, Arity::Prefix},
};

const OperatorInfo* findOperator(char c) {
    for (const OperatorInfo& op : operatorTable)
        if (op.code == c)
            return &op;
    return nullptr;
}

const OperatorInfo& operatorOf(char c) {
    return *findOperator(c); // only called with codes the lexer produced
}

struct WordOperator {
    std::string_view word;
    char code;
};

constexpr WordOperator wordOperators[] = {
    {"OR", code::Or},     {"AND", code::And},     {"MOD", code::Mod}, {"NOT", code::Not},
    {"XOR", code::Xor},   {"SHR", code::Shr},     {"SHL", code::Shl}, {"INT", code::Int},
    {"FRAC", code::Frac}, {"ROUND", code::Round}, {"STR", code::Str},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

bool isIdentifierDelimiter(char c) {
    switch (c) {
    case '\r':
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

enum class OperandKind { Number, Text, Variable, Identifier, Call, Index };

struct Token {
    enum class Kind { End, Operator, Operand };
    Kind kind = Kind::End;
    char code = 0; // an operator's code
    OperandKind operandKind = OperandKind::Number;
    std::string_view raw;   // the operand as written, a "%" prefix included
    std::string_view name;  // number, quoted literal, variable or identifier
    std::string_view inner; // parameter text of a call, index of "name[index]"
};

// Reads the tokens of an infix expression or of a postfix string. Operands are read
// the same way in both; operators are the written symbols and words in an infix
// expression and the one-character codes in a postfix string.
class Lexer {
public:
    enum class Mode { Infix, Postfix };

    Lexer(std::string_view text, Mode mode) : text_(text), mode_(mode) {}

    Token next() {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] == ';')
            return {};
        const char c = text_[pos_];
        if (mode_ == Mode::Postfix) {
            const OperatorInfo* op = findOperator(c);
            if (op && op->arity != Arity::Grouping) {
                ++pos_;
                return operatorToken(c);
            }
        } else {
            if (const char op = readSymbolOperator())
                return operatorToken(op);
            if (static_cast<unsigned char>(c) < 0x20)
                throw FormulaError("unexpected control character in the expression");
        }
        return readOperand();
    }

private:
    static Token operatorToken(char c) {
        Token t;
        t.kind = Token::Kind::Operator;
        t.code = c;
        return t;
    }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || (mode_ == Mode::Infix && text_[pos_] == '\r')))
            ++pos_;
    }

    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    // Returns the code of the symbol operator at the position and steps over it, or 0.
    char readSymbolOperator() {
        const char c = peek();
        const char d = peek(1);
        auto take = [this](std::size_t length, char op) {
            pos_ += length;
            return op;
        };
        switch (c) {
        case '<':
            return d == '>'   ? take(2, code::NotEqual)
                   : d == '=' ? take(2, code::LessEqual)
                              : take(1, code::Less);
        case '>':
            return d == '=' ? take(2, code::GreaterEqual) : take(1, code::Greater);
        case '(':
        case ')':
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
            return take(1, c);
        default:
            return 0;
        }
    }

    Token readOperand() {
        Token t;
        t.kind = Token::Kind::Operand;
        const std::size_t start = pos_;
        if (peek() == '%') {
            if (pos_ + 1 >= text_.size())
                throw FormulaError("operand expected after '%'");
            pos_ += 2;
        }
        const std::size_t bodyStart = pos_;
        const char c = peek();
        if (pos_ >= text_.size() || c == ' ' || c == ';')
            throw FormulaError("operand expected");
        if (isNumberChar(c)) {
            while (pos_ < text_.size() && isNumberChar(text_[pos_]))
                ++pos_;
            t.operandKind = OperandKind::Number;
            t.name = text_.substr(bodyStart, pos_ - bodyStart);
        } else if (c == '\'') {
            skipQuoted('\'');
            t.operandKind = OperandKind::Text;
            t.name = text_.substr(bodyStart, pos_ - bodyStart);
        } else if (c == '[') {
            skipBracketed('[', ']');
            t.operandKind = OperandKind::Variable;
            t.name = text_.substr(bodyStart + 1, pos_ - bodyStart - 2);
        } else {
            readIdentifier(t, start == bodyStart);
            if (t.kind == Token::Kind::Operator)
                return t;
        }
        t.raw = text_.substr(start, pos_ - start);
        return t;
    }

    // An identifier, a word operator (infix only, without a "%" prefix), a function call
    // "name(...)" or an indexed name "name[...]".
    void readIdentifier(Token& t, bool mayBeOperator) {
        const std::size_t nameStart = pos_;
        while (pos_ < text_.size() && !isIdentifierDelimiter(text_[pos_])) {
            if (text_[pos_] == '"')
                skipQuoted('"');
            else
                ++pos_;
        }
        if (pos_ == nameStart)
            throw FormulaError("operand expected");
        t.name = text_.substr(nameStart, pos_ - nameStart);
        t.operandKind = OperandKind::Identifier;
        if (mode_ == Mode::Infix && mayBeOperator)
            for (const WordOperator& word : wordOperators)
                if (equalsIgnoringCase(t.name, word.word)) {
                    t.kind = Token::Kind::Operator;
                    t.code = word.code;
                    return;
                }
        const char next = peek();
        if (next == '(' || next == '[') {
            const std::size_t open = pos_;
            if (next == '(')
                skipBracketed('(', ')');
            else
                skipBracketed('[', ']');
            t.operandKind = next == '(' ? OperandKind::Call : OperandKind::Index;
            t.inner = text_.substr(open + 1, pos_ - open - 2);
        }
    }

    // Steps over a quoted text starting at the position; a doubled quote stands for one.
    void skipQuoted(char quote) {
        ++pos_;
        while (pos_ < text_.size()) {
            if (text_[pos_] == quote) {
                if (peek(1) != quote) {
                    ++pos_;
                    return;
                }
                ++pos_;
            }
            ++pos_;
        }
        throw FormulaError("unterminated quoted text");
    }

    // Steps over a bracketed text starting at the position, nested brackets and quoted
    // texts included.
    void skipBracketed(char open, char close) {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\'' || c == '"') {
                skipQuoted(c);
                continue;
            }
            ++pos_;
            if (c == open)
                ++depth;
            else if (c == close && --depth == 0)
                return;
        }
        throw FormulaError(open == '(' ? "unbalanced parentheses" : "unbalanced brackets");
    }

    std::string_view text_;
    Mode mode_;
    std::size_t pos_ = 0;
};

// The evaluation stack: a fixed number of slots, refused rather than overrun.
class ValueStack {
public:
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

std::int64_t toInteger(const FormulaValue& value) {
    return platform::RoundHalfEvenToInt64(FormulaValueToNumber(value));
}

double fromInteger(std::int64_t value) {
    return static_cast<double>(value);
}

// Reads a value's text as a whole number, as start and count of COPY are read.
std::int64_t textToInteger(const FormulaValue& value) {
    const std::string text = FormulaValueToText(value);
    const std::string_view digits = trimBlanks(text);
    std::int64_t result = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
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
    const double x = FormulaValueToNumber(a);
    const double y = FormulaValueToNumber(b);
    return (x > y) - (x < y);
}

std::int64_t shift(std::int64_t value, std::int64_t count, bool left) {
    if (count < 0 || count > 63)
        return 0;
    const auto bits = static_cast<std::uint64_t>(value);
    return static_cast<std::int64_t>(left ? bits << count : bits >> count);
}

FormulaValue applyBinary(char op, const FormulaValue& a, const FormulaValue& b) {
    switch (op) {
    case code::Plus:
        if (isText(a) && isText(b))
            return std::get<std::string>(a) + std::get<std::string>(b);
        return FormulaValueToNumber(a) + FormulaValueToNumber(b);
    case code::Minus:
        return FormulaValueToNumber(a) - FormulaValueToNumber(b);
    case code::Times:
        return FormulaValueToNumber(a) * FormulaValueToNumber(b);
    case code::Divide: {
        const double divisor = FormulaValueToNumber(b);
        const double dividend = FormulaValueToNumber(a);
        return divisor == 0 ? 0.0 : dividend / divisor;
    }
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
    case code::UnaryPlus:
        return v;
    case code::UnaryMinus:
        return -FormulaValueToNumber(v);
    case code::Not:
        return FormulaValueToNumber(v) == 0 ? 1.0 : 0.0;
    case code::Int: {
        const double x = FormulaValueToNumber(v);
        return nearlyWhole(x) ? platform::RoundHalfEven(x) : std::trunc(x);
    }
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
            params.push_back(trimBlanks(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    params.push_back(trimBlanks(text.substr(start)));
    if (params.size() > 3)
        throw FormulaError("a function takes at most three parameters");
    params.resize(3);
    return params;
}

using namespace std::chrono;

constexpr sys_days dayCountOrigin = sys_days{year{1899} / December / 30};

// Reads up to `maxParts` whole numbers separated by `separator`; empty when the text is
// not of that form.
std::vector<int> readNumberGroups(std::string_view text, char separator, std::size_t maxParts) {
    std::vector<int> parts;
    text = trimBlanks(text);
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
    for (const char separator : {'-', '/', '.'}) {
        const std::vector<int> p = readNumberGroups(text, separator, 3);
        if (p.size() != 3)
            continue;
        const year_month_day date{year{p[0]}, month{static_cast<unsigned>(p[1])},
                                  day{static_cast<unsigned>(p[2])}};
        if (p[0] >= 1 && p[0] <= 9999 && p[1] >= 1 && p[2] >= 1 && date.ok())
            return static_cast<double>((sys_days{date} - dayCountOrigin).count());
    }
    throw FormulaError("'" + text + "' is not a date");
}

// A time "hours:minutes[:seconds]" as a fraction of a day.
double textToTime(const std::string& text) {
    const std::vector<int> p = readNumberGroups(text, ':', 3);
    if (p.size() < 2 || p[0] < 0 || p[0] > 23 || p[1] < 0 || p[1] > 59 ||
        (p.size() == 3 && (p[2] < 0 || p[2] > 59)))
        throw FormulaError("'" + text + "' is not a time");
    const int seconds = p[0] * 3600 + p[1] * 60 + (p.size() == 3 ? p[2] : 0);
    return seconds / 86400.0;
}

FormulaValue callFunction(const FormulaParser& parser, std::string_view name, std::string_view paramText) {
    const std::vector<std::string_view> params = splitParameters(paramText);
    if (equalsIgnoringCase(name, "IF")) {
        const double condition = FormulaValueToNumber(parser.Calc(params[0]));
        return parser.Calc(std::trunc(condition) != 0 ? params[1] : params[2]);
    }
    if (equalsIgnoringCase(name, "COPY")) {
        const std::string text = FormulaValueToText(parser.Calc(params[0]));
        const std::int64_t start = std::max<std::int64_t>(textToInteger(parser.Calc(params[1])), 1);
        const std::int64_t count = textToInteger(parser.Calc(params[2]));
        if (count <= 0 || start > static_cast<std::int64_t>(text.size()))
            return std::string();
        return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
    }
    if (equalsIgnoringCase(name, "STRTODATE"))
        return textToDate(FormulaValueToText(parser.Calc(params[0])));
    if (equalsIgnoringCase(name, "STRTOTIME"))
        return textToTime(FormulaValueToText(parser.Calc(params[0])));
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
    case OperandKind::Index:
        if (!parser.FunctionCallback)
            throw FormulaError("unknown array '" + std::string(t.name) + "'");
        return parser.FunctionCallback("GETARRAY", std::string(t.name), std::string(t.inner), std::string());
    case OperandKind::Identifier:
        break;
    }
    if (equalsIgnoringCase(t.name, "TRUE"))
        return true;
    if (equalsIgnoringCase(t.name, "FALSE"))
        return false;
    return askValue(parser, t.name);
}

} // namespace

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
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 15);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

FormulaValue FormulaParser::Calc(std::string_view expression) const {
    return EvaluatePostfix(ToPostfix(expression));
}

std::string FormulaParser::ToPostfix(std::string_view expression) const {
    Lexer lexer(expression, Lexer::Mode::Infix);
    std::string output;
    std::string pending; // the operator stack, top at the back
    bool operandBefore = false;
    for (Token t = lexer.next(); t.kind != Token::Kind::End; t = lexer.next()) {
        if (t.kind == Token::Kind::Operand) {
            output.append(t.raw);
            output += ' ';
            operandBefore = true;
            continue;
        }
        char op = t.code;
        if (op == code::Open) {
            pending += op;
            operandBefore = false;
            continue;
        }
        if (op == code::Close) {
            while (!pending.empty() && pending.back() != code::Open) {
                output += pending.back();
                pending.pop_back();
            }
            if (pending.empty())
                throw FormulaError("unbalanced parentheses");
            pending.pop_back();
            operandBefore = true;
            continue;
        }
        if (!operandBefore && (op == code::Plus || op == code::Minus))
            op = op == code::Plus ? code::UnaryPlus : code::UnaryMinus;
        // A prefix operator waits for its operand and must not push out the operator
        // before it, which has not got its right operand yet either (2 * -3).
        if (operatorOf(op).arity != Arity::Prefix)
            while (!pending.empty() && operatorOf(op).priority >= operatorOf(pending.back()).priority) {
                output += pending.back();
                pending.pop_back();
            }
        pending += op;
        operandBefore = false;
    }
    while (!pending.empty()) {
        if (pending.back() == code::Open)
            throw FormulaError("unbalanced parentheses");
        output += pending.back();
        pending.pop_back();
    }
    return output;
}

FormulaValue FormulaParser::EvaluatePostfix(std::string_view postfix) const {
    Lexer lexer(postfix, Lexer::Mode::Postfix);
    ValueStack stack;
    for (Token t = lexer.next(); t.kind != Token::Kind::End; t = lexer.next()) {
        if (t.kind == Token::Kind::Operand) {
            stack.push(evaluateOperand(*this, t));
        } else if (operatorOf(t.code).arity == Arity::Binary) {
            stack.require(2);
            const FormulaValue right = stack.pop();
            stack.top() = applyBinary(t.code, stack.top(), right);
        } else {
            stack.top() = applyPrefix(t.code, stack.top());
        }
    }
    return stack.result();
}
