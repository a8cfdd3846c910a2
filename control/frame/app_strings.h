#pragma once
// Numbers of the application's and the main frame's texts in the program's
// string table, and of the commands the frame itself handles. Commands that
// the panels send or own take their numbers from the panels' own lists.

#include "control/panels/docking/dock_float.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/operator_panel/operator_panel_ids.h"

enum AppStringId : unsigned {
    IDS_IDLE_PROMPT = 2053,  // "Ready" (the prompt of the idle message)
    IDS_AUTOSAVE_COMPLETE = 2111,
    IDS_TOOL_LIBRARY_LOAD_ERROR = 2134,
    IDS_NO_TOOL_MATERIALS = 2135,
    IDS_UNDEFINED_TOOL_MATERIALS = 2136,
    IDS_DEFAULT_TOOL_MATERIAL = 2137,
    IDS_STANDARD_TOOLBAR = 2176,
    IDS_ATC_TOOLBAR = 2177,
    IDS_STOP_RUN_FIRST = 2178,
    IDS_CLOSE_WIZARD_FIRST = 2179,
};

enum FrameCommandId : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_IDLE_MESSAGE = 57345,
    ID_RUN = operator_panel::CMD_RUN,
    ID_VERIFY = operator_panel::CMD_VERIFY,
    ID_PAUSE = operator_panel::CMD_PAUSE,
    ID_STOP = operator_panel::CMD_STOP,
    ID_FEEDHOLD = operator_panel::CMD_FEEDHOLD,
    ID_HOME = 32855,
    ID_QUICK_RUN = 32858,
    ID_OPERATE_ATC = 32791,
    // The lathe's access table lists its turret under this command instead.
    ID_OPERATE_TURRET = 32973,
    ID_CONFIGURE_ATC = 32849,
    ID_DRAWBAR = 32943,
    ID_ATC_PALETTE = 38500,
    ID_OUTPUT_FIRST = 39000,
    ID_ALWAYS_ON_TOP = 3104,
    ID_VIEW_STANDARD_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_ATC_TOOLBAR = 59405,
    // Operator windows: show or hide (a window's own bar id), hide, and
    // switch between docked and floating.
    ID_VIEW_ACTUAL_POSITION = BAR_ALL_POSITIONS,
    ID_VIEW_ABSOLUTE_POSITION = BAR_POSITION,
    ID_VIEW_MACHINE_INFO = BAR_MACHINE_INFO,
    ID_VIEW_JOG = BAR_JOG,
    ID_VIEW_OPERATOR_PANEL = BAR_OPERATOR_PANEL,
    ID_HIDE_ACTUAL_POSITION = 33031,
    ID_HIDE_ABSOLUTE_POSITION = 32868,
    ID_HIDE_MACHINE_INFO = kHideInfoCommand,
    ID_DOCKABLE_ABSOLUTE_POSITION = 32881,
    ID_DOCKABLE_MACHINE_INFO = kDockableInfoCommand,
};

// Adds the texts (once). Prompts of commands other parts already provide
// are kept.
void register_app_strings();
