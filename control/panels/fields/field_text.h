#pragma once
// Number texts of the managed fields, independent of the user's locale (the
// machines always write a decimal point).

#include <string>
#include <string_view>

// Fixed-point with `decimals` (limited to 0..9), then the trailing zeros of
// the fraction and a bare point removed: 12.5000 -> "12.5", 3.0000 -> "3",
// 100 -> "100". A value that rounds to zero never shows a minus sign.
std::string format_field_value(double value, int decimals);

// The leading number of a text as atof reads it (blanks skipped, optional
// sign, digits, point, exponent); 0 when the text starts with no number.
// Words such as "inf" or "nan" are no numbers; a value beyond the double
// range reads as the largest double of its sign.
double read_leading_number(std::string_view text);
