#pragma once
// Numbers of the run dialogs' texts in the program's string table.

namespace panels {

enum RunDialogStringId : unsigned {
    IDS_RUN_PROGRAM_CAPTION = 2005,     // "Run Program"
    IDS_VERIFY_PROGRAM_CAPTION = 2006,  // "Verify Program"
    IDS_RUN_PROGRAM_BUTTON = 2007,      // "&Run Program"
    IDS_VERIFY_PROGRAM_BUTTON = 2008,   // "&Verify Program"
};

// Adds the texts above to the string table (once).
void register_run_dialog_strings();

}  // namespace panels
