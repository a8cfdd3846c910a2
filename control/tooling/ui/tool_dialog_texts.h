#pragma once
// The string-table texts of the tool library dialogs, the tool set-up
// wizard and the tool-height sensor windows.

#include <string>

enum ToolDialogTextId : unsigned {
    IDS_TOOL_HEIGHT_ASK = 2027,  // "Are you sure you want to set this tool's height to %g?"
    IDS_INSERT_TOOL_ASK = 2013,  // "Insert Tool %d?"
    IDS_DELETE_MATERIAL_ASK = 2131,
    IDS_MATERIAL_NOT_UNIQUE = 2132,  // "%1" is the entered name
    IDS_MATERIAL_UNDEFINED = 2133,   // "(Undefined)"
    IDS_ADD_MISSING_MATERIALS = 2138,
    IDS_CORNER_RADIUS_ERROR = 2139,
    IDS_TAPER_DIAMETER_ERROR = 2140,
    IDS_TOOL_OFFSET_SET = 2146,  // "Tool length offset for tool %d set to:"
    IDS_TOOL_WIZARD_CAPTION = 2184,
    IDS_INSERT_A_TOOL = 2185,
    IDS_INSERTING_REFERENCE = 2186,
    IDS_REMOVING_REFERENCE = 2187,
    IDS_INSERTING_TOOL = 2188,  // "Inserting Tool %d..."
    IDS_KEEP_LIBRARY_CHANGES = 2189,
    IDS_CURRENT_TOOL_RESET = 2225,
    IDS_TOOL_CAPTION = 2245,  // "Tool %02d"
};

// The text translated through the language file's application strings.
std::string tool_dialog_text(unsigned id);
// The text as the string table holds it (a format only our own code fills).
std::string tool_dialog_text_raw(unsigned id);
// A message box of the translated text; the button chosen.
int tool_message(unsigned id, unsigned type);
int tool_message_text(const std::string& text, unsigned type);
