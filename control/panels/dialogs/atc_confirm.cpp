/*
 * Asks the operator for consent while an automatic tool changer is active and its configuration is
 * not verified. The warning's id and text sit in one shared slot, which use_changer_warning
 * replaces and confirm_atc_unconfigured reads whenever it has to ask.
 */
#include "control/panels/dialogs/atc_confirm.h"

#include <mutex>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/message_box.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace {

struct ChangerWarning {
    unsigned id = IDS_ATC_UNCONFIGURED;
    // Null adds no text of its own; register_texts supplies the one for the default id.
    const char* text = nullptr;
};

ChangerWarning& changer_warning() {
    static ChangerWarning warning;
    return warning;
}

void register_texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!shell::has_res_string(IDS_ATC_UNCONFIGURED))
            shell::add_res_strings({{IDS_ATC_UNCONFIGURED,
                                     "Warning: You haven't configured the ATC yet. The result of this action depends "
                                     "on knowing which tool is selected. Do you want to perform this action anyway?"}});
    });
}

}  // namespace

// Just the pointer is kept, so text must stay valid for as long as the warning can be shown, as a
// string literal does.
void use_changer_warning(unsigned id, const char* text) { changer_warning() = {id, text}; }

bool confirm_atc_unconfigured(ControlContext* ctx) {
    // A null ctx also counts as consent, without a question.
    if (!atc_is_automatic() || !ctx || ctl_atc_config_verified(ctx)) return true;
    register_texts();
    const ChangerWarning& warning = changer_warning();
    // A text already in the table under this id wins over the one given here.
    if (warning.text != nullptr && !shell::has_res_string(warning.id))
        shell::add_res_strings({{warning.id, warning.text}});
    return shell::message_box_res(warning.id, shell::MB_YESNO | shell::MB_ICONWARNING | shell::MB_DEFBUTTON2) ==
           shell::IDYES;
}
