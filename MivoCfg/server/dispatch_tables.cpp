// What the server's type library says of its interfaces: every member's
// dispatch id and name, so that scripts and clients can call by either.

#include "MivoCfg/interfaces.h"

namespace mivocfg {

using platform::com::method;
using platform::com::property_get;
using platform::com::property_put;

// Builds, for the INI, section, option, option manager and custom COD interfaces, the table that
// ties a dispatch id and a name to a member function pointer. Each dispatch_table function holds
// its table in a local static, so it is built on the first call and later calls return a reference
// to the same object. Ids are written out by hand and belong to one interface only: GetLong is 19
// on IMivoINI but 4 on IMivoINISection. A caller that binds by number depends on them, so an
// existing id must keep its member.
const DispatchTable<IMivoINI>& IMivoINI::dispatch_table() {
    using I = IMivoINI;
    // Numbering starts at 3 here. Section appears twice under id 6, once for reading and once for
    // writing; the kind of access tells the two entries apart, so they must keep the same id and
    // name.
    static const DispatchTable<I> table{
        method(3, "GetString", &I::GetString),
        method(4, "LoadINI", &I::LoadINI),
        method(5, "SaveINI", &I::SaveINI),
        property_get(6, "Section", &I::get_Section),
        property_put(6, "Section", &I::put_Section),
        method(7, "AddValue", &I::AddValue),
        method(8, "SetValue", &I::SetValue),
        method(9, "ValueExists", &I::ValueExists),
        method(10, "SectionValueExists", &I::SectionValueExists),
        method(11, "GetSectionValue", &I::GetSectionValue),
        method(12, "GetValue", &I::GetValue),
        method(13, "DeleteSection", &I::DeleteSection),
        method(14, "DeleteValue", &I::DeleteValue),
        method(15, "DeleteSectionValue", &I::DeleteSectionValue),
        method(16, "FindSection", &I::FindSection),
        method(17, "MergeSection", &I::MergeSection),
        method(18, "SetSourceINIFile", &I::SetSourceINIFile),
        method(19, "GetLong", &I::GetLong),
        method(20, "GetDWord", &I::GetDWord),
        method(21, "GetReal", &I::GetReal),
        method(22, "SetLong", &I::SetLong),
        method(23, "SetDWord", &I::SetDWord),
        method(24, "SetReal", &I::SetReal),
        method(25, "GetBool", &I::GetBool),
        method(26, "SetBool", &I::SetBool),
    };
    return table;
}

const DispatchTable<IMivoINISection>& IMivoINISection::dispatch_table() {
    using I = IMivoINISection;
    // Every entry is a method, so nothing here can be read or assigned as a property. Ids run from
    // 1 to 8 without a gap.
    static const DispatchTable<I> table{
        method(1, "Add", &I::Add),         method(2, "Delete", &I::Delete),       method(3, "GetValue", &I::GetValue),
        method(4, "GetLong", &I::GetLong), method(5, "GetReal", &I::GetReal),     method(6, "SetLong", &I::SetLong),
        method(7, "SetReal", &I::SetReal), method(8, "SetString", &I::SetString),
    };
    return table;
}

const DispatchTable<IMivoOptionObj>& IMivoOptionObj::dispatch_table() {
    using I = IMivoOptionObj;
    // Only Installed and Enabled have a put entry beside their get; the other properties are
    // offered for reading alone. Id 16 is not used, and the entries after it keep their own
    // numbers, since an id is a fixed label and not a position in the list. Closing the gap would
    // shift FriendlyName from 17 to 16 and break callers that hold the number.
    static const DispatchTable<I> table{
        property_get(1, "Installed", &I::get_Installed),
        property_put(1, "Installed", &I::put_Installed),
        property_get(2, "Enabled", &I::get_Enabled),
        property_put(2, "Enabled", &I::put_Enabled),
        property_get(3, "Name", &I::get_Name),
        property_get(4, "OptionFileName", &I::get_OptionFileName),
        property_get(5, "LoadAfterCount", &I::get_LoadAfterCount),
        property_get(6, "RequiresCount", &I::get_RequiresCount),
        property_get(7, "LoadAfter", &I::get_LoadAfter),
        property_get(8, "Requires", &I::get_Requires),
        property_get(9, "InstallScript", &I::get_InstallScript),
        property_get(10, "OptionDll", &I::get_OptionDll),
        property_get(11, "OptionDllFunctionName", &I::get_OptionDllFunctionName),
        property_get(12, "Permanent", &I::get_Permanent),
        property_get(13, "AlwaysEnabled", &I::get_AlwaysEnabled),
        property_get(14, "Flags", &I::get_Flags),
        property_get(15, "FriendlyName", &I::get_FriendlyName),
        property_get(17, "HelpText", &I::get_HelpText),
        property_get(18, "Platform", &I::get_Platform),
        property_get(19, "RequiredGroupCount", &I::get_RequiredGroupCount),
        method(20, "RequiredGroup", &I::RequiredGroup),
        property_get(21, "GroupCount", &I::get_GroupCount),
        method(22, "GetGroup", &I::GetGroup),
        method(23, "InGroup", &I::InGroup),
        property_get(24, "OptionFilesCount", &I::get_OptionFilesCount),
        method(25, "GetOptionFile", &I::GetOptionFile),
        property_get(26, "InternalName", &I::get_InternalName),
    };
    return table;
}

const DispatchTable<IMivoOptionMgr>& IMivoOptionMgr::dispatch_table() {
    using I = IMivoOptionMgr;
    // Id 8 is left out, so FindOption is 9 although it is the eighth entry. Platform is the one
    // property here that can be written; its get and put share id 10. The name isOptionEnabled
    // begins with a small letter, unlike its neighbours, and the table's string matches the
    // member's spelling.
    static const DispatchTable<I> table{
        method(1, "LoadOptions", &I::LoadOptions),
        method(2, "ProcessOptions", &I::ProcessOptions),
        method(3, "LoadAllOptions", &I::LoadAllOptions),
        property_get(4, "OptionCount", &I::get_OptionCount),
        property_get(5, "Option", &I::get_Option),
        method(6, "SaveOptions", &I::SaveOptions),
        method(7, "LoadUninstalledOptions", &I::LoadUninstalledOptions),
        method(9, "FindOption", &I::FindOption),
        property_get(10, "Platform", &I::get_Platform),
        property_put(10, "Platform", &I::put_Platform),
        method(11, "ValidateOptionSelection", &I::ValidateOptionSelection),
        property_get(12, "ConfigINI", &I::get_ConfigINI),
        method(13, "IsOptionValidForPlatform", &I::IsOptionValidForPlatform),
        method(14, "LocateOptionFile", &I::LocateOptionFile),
        property_get(15, "Version", &I::get_Version),
        method(16, "isOptionEnabled", &I::isOptionEnabled),
    };
    return table;
}

const DispatchTable<IMivoCustomCOD>& IMivoCustomCOD::dispatch_table() {
    using I = IMivoCustomCOD;
    // CommentChars is readable and writable under id 1, so five entries cover four ids. A further
    // member would take 5 or higher to stay clear of them.
    static const DispatchTable<I> table{
        property_get(1, "CommentChars", &I::get_CommentChars),
        property_put(1, "CommentChars", &I::put_CommentChars),
        method(2, "AddEntry", &I::AddEntry),
        method(3, "AddMacroEntry", &I::AddMacroEntry),
        method(4, "WriteFile", &I::WriteFile),
    };
    return table;
}

}  // namespace mivocfg
