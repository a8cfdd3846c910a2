#pragma once
// Finding, checking and loading an option's plug-in library, for both hosts.
//
// Plug-ins arrive with imported packages, so a library is only loaded when
// the option names it by a bare base name, the option manager places it in
// one of the folders the host trusts (the option folders and the program
// folder), and neither the file nor its folder may be written by others.
// Every path tried is logged. Loaded libraries stay loaded until the
// program ends: their dialogs may live as long.

#include <string>
#include <vector>

#include "Kitwright/option/option_dialog.h"

namespace kitoption {

// The folders a host loads plug-ins from: the Options folders of the base
// configuration's folder and of the program folder, the program folder and
// the running program's own folder. Folders end in '/'.
std::vector<std::string> plugin_folders(const std::string& base_file, const std::string& program_folder);

// Why a library was not loaded; empty when it was.
struct PluginResult {
    IOptionDialog* dialog = nullptr;  // one reference for the caller, or null
    std::string refusal;
};

// The settings dialog of `option`, made by its plug-in's CreateOptionDialog
// with the option's OptFn text; no dialog when the option names no
// library or any step fails.
PluginResult load_option_dialog(mivocfg::IMivoOptionMgr& manager, mivocfg::IMivoOptionObj& option,
                                const std::vector<std::string>& trusted_folders);

}  // namespace kitoption
