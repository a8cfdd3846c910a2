/*
 * Exposes an option manager to automation clients by forwarding each call to the one manager_ held
 * here and translating its results into out values and HRESULTs. Booleans become -1 or 0, and
 * options and INI objects go out as interface pointers. Several outcomes travel only in the out
 * value while the call itself returns S_OK, so callers must look at both.
 */
#include "MivoCfg/objects/opt_mgr_obj.h"

#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/server/server_module.h"
#include "platform/files/files.h"

namespace mivocfg {

using platform::com::E_FAIL;
using platform::com::E_INVALIDARG;
using platform::com::query;
using platform::com::S_FALSE;
using platform::com::S_OK;

namespace {

// What a failed run of the option script reports to the control programs.
constexpr std::int32_t kProcessFailed = 123;

}  // namespace

HRESULT COptMgr::LoadOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) {
    *loaded = manager_.LoadOptions(exe_dir, base_file);
    return S_OK;
}

// The manager gets this object's IDispatch as owner before the script is built and run, so it is
// already set during the run. A failed run still returns S_OK; only the result tells, 0 for
// success and 123 for failure.
HRESULT COptMgr::ProcessOptions(const std::string& output_file, std::int32_t window, std::int32_t* result) {
    manager_.set_owner(
        std::static_pointer_cast<platform::com::IDispatch>(query_interface(platform::com::IDispatch::kIid)));
    *result = manager_.BuildAndRunScript(output_file, true, window) ? 0 : kProcessFailed;
    return S_OK;
}

HRESULT COptMgr::LoadAllOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) {
    *loaded = manager_.LoadAllOptions(exe_dir, base_file);
    return S_OK;
}

HRESULT COptMgr::get_OptionCount(std::int16_t* count) {
    *count = static_cast<std::int16_t>(manager_.options().size());
    return S_OK;
}

// The out pointer is cleared first, so an index outside the list cannot leave an earlier option in
// it. Valid indexes run from 0 to the option count less one.
HRESULT COptMgr::get_Option(std::int16_t which, std::shared_ptr<IUnknown>* option) {
    option->reset();
    if (which < 0 || static_cast<std::size_t>(which) >= manager_.options().size()) return E_INVALIDARG;
    *option = query<IUnknown>(manager_.options()[which]);
    return S_OK;
}

// The write result is tested before the change flag, so a failed write gives E_FAIL even when the
// flags had changed.
HRESULT COptMgr::SaveOptions(std::int32_t force) {
    bool saved = false;
    const bool changed = manager_.WriteOptionFlags(force != 0, &saved);
    if (!saved) return E_FAIL;  // the file on disk no longer matches what was asked
    return changed ? S_OK : S_FALSE;
}

HRESULT COptMgr::LoadUninstalledOptions() {
    manager_.LoadUninstalledOptions();
    return S_OK;
}

HRESULT COptMgr::FindOption(const std::string& name, std::shared_ptr<IUnknown>* option) {
    *option = query<IUnknown>(manager_.FindOption(name));
    return *option ? S_OK : S_FALSE;
}

HRESULT COptMgr::get_Platform(std::string* platform) {
    *platform = manager_.platform();
    return S_OK;
}

HRESULT COptMgr::put_Platform(const std::string& platform) {
    manager_.set_platform(platform);
    return S_OK;
}

HRESULT COptMgr::ValidateOptionSelection(std::string* errors, std::int32_t* valid) {
    *valid = manager_.ValidateOptionSelection(*errors) ? -1 : 0;
    return S_OK;
}

// The new object would otherwise work on an empty model of its own. Once attached, it shares the
// base configuration with the manager, so edits made through it are seen by the manager without
// any reload.
HRESULT COptMgr::get_ConfigINI(std::shared_ptr<IDispatch>* ini) {
    auto made = server_module().make<CTarkINICtl>();
    made->AttachModel(manager_.base_model());
    *ini = query<IDispatch>(made);
    return *ini ? S_OK : E_FAIL;
}

// Zero is set first so that the error return also leaves a defined answer. The platform is read
// through the interface, and case does not matter: "Mill" against "MILL" gives -1. An option with
// an empty platform matches only when the manager's platform is empty too.
HRESULT COptMgr::IsOptionValidForPlatform(std::shared_ptr<IUnknown> option, std::int32_t* valid) {
    *valid = 0;
    const auto option_obj = query<IMivoOptionObj>(option);
    if (!option_obj) return E_INVALIDARG;
    std::string option_platform;
    option_obj->get_Platform(&option_platform);
    *valid = platform::equals_nocase(option_platform, manager_.platform()) ? -1 : 0;
    return S_OK;
}

HRESULT COptMgr::LocateOptionFile(const std::string& root_name, std::string* path) {
    manager_.LocateOptionFile(root_name, *path);
    return S_OK;
}

HRESULT COptMgr::get_Version(std::int32_t* version) {
    *version = manager_.version();
    return S_OK;
}

HRESULT COptMgr::isOptionEnabled(const std::string& internal_name, std::int32_t* enabled) {
    *enabled = manager_.IsOptionEnabled(internal_name) ? -1 : 0;
    return S_OK;
}

}  // namespace mivocfg
