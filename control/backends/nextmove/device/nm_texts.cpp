/*
 * Adds the texts for a missing firmware file, a failed leadscrew table load and unusable support
 * applications to the shared string table, once per process.
 */
#include "control/backends/nextmove/device/nm_texts.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace nextmove {

void add_nm_device_strings() {
    static std::once_flag once;
    // Repeated or simultaneous callers share one registration; if it throws, the flag stays unset
    // and the next call tries again.
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_FIRMWARE_FILE_MISSING, "Critical Error: Unable to access Control's Firmware file: '%s'"},
            {IDS_LEADSCREW_LOAD_ERROR, "Error Loading Leadscrew Comp table for axis #%d : (%d)."},
            {IDS_SUPPORT_APP_UNREADABLE,
             "ERROR!  Unable to read support application:\n    -> '%s'\n\nSome functionality may not be available."},
            {IDS_SUPPORT_APP_NOT_STARTED,
             "ERROR!  Unable to execute support application:\n    -> '%s'\n\nSome functionality may not be available."},
        });
    });
}

}  // namespace nextmove
