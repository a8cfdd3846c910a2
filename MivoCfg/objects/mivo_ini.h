#pragma once
// MivoINI: an INI file held in memory, for clients and option scripts.
// It works on its own model unless another one is attached (the option
// manager attaches its base configuration); attached or own, the model is
// shared, so it lives as long as this object needs it.

#include <memory>
#include <string>

#include "MivoCfg/ini/mem_ini.h"
#include "MivoCfg/interfaces.h"

namespace mivocfg {

class CTarkINICtl : public platform::com::DispatchObject<IMivoINI> {
public:
    // Works on `model` from now on.
    void AttachModel(std::shared_ptr<CMemINI> model) { model_ = std::move(model); }

    // Section `name` of the model in use; made at the end when missing and
    // `make` is set. An empty name names no section.
    std::shared_ptr<INISection> GetSection(const std::string& name, bool make);
    INIValue* FindValue(const std::string& section, const std::string& key);

    HRESULT GetString(const std::string& section, const std::string& key, const std::string& default_value,
                      std::string* value) override;
    HRESULT LoadINI(const std::string& file, std::int32_t* loaded) override;
    HRESULT SaveINI(const std::string& file, std::int32_t* saved) override;
    HRESULT get_Section(std::string* name) override;
    HRESULT put_Section(const std::string& name) override;
    HRESULT AddValue(const std::string& section, const std::string& key, const std::string& value) override;
    HRESULT SetValue(const std::string& key, const std::string& value) override;
    HRESULT ValueExists(const std::string& section, const std::string& key, std::int32_t* exists) override;
    HRESULT SectionValueExists(const std::string& key, std::int32_t* exists) override;
    HRESULT GetSectionValue(const std::string& key, std::string* value) override;
    HRESULT GetValue(const std::string& section, const std::string& key, std::string* value) override;
    HRESULT DeleteSection(const std::string& section) override;
    HRESULT DeleteValue(const std::string& section, const std::string& key) override;
    HRESULT DeleteSectionValue(const std::string& key) override;
    HRESULT FindSection(const std::string& name, std::shared_ptr<IDispatch>* section) override;
    HRESULT MergeSection(const std::string& section, const std::string& target_section) override;
    HRESULT SetSourceINIFile(const std::string& file) override;
    HRESULT GetLong(const std::string& section, const std::string& key, std::int32_t default_value,
                    std::int32_t* value) override;
    HRESULT GetDWord(const std::string& section, const std::string& key, std::int32_t default_value,
                     std::int32_t* value) override;
    HRESULT GetReal(const std::string& section, const std::string& key, double default_value, double* value) override;
    HRESULT SetLong(const std::string& section, const std::string& key, std::int32_t value) override;
    HRESULT SetDWord(const std::string& section, const std::string& key, std::int32_t value) override;
    HRESULT SetReal(const std::string& section, const std::string& key, double value) override;
    HRESULT GetBool(const std::string& section, const std::string& key, std::int32_t default_value,
                    std::int32_t* value) override;
    HRESULT SetBool(const std::string& section, const std::string& key, std::int32_t value) override;

private:
    // The entry's value when the entry is there and live, else nullptr: what
    // the typed readers go by.
    const std::string* live_value(const std::string& section, const std::string& key);
    void set_text(const std::string& section, const std::string& key, std::string text);

    std::shared_ptr<CMemINI> model_ = std::make_shared<CMemINI>();
    std::string current_name_;
    std::shared_ptr<INISection> current_;
    std::shared_ptr<CMemINI> source_;
};

}  // namespace mivocfg
