#pragma once
// The arithmetic expression evaluator of the numeric fields, the NC line
// parser's bracketed expressions, the program editor and the emulated control.
//
// Numbers, + - * / % ^ (power), parentheses and the functions ACOS ASIN ATAN
// COS SIN TAN (radians), SQRT, RAD (degrees to radians) and DEG. Within one
// parenthesis depth functions bind first, then ^, then * / %, then + -, each
// group left to right (so 2^3^2 is 64).

#include <cstddef>
#include <string_view>
#include <vector>

enum ExpressionError : int {
    EXPR_OK = 0,
    EXPR_MISSING_NUMBERS = 1,    // the text ends where an operand is expected
    EXPR_INVALID_CHARACTER = 2,  // also: longer than kExpressionMaxLength
    EXPR_DIVIDE_BY_ZERO = 3,     // "/" or "%" by zero
    EXPR_INVALID_OPERATOR = 4,   // more than kExpressionMaxOperators, or no finite result
    EXPR_TOO_MANY_PARENTHESES = 5,
};

// The working buffer and the operator table are bounded; longer input is refused.
constexpr std::size_t kExpressionMaxLength = 247;
constexpr int kExpressionMaxOperators = 19;

// The value of the expression; 0.0 whenever `error` is set non-zero.
double evaluate_expression(std::string_view text, int& error);

// "Ok", "Missing Numbers", "Invalid Character", "Divide By Zero",
// "Invalid Operator", "Too Many Parentheses".
const char* expression_error_text(int error);

// An expression read once and worked out many times with new numbers in its
// slots (the V values and macro variables of an NC line's brackets): a macro
// loop evaluates the same lines over and over.
struct ExpressionOperator {
    char op;
    int depth;
};
struct ExpressionTokens {
    std::vector<double> operands;
    std::vector<ExpressionOperator> operators;
    int maxDepth = 0;
};
struct CompiledExpression {
    bool usable = false;    // false: the substituted text is to be evaluated instead
    bool constant = false;  // without slots: `value` and `error` are the result
    bool lone = false;      // the text is one slot and nothing else
    double value = 0.0;
    int error = EXPR_OK;
    ExpressionTokens tokens;
    std::vector<int> slotOperands;  // the operand of each slot, in slot order
    std::size_t fixedLength = 0;    // the characters besides the slots
};

// `text` with each slot written as the digit "1" at the positions `slots`
// (ascending).
CompiledExpression compile_expression(std::string_view text, const std::vector<std::size_t>& slots);
// The value with the slots' texts, exactly as evaluate_expression gives it
// for the text with those texts in place; false when a slot's text would not
// be read as one number there or the text would grow too long (the caller
// then evaluates the substituted text).
bool evaluate_compiled(const CompiledExpression& compiled, const std::string_view* slotTexts, double& value,
                       int& error);
