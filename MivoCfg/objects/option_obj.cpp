/*
 * Answers automation calls on one option by reading and writing the CTKOption record held in the
 * object. Single values leave through give and list elements through item; both fill the caller's
 * out pointer and return S_OK. The two put methods change the record in memory alone, and the base
 * configuration follows when COptionMgr::WriteOptionFlags runs.
 */
#include "MivoCfg/objects/option_obj.h"

#include "MivoCfg/options/script_text.h"

namespace mivocfg {

using platform::com::S_OK;

namespace {

// Converts to the type the out pointer has, so one helper serves strings, flags and the size_t
// results of size(). The pointer must be valid, since it is written at once.
template <class Out, class Value>
HRESULT give(Out* out, const Value& value) {
    *out = static_cast<Out>(value);
    return S_OK;
}

// Indexes start at 0 and are checked as signed 64-bit numbers, so a negative one cannot turn into
// a huge unsigned position. With two elements, 1 gives the second, while 2 and -1 give empty text,
// still with S_OK.
HRESULT item(const std::vector<std::string>& list, std::int64_t which, std::string* text) {
    *text = which >= 0 && which < static_cast<std::int64_t>(list.size()) ? list[which] : std::string();
    return S_OK;
}

}  // namespace

HRESULT CTKOptionObj::get_Installed(std::int32_t* installed) { return give(installed, option_.installed); }
HRESULT CTKOptionObj::put_Installed(std::int32_t installed) {
    // Stored as given. On the next WriteOptionFlags, zero marks the option's entry deleted and any
    // other value writes or revives it.
    option_.installed = installed;
    return S_OK;
}
HRESULT CTKOptionObj::get_Enabled(std::int32_t* enabled) { return give(enabled, option_.enabled); }
HRESULT CTKOptionObj::put_Enabled(std::int32_t enabled) {
    option_.enabled = enabled;
    return S_OK;
}
HRESULT CTKOptionObj::get_Name(std::string* name) { return give(name, option_.name); }
HRESULT CTKOptionObj::get_OptionFileName(std::string* path) { return give(path, option_.option_file_name); }
HRESULT CTKOptionObj::get_LoadAfterCount(std::int16_t* count) { return give(count, option_.load_after.size()); }
HRESULT CTKOptionObj::get_RequiresCount(std::int16_t* count) { return give(count, option_.requirements.size()); }
HRESULT CTKOptionObj::get_LoadAfter(std::int16_t which, std::string* name) {
    return item(option_.load_after, which, name);
}
HRESULT CTKOptionObj::get_Requires(std::int16_t which, std::string* name) {
    return item(option_.requirements, which, name);
}

HRESULT CTKOptionObj::get_InstallScript(std::string* script) {
    // Read afresh at every call: the file may have been edited meanwhile.
    script->clear();
    // The result is dropped, so the caller gets S_OK whether or not there was script text.
    ReadScriptFile(option_.option_file_name, *script, "Install");
    return S_OK;
}

HRESULT CTKOptionObj::get_OptionDll(std::string* name) { return give(name, option_.option_dll); }
HRESULT CTKOptionObj::get_OptionDllFunctionName(std::string* name) { return give(name, option_.option_dll_function); }
HRESULT CTKOptionObj::get_Permanent(std::int32_t* permanent) {
    // Flags of 6 carry both named bits, so this and get_AlwaysEnabled each give 1; flags of 2 give
    // 0 here.
    return give(permanent, (option_.flags & CTKOption::kPermanent) ? 1 : 0);
}
HRESULT CTKOptionObj::get_AlwaysEnabled(std::int32_t* always) {
    return give(always, (option_.flags & CTKOption::kAlwaysEnabled) ? 1 : 0);
}
HRESULT CTKOptionObj::get_Flags(std::int32_t* flags) { return give(flags, option_.flags); }
HRESULT CTKOptionObj::get_FriendlyName(std::string* name) { return give(name, option_.friendly_name); }
HRESULT CTKOptionObj::get_HelpText(std::string* text) { return give(text, option_.help_text); }
HRESULT CTKOptionObj::get_Platform(std::string* platform) { return give(platform, option_.platform); }
HRESULT CTKOptionObj::get_RequiredGroupCount(std::int32_t* count) {
    return give(count, option_.required_groups.size());
}
HRESULT CTKOptionObj::RequiredGroup(std::int32_t which, std::string* group) {
    return item(option_.required_groups, which, group);
}
HRESULT CTKOptionObj::get_GroupCount(std::int32_t* count) { return give(count, option_.groups.size()); }
HRESULT CTKOptionObj::GetGroup(std::int32_t index, std::string* group) { return item(option_.groups, index, group); }
HRESULT CTKOptionObj::InGroup(const std::string& group, std::int32_t* in_group) {
    // A match is reported as -1, the automation form of true, unlike the 1 from get_Permanent;
    // test for non-zero rather than for 1.
    return give(in_group, option_.InGroup(group) ? -1 : 0);
}
HRESULT CTKOptionObj::get_OptionFilesCount(std::int32_t* count) { return give(count, option_.files.size()); }
HRESULT CTKOptionObj::GetOptionFile(std::int32_t which, std::string* file) { return item(option_.files, which, file); }
HRESULT CTKOptionObj::get_InternalName(std::string* name) { return give(name, option_.internal_name); }

}  // namespace mivocfg
