/*
 * Lets the operator point out a file that was not found: one question first, then the file dialog
 * again and again until a choice is accepted, the dialog is cancelled or the run ends. The path is
 * written only on acceptance, so a false result leaves the caller's value alone.
 */
#include "control/frame/chain_locate.h"

#include <filesystem>

#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"

namespace {

int ask(std::string text) {
    shell::translate_app_string(text);
    return shell::show_message(text, shell::MB_YESNO | shell::MB_ICONQUESTION);
}

}  // namespace

bool locate_chained_file(const std::string& sought, std::string& path, const ChainLocateHooks& hooks) {
    if (!hooks.chooseFile || ask("Unable to locate specified file. Would you like to look for it?") != shell::IDYES)
        return false;
    std::string title = "Locate Chained File";
    shell::translate_app_string(title);
    for (;;) {
        if (hooks.runActive && !hooks.runActive()) return false;
        const std::string chosen = hooks.chooseFile(title, sought);
        // The run can end while the dialog is open, so it is tested again and a late choice is
        // dropped.
        if (chosen.empty() || (hooks.runActive && !hooks.runActive())) return false;
        const std::string name = std::filesystem::path(chosen).filename().string();
        // Case is ignored: for "PART2.NC" a chosen "part2.nc" is taken without a question.
        if (platform::equals_nocase(name, sought) ||
            ask("The selected file is not the one specified by the M20. Use the selected file? (Choose NO to keep "
                "looking)") == shell::IDYES) {
            path = chosen;
            return true;
        }
    }
}
