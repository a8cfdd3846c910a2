// Texts of the shell's string table: messages of the shell services and the
// prompts of the commands that the access table lists ("prompt\nshort name").

#include <span>

#include "control/services/common/string_table.h"

namespace shell {
namespace {

// Two kinds of rows share the table. The rows with named ids are plain messages; the rows with
// bare numbers are command ids whose text holds the long prompt, a line feed and the short name,
// so 32774 has "Verify the active NC program" before the break and "Verify" after it. Keep exactly
// one line feed in a command row when changing its text. The "%s" in the configuration-file
// message is a place for one argument and must stay in a reworded text.
constexpr ResString kShellStrings[] = {
    {IDS_WRONG_CURRENT_PASSWORD, "You entered an incorrect 'Current Password'."},
    {IDS_PASSWORDS_DIFFER, "You must enter the same password in the 'New Password' and the 'Verify Password' boxes."},
    {IDS_INCORRECT_PASSWORD, "You entered an Incorrect Password!"},
    {IDS_UNKNOWN, "Unknown"},
    {IDS_SECURITY_SAVE_ERROR, "Error Saving Security Information"},
    {IDS_ALREADY_RUNNING, "Application Already Running"},
    {IDS_NO_MACHINE_CONFIGS,
     "No machine configurations available.  Unable to run. Install a machine configuration and "
     "try again."},
    {IDS_CONFIG_FILE_NOT_FOUND, "Specified Configuration file not found (%s)"},

    {32773, "Run the active NC program\nRun"},
    {32774, "Verify the active NC program\nVerify"},
    {32777, "Change the run settings\nRun Settings"},
    {32781, "Lock the program file while it is open\nLock File"},
    {32783, "Show the run-time display\nRuntime"},
    {32786, "Move the machine to a position\nGoto Position"},
    {32787, "Change the jog settings\nJog Settings"},
    {32788, "Change the preferences\nPreferences"},
    {32789, "Edit the tool library\nTool Library"},
    {32790, "Set up the work coordinate systems\nCoord. Systems"},
    {32791, "Operate the automatic tool changer\nOperate ATC"},
    {32793, "Select the editor font\nSelect Font"},
    {32816, "Change the verify settings\nVerify Settings"},
    {32827, "Set up the backlash compensation\nBacklash"},
    {32828, "Set up the tool offsets\nSetup Offsets"},
    {32829, "Set up the spindle\nSetup Spindle"},
    {32857, "Set up the soft limits\nSoft Limits"},
    {32858, "Run without the run settings dialog\nQuickRun"},
    {32859, "Verify without the verify settings dialog\nQuickVerify"},
    {32865, "Select the tool in the spindle\nSelect Tool"},
    {32866, "Work in inches\nInch"},
    {32867, "Work in millimetres\nMetric"},
    {32886, "Create a tool with the tool wizard\nTool Wizard"},
    {32985, "Initialise the tool changer stations\nInit ATC Stations"},
    {32986, "Select the active coordinate system\nCoordinate System"},
};

}  // namespace

// The span refers to the static array without copying it, so it stays valid for the whole run. Its
// length comes from the array type, so an added row is included without a count to update.
std::span<const ResString> shell_strings() { return kShellStrings; }

}  // namespace shell
