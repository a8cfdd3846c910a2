/*
 * Supplies the set-up dialogs' message texts to the shared string table and shows them in message
 * boxes; ask registers them before looking one up.
 */
#include "control/panels/setup_dialogs/setup_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace setup_strings {

// The once flag makes repeated or concurrent calls add the texts a single time.
void register_setup_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        const shell::ResString texts[] = {
            {IDS_USER_CS, "%s - User CS %d"},
            {IDS_WORK_CS, "Work CS"},
            {IDS_SET_POSITION, "Set Position"},
            {IDS_BACKLASH_REHOME,
             "If you change backlash distances, you will have to set your reference point again. Do you still want to "
             "set backlash distances?"},
            {IDS_INSERT_TOOL_LINE, "M06 T%d"},
            {IDS_SOFT_LIMITS_OUTSIDE,
             "The machine position currently exceeds one or more Soft Limits. Soft Limits cannot be enabled until you "
             "are within the Soft Limits."},
            {IDS_USE_CONFIGURE_ATC,
             "You must use the Configure ATC dialog box to select another tool. Would you like to open the Configure "
             "ATC dialog box now?"},
        };
        // An id already in the table keeps its present text; these entries only fill gaps.
        for (const auto& text : texts)
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
    });
}

// Registers first, so the caller needs no set-up call of its own, and returns the message box's
// result.
int ask(unsigned id, unsigned type) {
    register_setup_strings();
    return shell::message_box_res(id, type);
}

}  // namespace setup_strings
