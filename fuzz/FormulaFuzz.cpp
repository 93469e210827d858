// The formula evaluator on typed text, with callbacks that answer every name.
#include "FuzzSupport.h"

#include "ircode/Formula.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FormulaParser parser;
    // Every name evaluates to its length, so "abc" gives 3 and no name is unknown.
    parser.ValueCallback = [](const std::string& name) -> FormulaValue {
        return static_cast<double>(name.size());
    };
    // Every function returns its first argument.
    parser.FunctionCallback = [](const std::string&, const FormulaValue& a, const FormulaValue&,
                                 const FormulaValue&) -> FormulaValue { return a; };
    // The text goes through two paths: postfix conversion followed by evaluation, then Calc
    // directly.
    try {
        const std::string postfix = parser.ToPostfix(text);
        parser.EvaluatePostfix(postfix);
        parser.Calc(text);
    } catch (const FormulaError&) {
    }
    return 0;
}
