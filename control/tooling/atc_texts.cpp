/*
 * Registers the tool changers' English texts with the shared string table and shows or returns
 * them by id. Registration happens on first use: the functions that take an id run it before their
 * lookup, so callers need no start-up call. Message boxes and questions go to the shell helpers,
 * which are given the id, or the text itself where it has no id.
 */
#include "control/tooling/atc_texts.h"

#include <mutex>

#include "control/services/common/message_box.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace {

// The flag is shared by all callers, so the table is filled once even when several threads ask for
// their first text together; the others wait until it is complete. If filling throws, the next
// call tries again.
void add_atc_texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Every AtcStringId has its entry here, and a new id needs one too. The %d conversions are
        // filled by the callers, so their number and order are part of the contract:
        // IDS_ATC_PLACE_TOOL takes the tool first, then the station.
        shell::add_res_strings({
            {IDS_ATC_STATION_EMPTY_INSERT, "You must specify which tool is in the station before it can be inserted!"},
            {IDS_ATC_REMOVE_TOOL, "Remove Tool %d?"},
            {IDS_ATC_INSERT_TOOL, "Insert Tool %d?"},
            {IDS_ATC_REF_INSERT_TEXT,
             "Press the machine's E-Stop and open the door. Then, insert the Reference Tool into the spindle and "
             "hold firmly. When you have done this, press Continue to clamp the draw bar on the Reference Tool."},
            {IDS_ATC_REF_REMOVE_TEXT,
             "Press the machine's E-Stop and open the door. Then, prepare to catch the Reference Tool and press "
             "Continue to unclamp the draw bar. Once the draw bar has unclamped, remove the Reference Tool."},
            {IDS_ATC_SELECT_IN_SPINDLE,
             "You must indicate which tool is in the spindle by choosing the appropriate radio button!"},
            {IDS_ATC_SPINDLE_NOT_EMPTY,
             "There is a tool in the spindle.\nYou must select the 'In Use' button for the station that has this "
             "tool assigned."},
            {IDS_ATC_PLACE_TOOL, "Please place tool %d in station %d"},
            {IDS_ATC_NOT_ENABLED, "ATC Not Enabled"},
            {IDS_ATC_EXIT_LOWER, "The software will now exit. All stations will lower and the draw bar will clamp."},
            {IDS_ATC_VERIFY_CONFIG, "Please verify the ATC configuration"},
            {IDS_ATC_INSERTED, "Inserted"},
            {IDS_ATC_REMOVED, "Removed"},
            {IDS_ATC_NOT_TAUGHT, "One or more tool stations have not been taught.~Do you want to continue anyway?"},
            {IDS_WAIT_FAULT_RESET, "Waiting for Fault to be Reset..."},
            {IDS_ATC_STATION_MUST_BE_DOWN, "Station must be down when its offset is set."},
            {IDS_ATC_WAIT_SPINDLE, "Waiting for Spindle to Stop Rotating..."},
            {IDS_ATC_CFG_OPEN_FAILED, "Unable to open ATC Setup file!"},
            {IDS_ATC_NOT_SAFE_AFTER_RUN, "You must restore the ATC Hardware~to a SAFE STATE before continuing"},
            {IDS_ATC_LOWER_ALL, "All Tool Stations must first be lowered~and the Draw Bar must be Clamped."},
            {IDS_ATC_CFG_INVALID, "ATC.CFG File is not valid.~Please restore from original."},
            {IDS_ATC_HARDWARE_RESET, "WARNING: ATC Hardware has reset.~It will now be reinitialized."},
            {IDS_ATC_NOT_RESPONDING,
             "ERROR: ATC Hardware is not responding.~Turn the control off and back on~and restart the software."},
            {IDS_ATC_WAIT_AIR, "Waiting for Sufficient Air Pressure..."},
            {IDS_ATC_AIR_RESTORED, "Air Pressure has been restored.  Ready to continue."},
            {IDS_ATC_NEAR_CHANGER,
             "Warning: The spindle is close to the tool changer. Press Continue ONLY if it is safe."},
            {IDS_ATC_XT_NOT_SAFE,
             "Tool Changer must be returned to its safe state. Platter must be up, changer must be in, and tool "
             "fork must be down."},
            {IDS_ATC_NO_TOOL_DETECTED, "Warning: Tool not detected.~Continue only if it is safe."},
            {IDS_ATC_TOOL_DETECTED, "Warning: Tool detected - collet should be empty.~Continue only if it is safe."},
        });
    });
}

}  // namespace

// For texts without conversions, such as the near-changer warning that the planner passes on.
std::string atc_text(unsigned id) {
    add_atc_texts();
    return shell::load_res_string(id);
}

// For texts with %d: the caller fills in the numbers first and translates afterwards.
std::string atc_text_raw(unsigned id) {
    add_atc_texts();
    return shell::load_res_string_raw(id);
}

// Returns nothing, so it suits notices such as the refused start of a changer; where the answer
// matters, use atc_ask_yes_no.
void atc_message(unsigned id) {
    add_atc_texts();
    shell::message_box_res(id, shell::MB_OK | shell::MB_ICONWARNING);
}

// Needs no registration because the text itself is handed over instead of an id. Unlike
// atc_message it asks for no warning icon.
void atc_message_text(const std::string& english) { shell::message_box_tr(english, shell::MB_OK); }

bool atc_ask_yes_no(unsigned id) {
    add_atc_texts();
    // Only an explicit Yes gives true; any other result counts as No. The second button is the
    // default, so pressing Enter without reading declines.
    return shell::message_box_res(id, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) == shell::IDYES;
}
