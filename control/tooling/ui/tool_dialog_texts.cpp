/*
 * Registers the dialogs' English texts in the shared string table on first use, then serves them
 * by id or shows them in a message box. Both lookups by id first make sure the texts are in, and
 * the message by id builds on the translated lookup. The message by text skips the registration
 * and goes straight to translation.
 */
#include "control/tooling/ui/tool_dialog_texts.h"

#include <mutex>

#include "control/services/common/message_box.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace {

// call_once makes concurrent first callers wait until the table is filled, so no lookup here runs
// ahead of it; later calls add nothing.
void add_texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_TOOL_HEIGHT_ASK, "Are you sure you want to set this tool's height to %g?"},
            {IDS_INSERT_TOOL_ASK, "Insert Tool %d?"},
            {IDS_DELETE_MATERIAL_ASK, "Are you sure you want to delete this material type?"},
            {IDS_MATERIAL_NOT_UNIQUE, "Error: The Tool Material Name '%1' already exists.\nEach name must be unique."},
            {IDS_MATERIAL_UNDEFINED, "(Undefined)"},
            {IDS_ADD_MISSING_MATERIALS,
             "Warning: Some tools have material types that do not exist.\n\nWould you like these types added for you?"},
            {IDS_CORNER_RADIUS_ERROR, "Parameter Error: Corner Radius must be less than 1/2 of the diameter."},
            {IDS_TAPER_DIAMETER_ERROR, "Parameter Error: Taper Diameter must be larger than the diameter."},
            {IDS_TOOL_OFFSET_SET, "Tool length offset for tool %d set to:"},
            {IDS_TOOL_WIZARD_CAPTION, "Set Tool Offset"},
            {IDS_INSERT_A_TOOL, "You must insert a tool before you can continue"},
            {IDS_INSERTING_REFERENCE, "Inserting Reference Tool..."},
            {IDS_REMOVING_REFERENCE, "Removing Reference Tool..."},
            {IDS_INSERTING_TOOL, "Inserting Tool %d..."},
            {IDS_KEEP_LIBRARY_CHANGES, "Do you want to keep the tool library changes you made?"},
            {IDS_CURRENT_TOOL_RESET,
             "The current tool is no longer defined in the tool library.\nTool 0 is now the "
             "current tool."},
            {IDS_TOOL_CAPTION, "Tool %02d"},
        });
    });
}

}  // namespace

std::string tool_dialog_text(unsigned id) {
    add_texts();
    return shell::load_res_string(id);
}

// Placeholders come back unfilled: "Tool %02d" formatted with 1 by the caller gives "Tool 01".
std::string tool_dialog_text_raw(unsigned id) {
    add_texts();
    return shell::load_res_string_raw(id);
}

int tool_message(unsigned id, unsigned type) { return shell::show_message(tool_dialog_text(id), type); }

// Works on a copy, since translate_app_string changes its argument in place and the caller's text
// is const.
int tool_message_text(const std::string& text, unsigned type) {
    std::string translated = text;
    shell::translate_app_string(translated);
    return shell::show_message(translated, type);
}
