#pragma once
// Calls on the option manager and its options as both hosts' option pages
// make them: values returned directly, and any failure raised as a ComError.
// They keep the wizard's namespace, where most of their callers live.

#include <cstdint>
#include <memory>
#include <string>

#include "Kitwright/option/com_error.h"
#include "MivoCfg/interfaces.h"

namespace kitwright {

using OptionMgrPtr = std::shared_ptr<mivocfg::IMivoOptionMgr>;
using OptionPtr = std::shared_ptr<mivocfg::IMivoOptionObj>;

int option_count(mivocfg::IMivoOptionMgr& manager);
OptionPtr option_at(mivocfg::IMivoOptionMgr& manager, int index);
std::string manager_platform(mivocfg::IMivoOptionMgr& manager);
bool valid_for_platform(mivocfg::IMivoOptionMgr& manager, const OptionPtr& option);
std::string locate_option_file(mivocfg::IMivoOptionMgr& manager, const std::string& name);
std::shared_ptr<mivocfg::IMivoINI> config_ini(mivocfg::IMivoOptionMgr& manager);

bool installed(mivocfg::IMivoOptionObj& option);
bool enabled(mivocfg::IMivoOptionObj& option);
void set_installed(mivocfg::IMivoOptionObj& option, bool value);
void set_enabled(mivocfg::IMivoOptionObj& option, bool value);
std::string name_of(mivocfg::IMivoOptionObj& option);
std::string friendly_name(mivocfg::IMivoOptionObj& option);
std::string help_text(mivocfg::IMivoOptionObj& option);
std::string option_platform(mivocfg::IMivoOptionObj& option);
std::string option_file_name(mivocfg::IMivoOptionObj& option);
std::string option_dll(mivocfg::IMivoOptionObj& option);
bool permanent(mivocfg::IMivoOptionObj& option);
bool always_enabled(mivocfg::IMivoOptionObj& option);
bool hidden(mivocfg::IMivoOptionObj& option);
bool in_group(mivocfg::IMivoOptionObj& option, const std::string& group);
int group_count(mivocfg::IMivoOptionObj& option);
std::string group_at(mivocfg::IMivoOptionObj& option, int index);
int required_group_count(mivocfg::IMivoOptionObj& option);
std::string required_group_at(mivocfg::IMivoOptionObj& option, int index);
int option_files_count(mivocfg::IMivoOptionObj& option);
std::string option_file_at(mivocfg::IMivoOptionObj& option, int index);

}  // namespace kitwright
