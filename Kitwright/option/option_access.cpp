/*
 * Wraps the calls on the option manager and its options so that callers get plain values back. A
 * call passes the address of a local for the result, gives the returned HRESULT to check, which
 * raises a failure as a ComError, and then returns the local. Getters of an option go through one
 * template; calls that take an argument spell out the same steps. Flags kept as 32-bit integers
 * become bool here, and nothing is cached, so a value is asked for again at each call.
 */
#include "Kitwright/option/option_access.h"

namespace kitwright {
namespace {

using kitoption::check;
using mivocfg::IMivoOptionMgr;
using mivocfg::IMivoOptionObj;

// Reads one property through a pointer to its getter. T must be the exact type the getter writes,
// since it receives the address of a T: std::int32_t for flags and counts, std::string for texts.
// The local starts as 0 or empty.
template <class T, class Member>
T get(IMivoOptionObj& option, Member member) {
    T value{};
    check<IMivoOptionObj>((option.*member)(&value));
    return value;
}

}  // namespace

int option_count(IMivoOptionMgr& manager) {
    std::int16_t count = 0;
    check<IMivoOptionMgr>(manager.get_OptionCount(&count));
    return count;
}

// Takes the option at `index` and asks it for the IMivoOptionObj interface; an object without it
// raises E_NOINTERFACE, so the pointer returned is never null. The manager's index is 16 bits
// wide, so `index` has to fit that range.
OptionPtr option_at(IMivoOptionMgr& manager, int index) {
    std::shared_ptr<platform::com::IUnknown> found;
    check<IMivoOptionMgr>(manager.get_Option(static_cast<std::int16_t>(index), &found));
    OptionPtr option = platform::com::query<IMivoOptionObj>(found);
    if (!option) throw kitoption::ComError(platform::com::E_NOINTERFACE, IMivoOptionObj::kIid);
    return option;
}

std::string manager_platform(IMivoOptionMgr& manager) {
    std::string name;
    check<IMivoOptionMgr>(manager.get_Platform(&name));
    return name;
}

bool valid_for_platform(IMivoOptionMgr& manager, const OptionPtr& option) {
    std::int32_t valid = 0;
    check<IMivoOptionMgr>(manager.IsOptionValidForPlatform(option, &valid));
    return valid != 0;
}

std::string locate_option_file(IMivoOptionMgr& manager, const std::string& name) {
    std::string path;
    check<IMivoOptionMgr>(manager.LocateOptionFile(name, &path));
    return path;
}

std::shared_ptr<mivocfg::IMivoINI> config_ini(IMivoOptionMgr& manager) {
    std::shared_ptr<platform::com::IDispatch> ini;
    check<IMivoOptionMgr>(manager.get_ConfigINI(&ini));
    // The manager hands out a general IDispatch; the query narrows it, and a null result is caught
    // here rather than at the caller's first use.
    auto model = platform::com::query<mivocfg::IMivoINI>(ini);
    if (!model) throw kitoption::ComError(platform::com::E_NOINTERFACE, mivocfg::IMivoINI::kIid);
    return model;
}

bool installed(IMivoOptionObj& option) { return get<std::int32_t>(option, &IMivoOptionObj::get_Installed) != 0; }
bool enabled(IMivoOptionObj& option) { return get<std::int32_t>(option, &IMivoOptionObj::get_Enabled) != 0; }
void set_installed(IMivoOptionObj& option, bool value) { check<IMivoOptionObj>(option.put_Installed(value ? 1 : 0)); }
void set_enabled(IMivoOptionObj& option, bool value) { check<IMivoOptionObj>(option.put_Enabled(value ? 1 : 0)); }
std::string name_of(IMivoOptionObj& option) { return get<std::string>(option, &IMivoOptionObj::get_Name); }
std::string friendly_name(IMivoOptionObj& option) {
    return get<std::string>(option, &IMivoOptionObj::get_FriendlyName);
}
std::string help_text(IMivoOptionObj& option) { return get<std::string>(option, &IMivoOptionObj::get_HelpText); }
std::string option_platform(IMivoOptionObj& option) { return get<std::string>(option, &IMivoOptionObj::get_Platform); }
std::string option_file_name(IMivoOptionObj& option) {
    return get<std::string>(option, &IMivoOptionObj::get_OptionFileName);
}
std::string option_dll(IMivoOptionObj& option) { return get<std::string>(option, &IMivoOptionObj::get_OptionDll); }
bool permanent(IMivoOptionObj& option) { return get<std::int32_t>(option, &IMivoOptionObj::get_Permanent) != 0; }
bool always_enabled(IMivoOptionObj& option) {
    return get<std::int32_t>(option, &IMivoOptionObj::get_AlwaysEnabled) != 0;
}
// Bit 0 of Flags marks a hidden option: 5 & 1 is 1, so hidden; 4 & 1 is 0, so not hidden.
bool hidden(IMivoOptionObj& option) { return (get<std::int32_t>(option, &IMivoOptionObj::get_Flags) & 1) != 0; }

bool in_group(IMivoOptionObj& option, const std::string& group) {
    std::int32_t member = 0;
    check<IMivoOptionObj>(option.InGroup(group, &member));
    return member != 0;
}
int group_count(IMivoOptionObj& option) { return get<std::int32_t>(option, &IMivoOptionObj::get_GroupCount); }
std::string group_at(IMivoOptionObj& option, int index) {
    std::string group;
    check<IMivoOptionObj>(option.GetGroup(index, &group));
    return group;
}
int required_group_count(IMivoOptionObj& option) {
    return get<std::int32_t>(option, &IMivoOptionObj::get_RequiredGroupCount);
}
std::string required_group_at(IMivoOptionObj& option, int index) {
    std::string group;
    check<IMivoOptionObj>(option.RequiredGroup(index, &group));
    return group;
}
int option_files_count(IMivoOptionObj& option) {
    return get<std::int32_t>(option, &IMivoOptionObj::get_OptionFilesCount);
}
std::string option_file_at(IMivoOptionObj& option, int index) {
    std::string file;
    check<IMivoOptionObj>(option.GetOptionFile(index, &file));
    return file;
}

}  // namespace kitwright
