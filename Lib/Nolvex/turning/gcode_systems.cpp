// The three G-code systems of the dialect, each a map from the number written
// in the program to the number the interpreter works with.
#include <array>
#include <cstdlib>

#include "Lib/Nolvex/turning/block_executor.h"

namespace nolvex::turning {

namespace {

struct Range {
    int first, last;
};

using Row = std::array<unsigned char, 256>;

constexpr Range kCommonInvalid[] = {{5, 9},   {13, 16}, {35, 35},   {38, 39},   {60, 64},   {68, 69},   {81, 82},
                                    {86, 86}, {93, 93}, {100, 106}, {108, 111}, {114, 191}, {193, 249}, {252, 254}};

// Starts from the identity, marks the invalid ranges with 255 and writes the mapped pairs last, so
// a pair would win over an invalid range that covers its number.
Row make_row(std::initializer_list<Range> invalid, std::initializer_list<std::pair<int, int>> mapped) {
    Row row{};
    for (int n = 0; n < 256; ++n) row[n] = static_cast<unsigned char>(n);
    for (const Range& r : kCommonInvalid)
        for (int n = r.first; n <= r.last; ++n) row[n] = 255;
    for (const Range& r : invalid)
        for (int n = r.first; n <= r.last; ++n) row[n] = 255;
    for (const auto& [from, to] : mapped) row[from] = static_cast<unsigned char>(to);
    return row;
}

// Built once, on the first call. A number goes through its row a single time, which matters
// because targets are also sources: in the first row 50 gives 92 while a written 92 gives 78, and
// in the third 72 gives 70 while a written 70 gives 20.
const std::array<Row, 3>& rows() {
    static const std::array<Row, 3> table = {
        make_row({{24, 24}, {29, 29}, {33, 33}, {43, 49}, {51, 51}, {77, 79}, {91, 91}, {95, 95}},
                 {{50, 92}, {90, 77}, {92, 78}, {94, 79}, {98, 94}, {99, 95}}),
        make_row({{24, 24}, {43, 51}}, {{33, 32}}),
        make_row({{29, 29}, {32, 32}, {43, 51}, {79, 79}}, {{20, 77},
                                                            {21, 78},
                                                            {24, 79},
                                                            {33, 32},
                                                            {70, 20},
                                                            {71, 21},
                                                            {72, 70},
                                                            {73, 71},
                                                            {74, 72},
                                                            {75, 73},
                                                            {76, 74},
                                                            {77, 75},
                                                            {78, 76}}),
    };
    return table;
}

}  // namespace

// An unknown system falls back to row 1. A number outside 0 to 255 becomes 255, which the rows
// leave at 255, the same mark as an invalid code.
int TranslateGCode(int system, int n) {
    if (system < 0 || system > 2) system = 1;
    if (n < 0 || n > 255) n = 255;
    return rows()[system][n];
}

// The fraction is cut off before the lookup, so 54.1 is looked up as 54. The upper bound is tested
// on the double because converting a value too large for int is undefined. Text that does not
// begin with a number reads as 0.
int ReadGCodeNumber(int system, const std::string& written) {
    const double number = std::strtod(written.c_str(), nullptr);
    return TranslateGCode(system, number < 256 ? static_cast<int>(number) : 255);
}

}  // namespace nolvex::turning
