#pragma once
// How the configuration files' numbers are read and written: the C
// library's conversions with 32-bit integers, the width these files have
// always been written with, in the "C" locale whatever the program's locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace mivocfg {

// strtol in base 0: leading white space, optional sign, "0x" hexadecimal, a
// leading "0" octal, else decimal; reading stops at the first character that
// does not fit; no digits gives 0; out of range clamps to the extreme values.
std::int32_t read_long(std::string_view text);

// strtoul in base 0: as read_long, but a value is taken as an unsigned
// 32-bit pattern ("0xffffffff" and "-1" both give 0xffffffff; beyond 32
// bits clamps to 0xffffffff).
std::uint32_t read_dword(std::string_view text);

// atoi: leading white space, optional sign, decimal digits; clamped.
std::int32_t read_decimal(std::string_view text);

// strtod restricted to decimal: optional sign, digits, fraction, exponent;
// no digits gives 0 (hexadecimal and "inf" / "nan" texts read as 0 too).
double read_real(std::string_view text);

std::string long_text(std::int32_t value);   // "%ld"
std::string dword_text(std::int32_t value);  // "0x%lx" of the 32-bit pattern
std::string real_text(double value);         // "%lf": six decimals

}  // namespace mivocfg
