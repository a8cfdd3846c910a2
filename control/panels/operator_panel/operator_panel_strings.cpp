#include <mutex>

#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/services/common/string_table.h"

namespace operator_panel {

namespace {

// Prompt, newline, tip: the tip goes to the tip window, the prompt to the
// status bar. A control's text has the control's number.
const shell::ResString kTexts[] = {
    {IDS_OPERATOR_PANEL, "Operator Panel"},
    {IDS_OPERATOR_PANEL_TIP, "Operator Panel\nOperator Panel"},
    {IDC_CYCLE_START, "Starts or Continues running a program\nCycle Start"},
    {IDC_FEED_HOLD, "Holds the feed of the running program\nFeed Hold"},
    {IDC_ESTOP, "Stops the machine and the running program\nStop"},
    {IDC_OPT_SKIP, "Skips the program lines that begin with a slash\nOptional Skip"},
    {IDC_OPT_STOP, "Stops the program at its optional stops\nOptional Stop"},
    {IDC_SING_STEP, "Runs the program one line at a time\nSingle Step"},
    {IDC_FRO, "Turn to change the feed rate override\nFeed Rate Override"},
    {IDC_FRO_EDIT, "The feed rate override in percent\nFeed Rate Override"},
    {IDC_FRO_UP, "Raises the feed rate override by 5 percent\nFeed Override +5%"},
    {IDC_FRO_DOWN, "Lowers the feed rate override by 5 percent\nFeed Override -5%"},
    {IDC_SSO, "Turn to change the spindle speed override\nSpindle Speed Override"},
    {IDC_SSO_EDIT, "The spindle speed override in percent\nSpindle Speed Override"},
    {IDC_SSO_UP, "Raises the spindle speed override by 5 percent\nSpindle Override +5%"},
    {IDC_SSO_DOWN, "Lowers the spindle speed override by 5 percent\nSpindle Override -5%"},
};

}  // namespace

void register_operator_panel_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Texts another part of the program already gave stay as they are.
        for (const shell::ResString& text : kTexts)
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
    });
}

}  // namespace operator_panel
