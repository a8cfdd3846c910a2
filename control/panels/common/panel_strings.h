#pragma once
// Numbers of the panels' own texts in the program's string table.

#include <string>

namespace panels {

enum PanelStringId : unsigned {
    IDS_FEED_UNIT_DEGREES = 2159,  // "deg/min"
    IDS_FEED_UNIT_INCH = 2160,     // "in/min"
    IDS_FEED_UNIT_MM = 2161,       // "mm/min"
    IDS_UNIT_DEGREES = 2267,       // "deg"
    IDS_UNIT_INCH = 8336,          // "in"
    IDS_UNIT_MM = 8337,            // "mm"
};

// Adds the texts above to the string table (once; later calls do nothing).
void register_panel_strings();

// The length unit the fields show: "mm" in metric mode, else "in" (from the
// string table, registered on first use).
std::string get_units_suffix(bool metric);

}  // namespace panels
