/*
 * Fills the shared string table with the built-in texts of the frame's commands. Two constant
 * tables pair an id with a text, and one function walks them, adding a pair just when its id has
 * no text yet. A text registered earlier therefore wins, so whatever should take precedence has to
 * be in the table before the first call.
 */
#include "control/frame/frame_command_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace {

// The %d and %s marks are printf-style places for arguments, so a reworded text has to keep their
// number, kind and order: IDS_OUTPUT_PROMPT names the output first and its state second. The
// header quotes several of these texts beside their ids, and those quotes have to follow a change
// here.
constexpr shell::ResString kTexts[] = {
    {IDS_TEACH_STATION_ASK, "Are you sure you want to set the location of Tool Station %d?"},
    {IDS_STATION_NEEDS_TOOL, "You must specify which tool is in the station before it can be inserted!"},
    {IDS_REMOVE_TOOL_ASK, "Remove Tool %d?"},
    {IDS_INSERT_TOOL_ASK, "Insert Tool %d?"},
    {IDS_STATION_TAUGHT, "The location of Tool Station %d has been initialized!"},
    {IDS_OUTPUT_PROMPT, "Turns on and off the %s output.  It is currently %s"},
    {IDS_INPUT_PROMPT, "Indicates the state of the %s input.  It is currently %s."},
    {IDS_ZERO_POSITION_ASK,
     "Are you sure you want to reset the current position to ZERO on all axes? (To disable this prompt, see the "
     "Misc. tab of the Setup, Preferences dialog)"},
};

// The newline divides each entry: for 32786 the prompt is "Move the machine to a position" and the
// tip is "Goto Position". The ids are bare numbers and have to stay equal to those of the menu
// commands. The order of the rows carries no meaning.
constexpr shell::ResString kPrompts[] = {
    {32858, "Run the current program from its first line\nQuick Run"},
    {32784, "Declare the present position to have other coordinates\nSet Position"},
    {32785, "Set the current position to zero on all axes\nZero Position"},
    {32786, "Move the machine to a position\nGoto Position"},
    {33021, "Define the zero of an axis from a tool touching the stock\nSet Axis To Zero"},
    {32787, "Change the jog settings\nJog Settings"},
    {32827, "Set the backlash distances\nBacklash"},
    {32828, "Set the tool offsets\nSetup Offsets"},
    {32829, "Set up the spindle\nSetup Spindle"},
    {32857, "Set the soft limits\nSoft Limits"},
    {32790, "Set the work coordinate systems\nCoord. Systems"},
    {32866, "Show and program in inches\nInch"},
    {32867, "Show and program in millimetres\nMetric"},
    {32809, "Show machine coordinates\nWork Coordinates"},
    {32987, "Switch the light on or off\nLight"},
    {32984, "Probe the heights of the tools\nTool Height Probe"},
    {32788, "Change the preferences\nPreferences"},
    {32886, "Set a tool offset step by step\nTool Wizard"},
    {33033, "Open the Fanuc screen\nFanuc Screen"},
    {32789, "Edit the tool library\nTool Library"},
    {32865, "Select the tool in the spindle\nSelect Tool"},
    {32791, "Operate the tool changer\nOperate ATC"},
    {32973, "Operate the turret by hand\nOperate Turret"},
    {32998, "Arrange the windows for preparing the machine\nPreparation Screen"},
    {33000, "Arrange the windows for running and editing\nRun And Edit Screen"},
    {33001, "Arrange the windows for running\nRun Screen"},
    {33002, "Show the 3D machine over the whole client\nGraphic Screen"},
    {33024, "Arrange the windows for verifying\nVerify Screen"},
    {33003, "Arrange the windows one above the other\nTile Horizontally"},
    {33004, "Arrange the windows side by side\nTile Vertically"},
    {33005, "Arrange the windows overlapping\nCascade"},
    {33023, "Close the program windows and hide the operator windows\nClose All Windows"},
    {59398, "Show or hide the outputs toolbar\nOutputs"},
    {59399, "Show or hide the inputs toolbar\nInputs"},
    {57666, "Show the help index\nHelp Index"},
    {32981, "Choose another machine\nChoose Machine"},
    {33018, "Run the machine\nOn-Line"},
    {33019, "Simulate the machine\nSimulation"},
};

}  // namespace

void register_frame_command_strings() {
    static std::once_flag once;
    // A call from a second thread waits until the first has filled the table. Should an insertion
    // throw, the flag stays unset and the next call runs both loops again; the id checks then pass
    // over what was already added.
    std::call_once(once, [] {
        for (const shell::ResString& text : kTexts)
            if (!shell::has_res_string(text.id)) shell::add_res_strings({text});
        for (const shell::ResString& prompt : kPrompts)
            if (!shell::has_res_string(prompt.id)) shell::add_res_strings({prompt});
    });
}
