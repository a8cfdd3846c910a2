#pragma once
// The macro language's arithmetic: bracketed expressions with variables and
// functions, evaluated with "*" and "/" before "+" and "-".

#include <string_view>

namespace nolvex::turning {

// The value of an expression given without its outer brackets. An expression
// that cannot be evaluated (unbalanced brackets, an unknown word, the square
// root of a negative number, a division or MOD by zero) is 0.
double EvaluateMacroExpression(std::string_view text);

// Reads a signed decimal number or a #n reference at `cursor`, leaving the
// cursor after it. A variable that cannot be read gives its number.
double ReadNumberOrVariable(std::string_view text, size_t& cursor);

// The value of variable n through the host; false when it cannot be read.
// While a block is read ahead, what the blocks read ahead assigned.
bool ReadVariable(int n, double& value);
// Assigns variable n through the host, or, while a block is read ahead,
// only for the blocks read ahead (they run again for real later).
void WriteVariable(int n, double value);
// True while the chamfer, angle or compensation stage reads a block ahead.
bool ReadingAhead();

}  // namespace nolvex::turning
