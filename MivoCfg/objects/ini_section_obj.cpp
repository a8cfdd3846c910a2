/*
 * Reads and edits the entries of one INI section that is shared with the model it came from, so a
 * change made here shows there at once. The setters turn their value into text where needed and go
 * through Add, while the getters and Delete look the entry up themselves. An object without a
 * section answers E_FAIL and leaves the out value untouched.
 */
#include "MivoCfg/objects/ini_section_obj.h"

#include "MivoCfg/ini/ini_numbers.h"

namespace mivocfg {

using platform::com::E_FAIL;
using platform::com::S_OK;

HRESULT CINISectionObj::Add(const std::string& name, const std::string& value) {
    if (!section_) return E_FAIL;
    section_->SetValue(name, value);
    // Unlike the INI object's setters, adding through the section brings a
    // deleted entry back into the file.
    if (INIValue* entry = section_->FindValue(name)) entry->revive();
    return S_OK;
}

HRESULT CINISectionObj::Delete(const std::string& name) {
    if (!section_) return E_FAIL;
    if (INIValue* entry = section_->FindValue(name)) entry->mark_deleted();
    return S_OK;
}

// A deleted entry still gives its text here, and its number in GetLong and GetReal, unlike the INI
// object's typed readers, which then return the caller's default.
HRESULT CINISectionObj::GetValue(const std::string& name, std::string* value) {
    if (!section_) return E_FAIL;
    const INIValue* entry = section_->FindValue(name);
    *value = entry ? entry->value() : std::string();
    return S_OK;
}

HRESULT CINISectionObj::GetLong(const std::string& name, std::int32_t* value) {
    if (!section_) return E_FAIL;
    const INIValue* entry = section_->FindValue(name);
    *value = entry ? read_long(entry->value()) : 0;
    return S_OK;
}

HRESULT CINISectionObj::GetReal(const std::string& name, double* value) {
    if (!section_) return E_FAIL;
    const INIValue* entry = section_->FindValue(name);
    *value = entry ? read_real(entry->value()) : 0.0;
    return S_OK;
}

HRESULT CINISectionObj::SetLong(const std::string& name, std::int32_t value) { return Add(name, long_text(value)); }

HRESULT CINISectionObj::SetReal(const std::string& name, double value) { return Add(name, real_text(value)); }

HRESULT CINISectionObj::SetString(const std::string& name, const std::string& value) { return Add(name, value); }

}  // namespace mivocfg
