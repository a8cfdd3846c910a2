#pragma once
// The configuration utility's own string table entries.

namespace setup {

enum SetupStringId : unsigned {
    IDS_NO_CONFIGURATIONS = 9006,
    IDS_CONFIGURATION_FILE_NOT_FOUND = 9007,
    IDS_REMOVE_OPTION = 9020,
    IDS_ALREADY_RUNNING = 9096,
    IDS_FILES_NOT_MODIFIABLE = 9097,
    IDS_NOT_AN_INSTALLATION = 9098,
};

// Adds the texts above to the string table (once).
void add_setup_strings();

}  // namespace setup
