#pragma once
// The configuration server's interfaces, for the programs that create its
// objects (by class id or ProgID, see class_ids.h) and call them directly.
// Every interface is dual: scripts reach the same members by name.
//
// Members return S_OK and report outcomes through their out values (1/0 for
// load, save, exists and success; -1/0 for the boolean queries), unless a
// member says otherwise. Texts are bytes as the files hold them.

#include <cstdint>
#include <memory>
#include <string>

#include "MivoCfg/class_ids.h"
#include "platform/com/dispatch_table.h"

namespace mivocfg {

using platform::com::DispatchTable;
using platform::com::Guid;
using platform::com::HRESULT;
using platform::com::IDispatch;
using platform::com::IUnknown;

// An INI file held in memory.
class IMivoINI : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoINI);
    static const DispatchTable<IMivoINI>& dispatch_table();

    virtual HRESULT GetString(const std::string& section, const std::string& key, const std::string& default_value,
                              std::string* value) = 0;
    virtual HRESULT LoadINI(const std::string& file, std::int32_t* loaded) = 0;
    virtual HRESULT SaveINI(const std::string& file, std::int32_t* saved) = 0;
    virtual HRESULT get_Section(std::string* name) = 0;
    virtual HRESULT put_Section(const std::string& name) = 0;
    virtual HRESULT AddValue(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual HRESULT SetValue(const std::string& key, const std::string& value) = 0;
    virtual HRESULT ValueExists(const std::string& section, const std::string& key, std::int32_t* exists) = 0;
    virtual HRESULT SectionValueExists(const std::string& key, std::int32_t* exists) = 0;
    virtual HRESULT GetSectionValue(const std::string& key, std::string* value) = 0;
    virtual HRESULT GetValue(const std::string& section, const std::string& key, std::string* value) = 0;
    virtual HRESULT DeleteSection(const std::string& section) = 0;
    virtual HRESULT DeleteValue(const std::string& section, const std::string& key) = 0;
    virtual HRESULT DeleteSectionValue(const std::string& key) = 0;
    virtual HRESULT FindSection(const std::string& name, std::shared_ptr<IDispatch>* section) = 0;
    virtual HRESULT MergeSection(const std::string& section, const std::string& target_section) = 0;
    virtual HRESULT SetSourceINIFile(const std::string& file) = 0;
    virtual HRESULT GetLong(const std::string& section, const std::string& key, std::int32_t default_value,
                            std::int32_t* value) = 0;
    virtual HRESULT GetDWord(const std::string& section, const std::string& key, std::int32_t default_value,
                             std::int32_t* value) = 0;
    virtual HRESULT GetReal(const std::string& section, const std::string& key, double default_value,
                            double* value) = 0;
    virtual HRESULT SetLong(const std::string& section, const std::string& key, std::int32_t value) = 0;
    virtual HRESULT SetDWord(const std::string& section, const std::string& key, std::int32_t value) = 0;
    virtual HRESULT SetReal(const std::string& section, const std::string& key, double value) = 0;
    virtual HRESULT GetBool(const std::string& section, const std::string& key, std::int32_t default_value,
                            std::int32_t* value) = 0;
    virtual HRESULT SetBool(const std::string& section, const std::string& key, std::int32_t value) = 0;
};

// One section of a MivoINI. Every member returns E_FAIL when the object
// refers to no section.
class IMivoINISection : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoINISection);
    static const DispatchTable<IMivoINISection>& dispatch_table();

    virtual HRESULT Add(const std::string& name, const std::string& value) = 0;
    virtual HRESULT Delete(const std::string& name) = 0;
    virtual HRESULT GetValue(const std::string& name, std::string* value) = 0;
    virtual HRESULT GetLong(const std::string& name, std::int32_t* value) = 0;
    virtual HRESULT GetReal(const std::string& name, double* value) = 0;
    virtual HRESULT SetLong(const std::string& name, std::int32_t value) = 0;
    virtual HRESULT SetReal(const std::string& name, double value) = 0;
    virtual HRESULT SetString(const std::string& name, const std::string& value) = 0;
};

// One installable option. Indexes outside a list give an empty text.
class IMivoOptionObj : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoOptionObj);
    static const DispatchTable<IMivoOptionObj>& dispatch_table();

    virtual HRESULT get_Installed(std::int32_t* installed) = 0;
    virtual HRESULT put_Installed(std::int32_t installed) = 0;
    virtual HRESULT get_Enabled(std::int32_t* enabled) = 0;
    virtual HRESULT put_Enabled(std::int32_t enabled) = 0;
    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_OptionFileName(std::string* path) = 0;
    virtual HRESULT get_LoadAfterCount(std::int16_t* count) = 0;
    virtual HRESULT get_RequiresCount(std::int16_t* count) = 0;
    virtual HRESULT get_LoadAfter(std::int16_t which, std::string* name) = 0;
    virtual HRESULT get_Requires(std::int16_t which, std::string* name) = 0;
    virtual HRESULT get_InstallScript(std::string* script) = 0;
    virtual HRESULT get_OptionDll(std::string* name) = 0;
    virtual HRESULT get_OptionDllFunctionName(std::string* name) = 0;
    virtual HRESULT get_Permanent(std::int32_t* permanent) = 0;
    virtual HRESULT get_AlwaysEnabled(std::int32_t* always) = 0;
    virtual HRESULT get_Flags(std::int32_t* flags) = 0;
    virtual HRESULT get_FriendlyName(std::string* name) = 0;
    virtual HRESULT get_HelpText(std::string* text) = 0;
    virtual HRESULT get_Platform(std::string* platform) = 0;
    virtual HRESULT get_RequiredGroupCount(std::int32_t* count) = 0;
    virtual HRESULT RequiredGroup(std::int32_t which, std::string* group) = 0;
    virtual HRESULT get_GroupCount(std::int32_t* count) = 0;
    virtual HRESULT GetGroup(std::int32_t index, std::string* group) = 0;
    virtual HRESULT InGroup(const std::string& group, std::int32_t* in_group) = 0;
    virtual HRESULT get_OptionFilesCount(std::int32_t* count) = 0;
    virtual HRESULT GetOptionFile(std::int32_t which, std::string* file) = 0;
    virtual HRESULT get_InternalName(std::string* name) = 0;
};

// A machine's options: its base configuration, the option files found for
// it, their installed and enabled flags and their order.
class IMivoOptionMgr : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoOptionMgr);
    static const DispatchTable<IMivoOptionMgr>& dispatch_table();

    virtual HRESULT LoadOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) = 0;
    virtual HRESULT ProcessOptions(const std::string& output_file, std::int32_t window, std::int32_t* result) = 0;
    virtual HRESULT LoadAllOptions(const std::string& exe_dir, const std::string& base_file, std::int32_t* loaded) = 0;
    virtual HRESULT get_OptionCount(std::int16_t* count) = 0;
    // Outside the list: null and E_INVALIDARG.
    virtual HRESULT get_Option(std::int16_t which, std::shared_ptr<IUnknown>* option) = 0;
    // S_OK when [Options] changed, S_FALSE when it did not; E_FAIL when the
    // base file could not be written.
    virtual HRESULT SaveOptions(std::int32_t force) = 0;
    virtual HRESULT LoadUninstalledOptions() = 0;
    // Not found: null and S_FALSE.
    virtual HRESULT FindOption(const std::string& name, std::shared_ptr<IUnknown>* option) = 0;
    virtual HRESULT get_Platform(std::string* platform) = 0;
    virtual HRESULT put_Platform(const std::string& platform) = 0;
    virtual HRESULT ValidateOptionSelection(std::string* errors, std::int32_t* valid) = 0;
    // A MivoINI working on the base configuration itself.
    virtual HRESULT get_ConfigINI(std::shared_ptr<IDispatch>* ini) = 0;
    // Not an option object: 0 and E_INVALIDARG.
    virtual HRESULT IsOptionValidForPlatform(std::shared_ptr<IUnknown> option, std::int32_t* valid) = 0;
    virtual HRESULT LocateOptionFile(const std::string& root_name, std::string* path) = 0;
    virtual HRESULT get_Version(std::int32_t* version) = 0;
    virtual HRESULT isOptionEnabled(const std::string& internal_name, std::int32_t* enabled) = 0;
};

// The machine's own part of the NC code table, written as "Custom.cod" for
// the kernel's line parser: comment characters and, per code letter, the
// entries in the order they were added.
class IMivoCustomCOD : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoCustomCOD);
    static const DispatchTable<IMivoCustomCOD>& dispatch_table();

    virtual HRESULT get_CommentChars(std::string* chars) = 0;
    virtual HRESULT put_CommentChars(const std::string& chars) = 0;
    // Filed under the first character of `code_char`, in upper case; an empty
    // `code_char` files nothing.
    virtual HRESULT AddEntry(const std::string& code_char, const std::string& entry) = 0;
    // The entry followed by a blank and the macro in double quotes.
    virtual HRESULT AddMacroEntry(const std::string& code_char, const std::string& entry, const std::string& macro) = 0;
    // Nothing to write: nothing written, S_FALSE, ok -1. Written: S_OK, ok -1.
    // Not written: E_FAIL, ok 0, and the file there before is left as it was.
    virtual HRESULT WriteFile(const std::string& file, std::int32_t* ok) = 0;
};

}  // namespace mivocfg
