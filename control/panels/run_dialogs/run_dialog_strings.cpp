/*
 * Puts the captions and OK texts for running and verifying into the string table; call_once makes
 * repeated calls, one per opened dialog, add them a single time.
 */
#include "control/panels/run_dialogs/run_dialog_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace panels {

void register_run_dialog_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_RUN_PROGRAM_CAPTION, "Run Program"},
            {IDS_VERIFY_PROGRAM_CAPTION, "Verify Program"},
            {IDS_RUN_PROGRAM_BUTTON, "&Run Program"},
            {IDS_VERIFY_PROGRAM_BUTTON, "&Verify Program"},
        });
    });
}

}  // namespace panels
