#pragma once
// The text of one axis value in the position displays: a fixed-width field
// with the axis letter at the left and the unit at the right, the number
// right-aligned before the unit, rounded half up to the axis's decimals.
//
// A number whose digits do not fit its field is shown as a row of '#' over
// the whole number field: dropping its leading digits would show the
// operator a wrong position (100.0000 as 00.0000).

#include <string>

inline constexpr int kPosTextMin = 10;
inline constexpr int kPosTextMax = 15;
inline constexpr int kPosTextDefault = 12;
inline constexpr char kOverflowMark = '#';
inline constexpr int kRotaryAxis = 3;

// The display width setting: 10..15, 12 when unset.
int clamp_pos_text_width(int width);

struct AxisTextStyle {
    char letter = 'X';
    int axis = 0;  // 3 is the rotary axis
    int decimals = 4;
    double factor = 1.0;   // internal unit -> display unit
    std::string suffix;    // "in" / "mm" for linear axes, "deg" for the rotary one
    bool readout = false;  // the readout may trade "deg" for "dg" to fit a digit more
};

// Exactly `width` characters.
std::string format_axis_text(double value, const AxisTextStyle& style, int width);

// The same number without letter and unit, for tests and tools: "-0.0001".
// Empty when it does not fit in `maxChars`.
std::string format_axis_number(double value, int decimals, double factor, int maxChars);
