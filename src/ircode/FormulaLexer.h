#pragma once

#include <cstddef>
#include <string_view>

// The tokens of the formula evaluator's two text forms: the infix expression as
// written in a format, and the postfix string it is turned into.
namespace formula {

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

// The operator of a code; nullptr for a character that is none.
const OperatorInfo* FindOperator(char c);
// The operator of a code the lexer produced.
const OperatorInfo& OperatorOf(char c);

// The text without spaces and carriage returns at both ends.
std::string_view TrimFormulaBlanks(std::string_view s);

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
// expression and the one-character codes in a postfix string. Malformed text
// raises FormulaError.
class Lexer {
public:
    enum class Mode { Infix, Postfix };

    Lexer(std::string_view text, Mode mode) : text_(text), mode_(mode) {}

    // The next token; Kind::End at the end of the text or at a ";".
    Token next();

private:
    static Token operatorToken(char c);
    void skipBlanks();
    char peek(std::size_t ahead = 0) const;
    // Returns the code of the symbol operator at the position and steps over it, or 0.
    char readSymbolOperator();
    Token readOperand();
    // An identifier, a word operator (infix only, without a "%" prefix), a function call
    // "name(...)" or an indexed name "name[...]".
    void readIdentifier(Token& t, bool mayBeOperator);
    // Steps over a quoted text starting at the position; a doubled quote stands for one.
    void skipQuoted(char quote);
    // Steps over a bracketed text starting at the position, nested brackets and quoted
    // texts included.
    void skipBracketed(char open, char close);

    std::string_view text_;
    Mode mode_;
    std::size_t pos_ = 0;
};

} // namespace formula
