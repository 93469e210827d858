/*
 * Splits formula text into tokens for both passes of the evaluator. next skips blanks and stops at
 * the end or at a ';'. It then tries operators: in infix mode the written symbols through
 * readSymbolOperator and the word operators inside readIdentifier, in postfix mode any
 * one-character code from operatorTable except the parentheses. readOperand reads everything else
 * as a number, quoted text, bracketed variable, identifier, call or indexed name, with skipQuoted
 * and skipBracketed stepping over nested parts. Tokens hold string_views into the lexed text,
 * which must outlive them.
 */
#include "ircode/FormulaLexer.h"

#include "ircode/Formula.h"
#include "ircode/TextFields.h"

namespace formula {

namespace {

// A smaller priority binds tighter. "(" has the largest, 5, so no operator ever pushes it off the
// writer's stack, and ")" is never stacked. Prefix operators take the priority of their level, so
// NOT 1 = 0 applies NOT to 1 before comparing and gives 1.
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

struct WordOperator {
    std::string_view word;
    char code;
};

// Matched in any case against a whole identifier, so "and" is an operator but "ANDY" is a name.
// Because a name stops at "(", "INT(2.7)" reads as the prefix INT applied to a parenthesised
// group, not as a call.
constexpr WordOperator wordOperators[] = {
    {"OR", code::Or},     {"AND", code::And},     {"MOD", code::Mod}, {"NOT", code::Not},
    {"XOR", code::Xor},   {"SHR", code::Shr},     {"SHL", code::Shl}, {"INT", code::Int},
    {"FRAC", code::Frac}, {"ROUND", code::Round}, {"STR", code::Str},
};

// Both "." and "," may be decimal points; a run such as "1.2.3" is still one number token, and its
// conversion decides.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

// These characters end an identifier; "," and "]" are not among them, and readIdentifier steps
// over a double-quoted part whole.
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

} // namespace

const OperatorInfo* FindOperator(char c) {
    for (const OperatorInfo& op : operatorTable)
        if (op.code == c)
            return &op;
    return nullptr;
}

// Precondition: c is a code in operatorTable, as every operator token's code is.
const OperatorInfo& OperatorOf(char c) {
    return *FindOperator(c);
}

std::string_view TrimFormulaBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

Token Lexer::next() {
    skipBlanks();
    // A ';' ends the expression like the end of the text, so anything after it is ignored.
    if (pos_ >= text_.size() || text_[pos_] == ';')
        return {};
    const char c = text_[pos_];
    if (mode_ == Mode::Postfix) {
        const OperatorInfo* op = FindOperator(c);
        // Parentheses never appear in a postfix string, so there only the non-grouping codes are
        // operators.
        if (op && op->arity != Arity::Grouping) {
            ++pos_;
            return operatorToken(c);
        }
    } else {
        if (const char op = readSymbolOperator())
            return operatorToken(op);
        // Control characters serve as operator codes in the postfix string, so one starting an
        // infix operand would be misread there.
        if (static_cast<unsigned char>(c) < 0x20)
            throw FormulaError("unexpected control character in the expression");
    }
    return readOperand();
}

Token Lexer::operatorToken(char c) {
    Token t;
    t.kind = Token::Kind::Operator;
    t.code = c;
    return t;
}

void Lexer::skipBlanks() {
    // '\r' is a blank only in infix text, since in a postfix string it is the MOD code.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || (mode_ == Mode::Infix && text_[pos_] == '\r')))
        ++pos_;
}

char Lexer::peek(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

char Lexer::readSymbolOperator() {
    const char c = peek();
    const char d = peek(1);
    auto take = [this](std::size_t length, char op) {
        pos_ += length;
        return op;
    };
    switch (c) {
    case '<':
        // The two-character comparisons are tried first; "=>" is not one of them and reads as "="
        // then ">".
        return d == '>' ? take(2, code::NotEqual) : d == '=' ? take(2, code::LessEqual) : take(1, code::Less);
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

Token Lexer::readOperand() {
    Token t;
    t.kind = Token::Kind::Operand;
    const std::size_t start = pos_;
    // raw keeps the "%" prefix while name starts at bodyStart; the prefix also stops a word from
    // being read as an operator.
    if (peek() == '%') {
        if (pos_ + 1 >= text_.size())
            throw FormulaError("operand expected after '%'");
        pos_ += 2;
    }
    const std::size_t bodyStart = pos_;
    const char c = peek();
    // Only a "%" prefix can leave the position at the end, a blank or a ';' here, since next has
    // already skipped blanks and checked for those.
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
        // The brackets are dropped, so "[Net weight]" gives the name "Net weight".
        t.name = text_.substr(bodyStart + 1, pos_ - bodyStart - 2);
    } else {
        readIdentifier(t, start == bodyStart);
        if (t.kind == Token::Kind::Operator)
            return t;
    }
    t.raw = text_.substr(start, pos_ - start);
    return t;
}

void Lexer::readIdentifier(Token& t, bool mayBeOperator) {
    const std::size_t nameStart = pos_;
    while (pos_ < text_.size() && !isIdentifierDelimiter(text_[pos_])) {
        if (text_[pos_] == '"')
            skipQuoted('"');
        else
            ++pos_;
    }
    // Zero length means the position holds a delimiter no earlier branch took, such as "(" in a
    // postfix string.
    if (pos_ == nameStart)
        throw FormulaError("operand expected");
    t.name = text_.substr(nameStart, pos_ - nameStart);
    t.operandKind = OperandKind::Identifier;
    if (mode_ == Mode::Infix && mayBeOperator)
        for (const WordOperator& word : wordOperators)
            if (EqualsIgnoringCase(t.name, word.word)) {
                t.kind = Token::Kind::Operator;
                t.code = word.code;
                return;
            }
    // A call or an index must follow the name directly; in "IF (" the name IF stays an identifier
    // followed by a group.
    const char next = peek();
    if (next == '(' || next == '[') {
        const std::size_t open = pos_;
        if (next == '(')
            skipBracketed('(', ')');
        else
            skipBracketed('[', ']');
        t.operandKind = next == '(' ? OperandKind::Call : OperandKind::Index;
        // inner leaves out the outer brackets.
        t.inner = text_.substr(open + 1, pos_ - open - 2);
    }
}

void Lexer::skipQuoted(char quote) {
    ++pos_;
    while (pos_ < text_.size()) {
        // A doubled quote is one quote inside the text and is stepped over as a pair.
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

void Lexer::skipBracketed(char open, char close) {
    int depth = 0;
    // Starts on the opening character, so depth becomes 1 there. Quoted texts are skipped whole,
    // so brackets inside them do not count, and only the given bracket kind is counted.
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

} // namespace formula
