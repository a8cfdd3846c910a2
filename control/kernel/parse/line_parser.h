#pragma once
// The NC line parser: one line of program text (at most 127 characters)
// becomes a ParseContext. Macro variables are substituted first; then every
// word is looked up in the code tables (the overlay first, then the
// machine's table), which decide what the word means.

#include <cstdint>
#include <string>
#include <string_view>

#include "control/kernel/core/ptr_list.h"

struct CodeTable;
struct ParseContext;

constexpr std::size_t kLineMaxLength = 127;

// Parses the line into `ctx`; returns 0 or the line's first InterpError.
// `line` is rewritten (at most 127 characters) when macro substitution or an
// expansion changed it. Every error is also appended to `errors` (a list of
// ErrorRecord pointers) with the 1-based column of its word; without a list
// the parse stops at the first error.
int32_t parse_line(const CodeTable* machine, const CodeTable* overlay, ParseContext* ctx, std::string& line,
                   PtrList* errors);

// Macro substitution alone: `#` references and assignments, up to the first
// comment character of the machine table. 0, 1060 or 1061 (with the 1-based
// column of the offending `#` in `errorColumn`).
int32_t parse_macros(const CodeTable* machine, ParseContext* ctx, const std::string& in, std::string& out,
                     int& errorColumn);

// The text of a bracket expression with V values and `#` references
// replaced: 0, 1060 (bad variable) or 1061 (bad V number).
int32_t substitute_expression(ParseContext* ctx, std::string_view text, std::string& out);

// The digits at `pos` as a macro or V number (-1 when there are none;
// long runs stop growing at 1000000, out of range anyway).
long read_macro_digits(std::string_view s, std::size_t& pos);

// Substitutes and evaluates a bracket expression: 0 or 1060 / 1061.
int32_t evaluate_bracket(ParseContext* ctx, std::string_view text, double& value);
