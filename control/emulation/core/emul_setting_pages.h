#pragma once
// The six setting pages (MANUAL, TIMER, RS232C INTERFACE, PLC-BITS,
// COORDINATES, GENERAL) that the OFFSET screen shows as its settings and the
// SYSTEM screen as its parameters. Only INPUT UNIT (page 0, id 1) can be
// changed; every other value is a fixed text drawn anew on each visit.

#include <string>

#include "control/emulation/core/emul_grid.h"

namespace emul {

inline constexpr int kSettingLastPage = 5;
inline constexpr int kInputUnitId = 1;

// What the pages show of the machine and the emulation.
struct SettingPageSource {
    bool metric = false;
    int axes = 3;
    std::string programPath;  // [PROGRAM] PATH, upper case
    Colour label = 0;         // screen colour 2
    Colour value = 0;         // screen colour 1
};

// The page's name in the titles ("MANUAL" .. "GENERAL").
const char* setting_page_name(int page);

// Draws page `page` into an emptied data grid and selects its start cell.
void draw_setting_page(EmulGrid& grid, int page, const SettingPageSource& source);

// The unit a typed INPUT UNIT value asks for: 0 millimetres, 1 inches, -1
// for any other text.
int parse_input_unit(const std::string& typed);

}  // namespace emul
