// Texts of the status bar: the tool tips of its panes ("prompt\ntip") and,
// under each pane id, the text that sizes the pane.

#include <mutex>

#include "control/panels/frame/frame_ids.h"
#include "control/services/common/string_table.h"

namespace panels {

void register_frame_strings() {
    // Several windows may ask for the texts: the first call adds them, later ones return at once,
    // and a call from another thread meanwhile waits until they are there.
    static std::once_flag once;
    std::call_once(once, [] {
        // Tips (3100 to 3108) and pane ids (32988 and up) share one table, so their numbers must
        // not meet. A pane's entry is a sample as wide as its content may get, not a text to read:
        // the line pane reserves seven digits on each side of the colon. The message pane, id 0,
        // has no entry here.
        shell::add_res_strings({
            {IDS_PANE_HOMED_TIP,
             "Indicates whether the machine's reference point (Home) is valid\nMachine Homed State"},
            {IDS_PANE_CAPS_TIP, "Indicates the state of the Caps Lock key\nCaps Lock State"},
            {IDS_PANE_NUM_TIP, "Indicates the state of the Num Lock key\nNum Lock State"},
            {IDS_PANE_LINE_TIP,
             "Indicates the line number of the edit cursor and the total number of lines in the "
             "file\nCurrent Line : Total Lines"},
            {IDS_PANE_LOCK_TIP, "Indicates whether the file is locked (Read-Only)\nFile Locking State"},
            {IDS_PANE_TIME_TIP, "Indicates the current time of the day\nCurrent Time"},
            {IDS_PANE_MODIFIED_TIP,
             "Indicates whether the current file has been modified since it was last saved\nFile Modified State"},
            {IDS_PANE_PAGES_TIP, "Indicates the total number of pages to print\n# Pages"},
            {ID_INDICATOR_HOMED, "Homed"},
            {ID_INDICATOR_CAPS, "CAP"},
            {ID_INDICATOR_NUM, "NUM"},
            {ID_INDICATOR_LINE, "9999999 : 9999999"},
            {ID_INDICATOR_LOCK, "LOCK"},
            {ID_INDICATOR_MODIFIED, "MOD"},
            {ID_INDICATOR_TIME, "HH:MM AM"},
            {ID_INDICATOR_PAGES, " 999999 Pages"},
        });
    });
}

}  // namespace panels
