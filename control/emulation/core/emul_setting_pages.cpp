/*
 * Fills a grid with one of six setting pages, chosen by number. Each page function first shapes
 * the grid, then writes its texts and finally selects a start cell. A nonzero cell id marks a
 * field the cursor can reach, and the numbering begins again on each page. Apart from colours,
 * only the input unit, the axis count and the program path come from the source; the other values
 * are fixed texts.
 */
#include "control/emulation/core/emul_setting_pages.h"

#include <algorithm>
#include <initializer_list>

namespace emul {
namespace {

// An id of 0 leaves the cell without one, and a null hint leaves the fourth column alone.
struct Row {
    const char* label;
    std::string value;
    const char* hint;
    int id;
};

// The length of the alignment list sets the column count, so it must cover each column the page
// writes to.
void shape(EmulGrid& grid, int rows, std::initializer_list<int> alignments) {
    grid.SetRows(rows);
    grid.SetCols(static_cast<int>(alignments.size()));
    int col = 0;
    for (int alignment : alignments) grid.SetColAlignment(col++, alignment);
}

// Label, "=" where the page has it, the value in the value colour, the hint.
void put_rows(EmulGrid& grid, std::initializer_list<Row> rows, bool equals, const SettingPageSource& s) {
    int row = 0;
    // The value moves to column 2 when column 1 holds "=" or the grid has four columns; otherwise
    // it follows the label.
    const int valueCol = equals || grid.Cols() > 3 ? 2 : 1;
    for (const Row& r : rows) {
        grid.SetText(row, 0, r.label);
        if (equals) grid.SetText(row, 1, "=");
        grid.SetText(row, valueCol, r.value);
        grid.SetCellFore(row, valueCol, s.value);
        if (r.id) grid.SetCellId(row, valueCol, r.id);
        // Column 3 exists only in a four-column grid, so three-column pages must pass null hints.
        if (r.hint) grid.SetText(row, 3, r.hint);
        ++row;
    }
}

void manual_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 9, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_LEFT});
    grid.SetForeColour(s.label);
    put_rows(grid,
             {{"PARAMETER WRITE", "1", "(0:DSBL 1:ENBL)", 0},
              {"TV CHECK", "0", "(0:OFF 1:ON)", 0},
              {"PUNCH CODE", "1", "(0:EIA 1:ISO)", 0},
              {"INPUT UNIT", s.metric ? "0" : "1", "(0:MM 1:INCH)", kInputUnitId},
              {"I/O CHANEL", "1", "(N:COM A:DISK P:PRT)", 2},
              {"SEQUENCE NO.", "1", "(0:OFF 1:ON)", 3},
              {"TAPE FORMAT", "0", "(0:KN KONV 1:F10/11)", 0},
              {"SEQUENCE STOP", "0", "(PROGRAM NO.)", 0},
              {"SEQUENCE STOP", "0", "(SEQUENCE NO.)", 0}},
             true, s);
    // INPUT UNIT is the fourth entry and so lies in row 3, with its value in column 2.
    grid.Select(3, 2, 3, 2);
}

void timer_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 9, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_LEFT});
    grid.SetForeColour(s.label);
    put_rows(grid,
             {{"PARTS TOTAL", "0", nullptr, 1},
              {"PARTS REQUIRED", "0", nullptr, 2},
              {"PART COUNT", "0", nullptr, 3},
              {"POWER ON", "0H 0M", nullptr, 0},
              {"OPERATING TIME", "", nullptr, 0},
              {"CUTTING TIME", "", nullptr, 0},
              {"FREE PURPOSE", "", nullptr, 0},
              {"CYCLE TIME", "0H 0M 0S", nullptr, 0},
              {"DATE/TIME", "MM DD YY / 0H 0M 0S", nullptr, 0}},
             true, s);
    grid.Select(0, 2, 0, 2);
}

void rs232c_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 7, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_CENTRE, ALIGN_CENTRE});
    grid.SetMergeCells(true);
    grid.SetMergeRow(6, true);
    // The empty sixth label leaves row 5 as a gap above the control parameters.
    const char* labels[7] = {"INTERFACE:", "BAUDRATE", "PARITY", "STOPBITS", "DATABITS", "", "CONTROL PRM"};
    // Indexed by grid row; row 0 shows the interface names instead, so the value loop starts at 1.
    const char* values[5] = {"", "9600", "E", "1", "7"};
    const char* interfaces[3] = {"COM 1", "COM 2", "DNC"};
    for (int row = 0; row < 7; ++row) {
        grid.SetText(row, 0, labels[row]);
        grid.SetCellFore(row, 0, s.label);
    }
    for (int col = 1; col <= 3; ++col) {
        grid.SetText(0, col, interfaces[col - 1]);
        grid.SetCellFore(0, col, s.label);
        for (int row = 1; row <= 4; ++row) {
            grid.SetText(row, col, values[row]);
            // Ids run down each interface column: column 2, row 3 gets 1 * 4 + 3 = 7, and the last
            // is 12.
            grid.SetCellId(row, col, (col - 1) * 4 + row);
        }
        grid.SetText(6, col, "00000001");
    }
    // The merged row counts as one field, so only its first value cell gets an id, the next after
    // 12.
    grid.SetCellId(6, 1, 13);
    grid.Select(1, 1, 1, 1);
}

void plc_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 4, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_CENTRE});
    grid.SetText(0, 0, "SETTING DATA");
    grid.SetCellFore(0, 0, s.label);
    for (int row = 0; row < 4; ++row) {
        grid.SetText(row, 1, "CD" + std::to_string(row + 1));
        grid.SetText(row, 2, "00000000");
        // Counted from 1, because 0 would mean no field.
        grid.SetCellId(row, 2, row + 1);
    }
    grid.Select(0, 2, 0, 2);
}

void coordinates_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 4, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT});
    grid.SetText(0, 0, "REF. POINT");
    grid.SetCellFore(0, 0, s.label);
    const char* letters[4] = {"X", "Y", "Z", "A"};
    // The clamp keeps the loop within the four letters and four rows; a negative count draws no
    // axis.
    for (int axis = 0; axis < std::clamp(s.axes, 0, 4); ++axis) {
        grid.SetText(axis, 1, letters[axis]);
        grid.SetText(axis, 2, "0.0000");
        grid.SetCellId(axis, 2, axis + 1);
    }
    grid.Select(0, 2, 0, 2);
}

void general_page(EmulGrid& grid, const SettingPageSource& s) {
    shape(grid, 3, {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_LEFT});
    grid.SetForeColour(s.label);
    put_rows(grid,
             {{"GEAR", "1", nullptr, 1}, {"PROGRAM PATH", s.programPath, nullptr, 2}, {"LANGUAGE", "EN", nullptr, 3}},
             true, s);
    grid.Select(0, 2, 0, 2);
}

}  // namespace

// A page number outside 0..5 leaves the grid as it was.
void draw_setting_page(EmulGrid& grid, int page, const SettingPageSource& source) {
    switch (page) {
    case 0: manual_page(grid, source); break;
    case 1: timer_page(grid, source); break;
    case 2: rs232c_page(grid, source); break;
    case 3: plc_page(grid, source); break;
    case 4: coordinates_page(grid, source); break;
    case 5: general_page(grid, source); break;
    default: break;
    }
}

const char* setting_page_name(int page) {
    static const char* const kNames[kSettingLastPage + 1] = {"MANUAL",   "TIMER",       "RS232C INTERFACE",
                                                             "PLC-BITS", "COORDINATES", "GENERAL"};
    // The range is tested before the table is indexed. The names are static, so the returned
    // pointer stays valid.
    return page < 0 || page > kSettingLastPage ? "" : kNames[page];
}

// Only the exact one-character texts match: "01" or "1 " gives -1, which InputSettingValue reports
// as an error.
int parse_input_unit(const std::string& typed) {
    if (typed == "0") return 0;
    if (typed == "1") return 1;
    return -1;
}

}  // namespace emul
