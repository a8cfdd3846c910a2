/*
 * Converts between stored inches and displayed text, and keeps the modal codes of program blocks
 * in a fixed array of places. scan_modal_codes walks a block letter by letter, reads each value
 * with scan_number and files G codes by the table kPlaces. Codes in one table row exclude each
 * other, so a later one overwrites the earlier.
 */
#include "control/emulation/core/emul_formats.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace emul {
namespace {

struct ModalPlace {
    std::array<int, 14> codes;  // 0-terminated after the first entry
    int count;
    int powerOn;
};

// The storage order of the status screen's modal codes; place 18 holds
// nothing, place 19 the M code.
constexpr std::array<ModalPlace, kModalPlaces - 1> kPlaces{{
    {{0, 1, 2, 3}, 4, 0},
    {{17, 18, 19}, 3, 17},
    {{90, 91}, 2, 90},
    {{22, 23}, 2, 22},
    {{94, 95}, 2, 94},
    {{20, 21}, 2, 21},
    {{40, 41, 42}, 3, 40},
    {{43, 44, 49}, 3, 49},
    {{73, 74, 76, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89}, 13, 80},
    {{98, 99}, 2, 98},
    {{50, 51}, 2, 50},
    {{65, 66, 67}, 3, 67},
    {{96, 97}, 2, 0},
    {{54, 55, 56, 57, 58, 59}, 6, 54},
    {{64}, 1, 64},
    {{68, 69}, 2, 69},
    {{15, 16}, 2, 15},
    {{}, 0, 0},
}};

// The count, not a zero entry, limits the search, so G0 is found in the first place and the unused
// zeros of other rows never match.
int place_of_g_code(int code) {
    for (std::size_t place = 0; place < kPlaces.size(); ++place)
        for (int i = 0; i < kPlaces[place].count; ++i)
            if (kPlaces[place].codes[i] == code) return static_cast<int>(place);
    return -1;
}

bool is_number_char(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::isdigit(static_cast<unsigned char>(u)) || u == '+' || u == '-' || u == '.' || u == 'E';
}

}  // namespace

std::string format_screen_value(double value, bool length, bool metric, int decimals) {
    const bool mm = length && metric;
    // An explicit number of decimals changes only the precision; the unit conversion still
    // applies. By default a length of 1 inch reads "25.40" in millimetre mode and "1.0000"
    // otherwise.
    const int places = decimals >= 0 ? decimals : mm ? 2 : 4;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, mm ? value * kMmPerInch : value);
    return text;
}

double stored_screen_value(double typed, bool length, bool metric) {
    return length && metric ? typed * kInchPerMm : typed;
}

double scan_number(const std::string& text, std::size_t start, std::size_t& end) {
    std::size_t stop = start;
    while (stop < text.size() && is_number_char(text[stop])) ++stop;
    // The end passes the whole run of number characters even where atof stops sooner: "1-2" gives
    // 1 with the end after the 2.
    end = stop;
    if (stop == start) return 0.0;
    return std::atof(text.substr(start, stop - start).c_str());
}

std::array<int, kModalPlaces> power_on_modal_codes() {
    std::array<int, kModalPlaces> codes{};
    for (std::size_t place = 0; place < kPlaces.size(); ++place) codes[place] = kPlaces[place].powerOn;
    // The last place belongs to the M code, and -1 says that none has been read yet.
    codes[kModalPlaces - 1] = -1;
    return codes;
}

void scan_modal_codes(const std::string& block, std::array<int, kModalPlaces>& codes) {
    std::size_t at = 0;
    while (at < block.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(block[at])));
        ++at;
        if (c == ' ' || c == '\t') continue;
        std::size_t end = at;
        const double x = scan_number(block, at, end);
        // Without a number the end equals the start; the letter itself was already passed, so the
        // loop still advances.
        at = end;
        // Tenths kept as hundreds: 54 and 54.0 give 54, 54.1 gives 5410,
        // which no place holds.
        int v = static_cast<int>(std::trunc(x * 10)) * 10;
        if (v - 100 * (v / 100) < 10) v /= 100;
        if (c == 'M') {
            codes[kModalPlaces - 1] = v;
        } else if (c == 'G') {
            const int place = place_of_g_code(v);
            // Codes found in no place are ignored and leave the array as it was, while "G0 G1"
            // ends with 1 in the first place.
            if (place >= 0) codes[place] = v;
        }
    }
}

}  // namespace emul
