/*
 * Holds the process-wide hooks for creating and editing the tool library, and runs the start-up
 * load, which reports trouble to the operator and returns nothing for the caller to test.
 */
#include "control/frame/tool_library_port.h"

#include "control/frame/app_strings.h"
#include "control/services/language/translate.h"

namespace {
ToolLibraryFactory& factory_slot() {
    static ToolLibraryFactory factory;
    return factory;
}
ToolLibraryCommand& command_slot() {
    static ToolLibraryCommand command;
    return command;
}
}  // namespace

void set_tool_library_command(ToolLibraryCommand command) { command_slot() = std::move(command); }
// Empty until a command is set. Calling an empty std::function throws, so callers must test it
// first.
const ToolLibraryCommand& tool_library_command() { return command_slot(); }

void set_tool_library_factory(ToolLibraryFactory factory) { factory_slot() = std::move(factory); }
const ToolLibraryFactory& tool_library_factory() { return factory_slot(); }

void load_tool_library(ToolLibraryPort& library, const std::string& path) {
    // Without a file the library still gets its slots and reference tool.
    const bool loaded = library.Load(path);
    // An empty path warns even when Load succeeds, unless the library accepts a missing file; a
    // failed Load always warns.
    if ((path.empty() && library.ReportsMissingFile()) || !loaded)
        shell::message_box_res(IDS_TOOL_LIBRARY_LOAD_ERROR, shell::MB_OK | shell::MB_ICONWARNING);
    const unsigned problems = library.ValidateMaterials();
    // With both bits set (0x3) only this branch runs.
    if (problems & ToolLibraryPort::kNoMaterials) {
        shell::message_box_res(IDS_NO_TOOL_MATERIALS, shell::MB_OK | shell::MB_ICONWARNING);
        library.AddMaterial(shell::load_res_string(IDS_DEFAULT_TOOL_MATERIAL), 0, 1.0);
    } else if (problems & ToolLibraryPort::kUndefinedMaterial) {
        shell::message_box_res(IDS_UNDEFINED_TOOL_MATERIALS, shell::MB_OK | shell::MB_ICONWARNING);
    }
}
