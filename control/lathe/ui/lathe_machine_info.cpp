/*
 * Fills the tool cell of the machine information view with the tool's reference point. The install
 * function registers the titles and a callback that fetches the application's library and passes
 * it to the text function. Missing data and server faults both end as an empty cell.
 */
#include "control/lathe/ui/lathe_machine_info.h"

#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/services/common/string_table.h"
#include "platform/log/logger.h"

namespace lathe {

std::string tool_reference_text(const CTToolLibrary* library, int tool) {
    if (library == nullptr) return {};
    try {
        const CTTool found = library->GetTool(tool);
        if (found.IsEmpty() || !found.Valid()) return {};
        // A reference of 0 gives "TSC" and any other value "TRC".
        return found.ToolReference() != 0 ? "TRC" : "TSC";
    } catch (const ComError& error) {
        // A view refresh must not end the program; the fault is logged.
        platform::log_message(platform::LOG_ERROR, std::string("Tool library, machine information: ") + error.what());
        return {};
    }
}

void install_lathe_machine_info() {
    // Titles already in the string table are kept; the English ones are added when there are none.
    if (!shell::has_res_string(IDS_LATHE_MACHINE_INFO_LABELS))
        shell::add_res_strings({{IDS_LATHE_MACHINE_INFO_LABELS, "Tool,TlSpec,Feed,Spindle,Pass,Coord,Block,Parts"}});
    MachineInfoEdition edition;
    edition.labelsId = IDS_LATHE_MACHINE_INFO_LABELS;
    edition.toolCell = [](ControlContext*, int tool) {
        // The shared pointer keeps the library alive while the text is being made.
        const std::shared_ptr<CTToolLibrary> library = app_lathe_tool_library();
        return tool_reference_text(library.get(), tool);
    };
    set_machine_info_edition(std::move(edition));
}

}  // namespace lathe
