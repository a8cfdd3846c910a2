/*
 * Translates an internal G code to the number a G-code system shows, using a pair table for system
 * 0 and one for system 2; unlisted codes and other systems return the code unchanged, so 77 shows
 * as 90, 20 or 77.
 */
#include "Lib/Nolvex/image/gcode_display.h"

namespace nolvex {

int DisplayCode(int system, int code) {
    struct Pair {
        int internal, shown;
    };
    static constexpr Pair kSystem0[] = {{77, 90}, {78, 92}, {79, 94}, {92, 50}, {94, 98}, {95, 99}};
    static constexpr Pair kSystem2[] = {{20, 70}, {21, 71}, {32, 33}, {70, 72}, {71, 73}, {72, 74}, {73, 75},
                                        {74, 76}, {75, 77}, {76, 78}, {77, 20}, {78, 21}, {79, 24}};
    auto find = [code](const auto& table) {
        for (const Pair& p : table)
            if (p.internal == code) return p.shown;
        return code;
    };
    if (system == 0) return find(kSystem0);
    if (system == 2) return find(kSystem2);
    return code;
}

}  // namespace nolvex
