#pragma once
// MivoINISection: one section of a MivoINI, handed out by FindSection.
// It shares the section with its model, so it stays valid however long the
// client keeps it, also after the MivoINI is gone.

#include <memory>

#include "MivoCfg/ini/mem_ini.h"
#include "MivoCfg/interfaces.h"

namespace mivocfg {

class CINISectionObj : public platform::com::DispatchObject<IMivoINISection> {
public:
    CINISectionObj() = default;  // made by a client: refers to no section
    explicit CINISectionObj(std::shared_ptr<INISection> section) : section_(std::move(section)) {}

    HRESULT Add(const std::string& name, const std::string& value) override;
    HRESULT Delete(const std::string& name) override;
    HRESULT GetValue(const std::string& name, std::string* value) override;
    HRESULT GetLong(const std::string& name, std::int32_t* value) override;
    HRESULT GetReal(const std::string& name, double* value) override;
    HRESULT SetLong(const std::string& name, std::int32_t value) override;
    HRESULT SetReal(const std::string& name, double value) override;
    HRESULT SetString(const std::string& name, const std::string& value) override;

private:
    std::shared_ptr<INISection> section_;
};

}  // namespace mivocfg
