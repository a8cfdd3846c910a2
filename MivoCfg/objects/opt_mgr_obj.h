/*
 * Declares the COM object through which scripts and control programs drive an option manager. It
 * adds no state beyond the manager it contains, so what one call loads or sets is what later calls
 * on the same object work with.
 */
#pragma once
// MivoOptionMgr: the automation face of the option manager.

#include "MivoCfg/interfaces.h"
#include "MivoCfg/options/option_manager.h"

namespace mivocfg {

class COptMgr : public platform::com::DispatchObject<IMivoOptionMgr> {
public:
    // Gives C++ code the contained manager itself, not a copy. The reference is good only while
    // this object lives.
    COptionMgr& manager() { return manager_; }

    HRESULT LoadOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) override;
    HRESULT ProcessOptions(const std::string& output_file, std::int32_t window, std::int32_t* result) override;
    HRESULT LoadAllOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) override;
    HRESULT get_OptionCount(std::int16_t* count) override;
    HRESULT get_Option(std::int16_t which, std::shared_ptr<IUnknown>* option) override;
    HRESULT SaveOptions(std::int32_t force) override;
    HRESULT LoadUninstalledOptions() override;
    HRESULT FindOption(const std::string& name, std::shared_ptr<IUnknown>* option) override;
    HRESULT get_Platform(std::string* platform) override;
    HRESULT put_Platform(const std::string& platform) override;
    HRESULT ValidateOptionSelection(std::string* errors, std::int32_t* valid) override;
    HRESULT get_ConfigINI(std::shared_ptr<IDispatch>* ini) override;
    HRESULT IsOptionValidForPlatform(std::shared_ptr<IUnknown> option, std::int32_t* valid) override;
    HRESULT LocateOptionFile(const std::string& root_name, std::string* path) override;
    HRESULT get_Version(std::int32_t* version) override;
    HRESULT isOptionEnabled(const std::string& internal_name, std::int32_t* enabled) override;

private:
    // Held by value, so each COptMgr has its own manager, which is destroyed with it.
    COptionMgr manager_;
};

}  // namespace mivocfg
