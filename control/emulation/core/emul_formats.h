#pragma once
// Number formats and block scanning of the emulated screens. Lengths are
// held in inches; millimetre mode shows them times 25.4.

#include <array>
#include <cstddef>
#include <string>

namespace emul {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kInchPerMm = 0.03937007874015748;
inline constexpr int kModalPlaces = 19;

// "%.4f", or for a length in millimetre mode value x 25.4 with "%.2f";
// decimals >= 0 asks for that many instead.
std::string format_screen_value(double value, bool length, bool metric, int decimals = -1);
// A typed value as stored: a length typed in millimetres becomes inches.
double stored_screen_value(double typed, bool length, bool metric);

// The number after position `start`: digits, "+", "-", "." and "E"; its
// value and the position after it (0 and `start` when there is none).
double scan_number(const std::string& text, std::size_t start, std::size_t& end);

// The power-on modal codes in their 19 storage places.
std::array<int, kModalPlaces> power_on_modal_codes();
// Stores the G codes and the M code of a block into their places.
void scan_modal_codes(const std::string& block, std::array<int, kModalPlaces>& codes);

}  // namespace emul
