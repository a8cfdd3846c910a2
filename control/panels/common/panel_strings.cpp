/*
 * Puts the panels' unit texts into the shell's string table and reads the length unit back from
 * it; get_units_suffix registers first, so it needs no earlier call to register_panel_strings.
 */
#include "control/panels/common/panel_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace panels {

void register_panel_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_FEED_UNIT_DEGREES, "deg/min"},
            {IDS_FEED_UNIT_INCH, "in/min"},
            {IDS_FEED_UNIT_MM, "mm/min"},
            {IDS_UNIT_DEGREES, "deg"},
            {IDS_UNIT_INCH, "in"},
            {IDS_UNIT_MM, "mm"},
        });
    });
}

std::string get_units_suffix(bool metric) {
    register_panel_strings();
    return shell::res_string_raw(metric ? IDS_UNIT_MM : IDS_UNIT_INCH);
}

}  // namespace panels
