#pragma once
// CTToolMaterial: one tool material as an object of the server.

#include "Turnkit/interfaces.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

class CTToolMaterial : public platform::com::DispatchObject<ITToolMaterial> {
public:
    Material& material() { return material_; }
    const Material& material() const { return material_; }

    HRESULT ReadFromSection(const std::string& section) override;
    HRESULT WriteToSection(const std::string& section) override;
    HRESULT get_Category(std::int16_t* category) override;
    HRESULT get_Multiplier(double* factor) override;

private:
    Material material_;
};

}  // namespace turnkit
