#pragma once
// Texts of the main frame's machine commands: questions, messages and the
// prompts ("prompt\ntip") of the menu commands.

enum FrameCommandStringId : unsigned {
    IDS_TEACH_STATION_ASK = 2010,  // "Are you sure you want to set the location of Tool Station %d?"
    IDS_STATION_NEEDS_TOOL = 2011,
    IDS_REMOVE_TOOL_ASK = 2012,  // "Remove Tool %d?"
    IDS_INSERT_TOOL_ASK = 2013,  // "Insert Tool %d?"
    IDS_STATION_TAUGHT = 2031,
    IDS_OUTPUT_PROMPT = 2180,  // "Turns on and off the %s output.  It is currently %s"
    IDS_INPUT_PROMPT = 2181,   // "Indicates the state of the %s input.  It is currently %s."
    IDS_ZERO_POSITION_ASK = 2501,
};

// Adds the texts (once); prompts other parts provide already are kept.
void register_frame_command_strings();
