#pragma once
// The arithmetic expression evaluator of the numeric fields, the NC line
// parser's bracketed expressions, the program editor and the emulated control.
//
// Numbers, + - * / % ^ (power), parentheses and the functions ACOS ASIN ATAN
// COS SIN TAN (radians), SQRT, RAD (degrees to radians) and DEG. Within one
// parenthesis depth functions bind first, then ^, then * / %, then + -, each
// group left to right (so 2^3^2 is 64).

#include <string_view>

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
