// Texts of the application object and the main frame, and the prompts
// ("prompt\ntip") of the toolbar commands the frame shows.

#include "control/frame/app_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace {

// These entries are added without asking whether their number is already in the string table,
// unlike the prompts below. A new entry therefore needs a number that no other part uses.
constexpr shell::ResString kTexts[] = {
    {IDS_IDLE_PROMPT, "Ready\nReady"},
    {IDS_AUTOSAVE_COMPLETE, "AutoSave Complete"},
    {IDS_TOOL_LIBRARY_LOAD_ERROR,
     "Error loading tool library. You should verify the tool definitions before running a program."},
    {IDS_NO_TOOL_MATERIALS,
     "Warning: No tool material types are defined.  A default one will be created.\n\nYou should verify "
     "your tool library and its tool materials."},
    {IDS_UNDEFINED_TOOL_MATERIALS,
     "Warning: Some tools have undefined material types.\nThis can cause Feed and Speed calculations in CAM "
     "to be incorrect\n\nYou should verify your tool library and its tool materials."},
    {IDS_DEFAULT_TOOL_MATERIAL, "High Speed Steel"},
    {IDS_STANDARD_TOOLBAR, "Standard"},
    {IDS_ATC_TOOLBAR, "ATC Control"},
    {IDS_STOP_RUN_FIRST, "You must stop running or verifying the program first."},
    {IDS_CLOSE_WIZARD_FIRST, "You must close the Wizard Dialog before exiting."},
};

// Prompts of the commands on the frame's toolbars and menus.
constexpr shell::ResString kPrompts[] = {
    {ID_FILE_NEW, "Create a new program\nNew"},
    {ID_FILE_OPEN, "Open an existing program\nOpen"},
    {ID_FILE_SAVE, "Save the active program\nSave"},
    {ID_FILE_PRINT, "Print the active program\nPrint"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert the Clipboard contents\nPaste"},
    {ID_APP_EXIT, "Quit the application\nExit"},
    {ID_PAUSE, "Pause the running program\nPause"},
    {ID_STOP, "Stop the running program\nStop"},
    {ID_FEEDHOLD, "Hold the feed of the running program\nFeedhold"},
    {ID_HOME, "Home the machine\nHome"},
    {ID_DRAWBAR, "Open or close the drawbar\nDrawbar"},
    {ID_CONFIGURE_ATC, "Configure the tool changer\nConfigure ATC"},
    {ID_ATC_PALETTE, "Show the tool changer's stations\nATC Stations"},
    {33007, "Show the 3D machine\nShow 3D Image"},
    {33010, "Point the camera at the tool\nRedirect Camera"},
    {33011, "Let the camera follow the tool\nFollow Me Camera"},
    {33012, "Drag the 3D image\nDrag Image"},
    {33013, "Save the camera position\nSave Camera"},
    {33014, "Send the tool to a corner\nSend Tool to Corner"},
    {33015, "Send the tool to a point\nSend Tool to Point"},
    {33022, "Put a new workpiece on the table\nReset Workpiece"},
};

}  // namespace

// May be called repeatedly and from several threads: the first call fills the table, and the
// others return once it is filled. If filling throws, call_once does not count it as done, and the
// next call starts again from the first text.
void register_app_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const shell::ResString& text : kTexts) shell::add_res_strings({text});
        // The test sees only what is in the table at this moment, so parts whose prompts should
        // win must register theirs before this call. ID_PAUSE, for example, shares its number with
        // the operator panel's CMD_PAUSE: if that number already has a text, "Pause the running
        // program" is skipped, otherwise it is added. Because of call_once, the choice is not made
        // again later.
        for (const shell::ResString& prompt : kPrompts)
            if (!shell::has_res_string(prompt.id)) shell::add_res_strings({prompt});
    });
}
