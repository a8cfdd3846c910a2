#pragma once
// What the operators and conversions of the script language do with values.
// Integers are 32-bit (a result that does not fit becomes a real); True is
// -1; Not, And and Or work bit by bit on numbers; a number compares less
// than any text. Failures throw ScriptFailure with no line yet (-1): the
// statement that was running fills it in.

#include <cstdint>
#include <limits>
#include <string>

#include "MivoCfg/script/script_ast.h"

namespace mivocfg::script {

using platform::com::Variant;

// Texts longer than this end the script ("Out of string space").
inline constexpr std::size_t kMaxTextLength = 1 << 20;
// The range of the language's 32-bit integers.
inline constexpr std::int64_t kLongMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void raise_runtime(std::string description);

Variant apply_unary(Op op, const Variant& operand);
Variant apply_binary(Op op, const Variant& left, const Variant& right);

// A condition's value: booleans, numbers, "True"/"False" and number texts.
bool truth_of(const Variant& value);
// The value as text, as CStr gives it.
std::string text_of(const Variant& value);
double real_of(const Variant& value);
// Rounded half to even into [low, high], else "Overflow".
std::int64_t whole_of(const Variant& value, std::int64_t low, std::int64_t high);
// Bounds the length of a text the script makes.
Variant checked_text(std::string text);

bool is_object(const Variant& value);

}  // namespace mivocfg::script
