/*
 * Registers the utility's message texts under the ids of its enum, so that a message can be
 * requested by number. The once flag lets repeated calls return without adding the texts again,
 * and a concurrent caller waits until the first has finished.
 */
#include "MivoSetup/app/setup_strings.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace setup {

void add_setup_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A %s stands for an argument supplied with the message, such as the file path from the
        // command line.
        shell::add_res_strings({
            {IDS_NO_CONFIGURATIONS,
             "No machine configurations available.  Unable to run. Install a machine configuration and try again."},
            {IDS_CONFIGURATION_FILE_NOT_FOUND, "Specified Configuration file not found (%s)"},
            {IDS_REMOVE_OPTION,
             "Removed options cannot be enabled or configured. You can reinstall options once they have been removed. "
             "Remove the '%s' option?"},
            {IDS_ALREADY_RUNNING,
             "Mivo or MivoSetup is already running. You must quit these applications before running setup."},
            {IDS_FILES_NOT_MODIFIABLE, "Unable to find or modify the following file(s):"},
            {IDS_NOT_AN_INSTALLATION, "MivoSetup must be run from an installation of Mivo."},
        });
    });
}

}  // namespace setup
