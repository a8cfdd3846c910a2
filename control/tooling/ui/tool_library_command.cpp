// The "Tool Library" command: the dialog edits a copy, and only OK brings
// the copy back into the program and its file.
#include <QWidget>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/language/translate.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/dlg_tools.h"
#include "control/tooling/ui/tool_dialog_texts.h"

namespace {

constexpr const char* kSaveFailed = "The tool library could not be saved to '%s'.";

void after_library_changed(ControlContext* ctx, CToolLibrary& library) {
    const std::string path = app_tool_library_path();
    if (!path.empty() && !library.Save(path)) {
        std::string text = kSaveFailed;
        shell::translate_app_string(text);
        shell::show_message(platform::format_message(text, {path}), shell::MB_OK | shell::MB_ICONERROR);
    }
    if (!ctx) return;
    const int before = ctl_live_status(ctx).currentTool;
    if (!ctl_tool_valid(ctx, before)) ctl_set_current_tool(ctx, 0);
    if (CATC* changer = ctl_tool_changer(ctx); atc_is_active() && changer) changer->ValidateStations();
    ctl_refresh_tool_offset(ctx);
    if (ctl_live_status(ctx).currentTool != before)
        tool_message(IDS_CURRENT_TOOL_RESET, shell::MB_OK | shell::MB_ICONINFORMATION);
}

}  // namespace

int run_tool_library_dialog(QWidget* parent, ControlContext* ctx) {
    const std::shared_ptr<CToolLibrary> library = app_tool_library();
    if (!library) return 0;
    CDlgTools dialog(*library, parent, ctx);
    if (dialog.exec() != QDialog::Accepted) return 0;
    // Assigned in place: the kernel and the sensor window hold this object.
    library->Assign(dialog.Library());
    after_library_changed(ctx, *library);
    return 1;
}
