/*
 * Answers reads and writes by section and key on an in-memory INI model that other objects may
 * share. Lookups go through GetSection and FindValue, which also return items marked deleted;
 * live_value filters out deleted entries for the typed readers. The current section is kept twice,
 * as a name for the lookups and as a pointer for SetValue. A second model, filled by
 * SetSourceINIFile, serves only MergeSection, and a file is written only by SaveINI.
 */
#include "MivoCfg/objects/mivo_ini.h"

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/objects/ini_section_obj.h"
#include "MivoCfg/server/server_module.h"
#include "platform/com/user_message.h"

namespace mivocfg {

using platform::com::E_FAIL;
using platform::com::S_OK;

// A section marked deleted counts as found, so no second one of that name is made and the mark
// stays. AddSection appends, which is why back() is the new section; the empty name it would
// refuse has already been turned away.
std::shared_ptr<INISection> CTarkINICtl::GetSection(const std::string& name, bool make) {
    if (name.empty()) return nullptr;
    std::shared_ptr<INISection> section = model_->FindSection(name);
    if (!section && make) {
        model_->AddSection(name);
        section = model_->sections().back();
    }
    return section;
}

// The pointer leads into the section's own vector of entries. Use it before adding to that
// section, since an append may move the entries.
INIValue* CTarkINICtl::FindValue(const std::string& section, const std::string& key) {
    const std::shared_ptr<INISection> found = GetSection(section, false);
    return found ? found->FindValue(key) : nullptr;
}

// Only the entry's own mark is tested: a live entry in a deleted section still yields its value.
const std::string* CTarkINICtl::live_value(const std::string& section, const std::string& key) {
    const INIValue* entry = FindValue(section, key);
    return entry && !entry->is_deleted() ? &entry->value() : nullptr;
}

// An entry that was deleted takes the new text but stays deleted. After DeleteValue and SetLong
// with 5, GetString gives the new text while GetLong still gives its default.
void CTarkINICtl::set_text(const std::string& section, const std::string& key, std::string text) {
    if (const auto target = GetSection(section, true)) target->SetValue(key, std::move(text));
}

// The default stands in only for an absent entry; a deleted one still gives its text, and
// ValueExists likewise reports 1 for it.
HRESULT CTarkINICtl::GetString(const std::string& section, const std::string& key, const std::string& default_value,
                               std::string* value) {
    const INIValue* entry = FindValue(section, key);
    *value = entry ? entry->value() : default_value;
    return S_OK;
}

// Loading adds to what the model already holds. When two loaded files both have a section of the
// same name, lookups by name reach the earlier one.
HRESULT CTarkINICtl::LoadINI(const std::string& file, std::int32_t* loaded) {
    *loaded = model_->Load(file);
    return S_OK;
}

HRESULT CTarkINICtl::SaveINI(const std::string& file, std::int32_t* saved) {
    *saved = model_->Save(file);
    return S_OK;
}

HRESULT CTarkINICtl::get_Section(std::string* name) {
    *name = current_name_;
    return S_OK;
}

// Selecting a missing section creates it. An empty name leaves current_ null, so SetValue then
// shows its message. The pointer belongs to the model in use at this moment, so attach a model
// before choosing the section.
HRESULT CTarkINICtl::put_Section(const std::string& name) {
    current_name_ = name;
    current_ = GetSection(name, true);
    return S_OK;
}

HRESULT CTarkINICtl::AddValue(const std::string& section, const std::string& key, const std::string& value) {
    set_text(section, key, value);
    return S_OK;
}

HRESULT CTarkINICtl::SetValue(const std::string& key, const std::string& value) {
    if (!current_) {
        platform::com::show_user_message("Error: No current section");
        return S_OK;
    }
    current_->SetValue(key, value);
    return S_OK;
}

HRESULT CTarkINICtl::ValueExists(const std::string& section, const std::string& key, std::int32_t* exists) {
    *exists = FindValue(section, key) ? 1 : 0;
    return S_OK;
}

HRESULT CTarkINICtl::SectionValueExists(const std::string& key, std::int32_t* exists) {
    return ValueExists(current_name_, key, exists);
}

HRESULT CTarkINICtl::GetSectionValue(const std::string& key, std::string* value) {
    return GetValue(current_name_, key, value);
}

HRESULT CTarkINICtl::GetValue(const std::string& section, const std::string& key, std::string* value) {
    return GetString(section, key, {}, value);
}

HRESULT CTarkINICtl::DeleteSection(const std::string& section) {
    if (const auto found = GetSection(section, false)) found->mark_deleted();
    return S_OK;
}

HRESULT CTarkINICtl::DeleteValue(const std::string& section, const std::string& key) {
    if (INIValue* entry = FindValue(section, key)) entry->mark_deleted();
    return S_OK;
}

HRESULT CTarkINICtl::DeleteSectionValue(const std::string& key) { return DeleteValue(current_name_, key); }

// A missing section is created, so the client can fill it straight away. An empty name still
// yields an object, but one that refers to no section and whose members return E_FAIL.
HRESULT CTarkINICtl::FindSection(const std::string& name, std::shared_ptr<IDispatch>* section) {
    auto made = server_module().make<CINISectionObj>(GetSection(name, true));
    *section = platform::com::query<IDispatch>(made);
    return S_OK;
}

// SetSourceINIFile must have been called first. The target section is made before the source is
// checked, so it exists afterwards even when the source has no such section. Keys already in the
// target take the source's value, and its other entries stay.
HRESULT CTarkINICtl::MergeSection(const std::string& section, const std::string& target_section) {
    if (!source_) return E_FAIL;
    const auto target = GetSection(target_section, true);
    const auto from = source_->FindSection(section);
    if (!target || !from) return S_OK;
    for (const INIValue& entry : from->entries()) {
        if (!entry.is_deleted()) target->SetValue(entry.key(), entry.value());
    }
    return S_OK;
}

// A fresh model each time keeps the sections of an earlier source file out of later merges. The
// result of Load is not passed on: with an unreadable file the source is empty and merges copy
// nothing.
HRESULT CTarkINICtl::SetSourceINIFile(const std::string& file) {
    source_ = std::make_shared<CMemINI>();
    source_->Load(file);
    return S_OK;
}

HRESULT CTarkINICtl::GetLong(const std::string& section, const std::string& key, std::int32_t default_value,
                             std::int32_t* value) {
    const std::string* text = live_value(section, key);
    *value = text ? read_long(*text) : default_value;
    return S_OK;
}

HRESULT CTarkINICtl::GetDWord(const std::string& section, const std::string& key, std::int32_t default_value,
                              std::int32_t* value) {
    // Read as the unsigned pattern SetDWord writes, so that "0xffffffff"
    // comes back as it went in.
    const std::string* text = live_value(section, key);
    *value = text ? static_cast<std::int32_t>(read_dword(*text)) : default_value;
    return S_OK;
}

HRESULT CTarkINICtl::GetReal(const std::string& section, const std::string& key, double default_value, double* value) {
    const std::string* text = live_value(section, key);
    *value = text ? read_real(*text) : default_value;
    return S_OK;
}

HRESULT CTarkINICtl::SetLong(const std::string& section, const std::string& key, std::int32_t value) {
    set_text(section, key, long_text(value));
    return S_OK;
}

HRESULT CTarkINICtl::SetDWord(const std::string& section, const std::string& key, std::int32_t value) {
    set_text(section, key, dword_text(value));
    return S_OK;
}

HRESULT CTarkINICtl::SetReal(const std::string& section, const std::string& key, double value) {
    set_text(section, key, real_text(value));
    return S_OK;
}

// The default goes through the same conversion as a stored number: an absent key with default 1
// gives -1, and so does a stored 5. SetBool stores 1 for true, which reads back as -1.
HRESULT CTarkINICtl::GetBool(const std::string& section, const std::string& key, std::int32_t default_value,
                             std::int32_t* value) {
    std::int32_t number = 0;
    GetLong(section, key, default_value, &number);
    *value = number != 0 ? -1 : 0;
    return S_OK;
}

HRESULT CTarkINICtl::SetBool(const std::string& section, const std::string& key, std::int32_t value) {
    return SetLong(section, key, value != 0 ? 1 : 0);
}

}  // namespace mivocfg
