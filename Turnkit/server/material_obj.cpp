/*
 * Moves one material between its record in memory and a section of the current profile file, and
 * gives out two of its fields. Which file is used depends on current_profile_file() at the time of
 * the call.
 */
#include "Turnkit/server/material_obj.h"

#include "Turnkit/server/module_settings.h"
#include "Turnkit/tools/tool_file.h"

namespace turnkit {

using platform::com::S_OK;

HRESULT CTToolMaterial::ReadFromSection(const std::string& section) {
    // A missing section reads as the defaults, as a missing key does.
    if (!read_material_section(material_, section, current_profile_file())) material_ = Material{};
    return S_OK;
}

HRESULT CTToolMaterial::WriteToSection(const std::string& section) {
    // The edits are gathered first and handed over as one batch.
    std::vector<platform::ProfileEdit> edits;
    add_material_edits(material_, section, edits);
    platform::write_private_profile_batch(edits, current_profile_file());
    return S_OK;
}

HRESULT CTToolMaterial::get_Category(std::int16_t* category) {
    *category = static_cast<std::int16_t>(material_.category);
    return S_OK;
}

HRESULT CTToolMaterial::get_Multiplier(double* factor) {
    *factor = material_.factor;
    return S_OK;
}

}  // namespace turnkit
