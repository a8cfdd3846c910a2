/*
 * Wraps a CTKOption so that automation clients and the option manager work on the same data.
 * Clients go through the IMivoOptionObj overrides, while C++ code takes the record itself through
 * option(). The manager shares these objects by shared_ptr, so a flag put by a client is what the
 * manager reads next.
 */
#pragma once
// MivoOptionObj: the automation face of one option.

#include "MivoCfg/interfaces.h"
#include "MivoCfg/options/option.h"

namespace mivocfg {

class CTKOptionObj : public platform::com::DispatchObject<IMivoOptionObj> {
public:
    // The reference points into this object, so it must not outlive the last shared_ptr to it.
    // Writes through it are seen by the getters at once.
    CTKOption& option() { return option_; }
    const CTKOption& option() const { return option_; }

    HRESULT get_Installed(std::int32_t* installed) override;
    HRESULT put_Installed(std::int32_t installed) override;
    HRESULT get_Enabled(std::int32_t* enabled) override;
    HRESULT put_Enabled(std::int32_t enabled) override;
    HRESULT get_Name(std::string* name) override;
    HRESULT get_OptionFileName(std::string* path) override;
    HRESULT get_LoadAfterCount(std::int16_t* count) override;
    HRESULT get_RequiresCount(std::int16_t* count) override;
    // Takes a zero-based index below get_LoadAfterCount; outside that range the name comes back
    // empty and the call still succeeds.
    HRESULT get_LoadAfter(std::int16_t which, std::string* name) override;
    HRESULT get_Requires(std::int16_t which, std::string* name) override;
    HRESULT get_InstallScript(std::string* script) override;
    HRESULT get_OptionDll(std::string* name) override;
    HRESULT get_OptionDllFunctionName(std::string* name) override;
    HRESULT get_Permanent(std::int32_t* permanent) override;
    HRESULT get_AlwaysEnabled(std::int32_t* always) override;
    HRESULT get_Flags(std::int32_t* flags) override;
    HRESULT get_FriendlyName(std::string* name) override;
    HRESULT get_HelpText(std::string* text) override;
    HRESULT get_Platform(std::string* platform) override;
    HRESULT get_RequiredGroupCount(std::int32_t* count) override;
    HRESULT RequiredGroup(std::int32_t which, std::string* group) override;
    HRESULT get_GroupCount(std::int32_t* count) override;
    HRESULT GetGroup(std::int32_t index, std::string* group) override;
    HRESULT InGroup(const std::string& group, std::int32_t* in_group) override;
    HRESULT get_OptionFilesCount(std::int32_t* count) override;
    HRESULT GetOptionFile(std::int32_t which, std::string* file) override;
    HRESULT get_InternalName(std::string* name) override;

private:
    // Starts with the defaults of CTKOption, such as load order 50 and both flags 0, until Init
    // and Load fill it.
    CTKOption option_;
};

}  // namespace mivocfg
