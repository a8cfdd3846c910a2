// What the server's type library said of its interfaces: every member's
// dispatch id and name, so that clients and scripts can call by either.

#include "Turnkit/interfaces.h"

namespace turnkit {

using platform::com::method;
using platform::com::method_with_outs;
using platform::com::property_get;
using platform::com::property_put;

// Ids run from 1 to 41 without a gap. A getter and its setter share one id and one name and differ
// only in the kind of row: 7 as property_get reaches get_ToolNumber, and 7 as property_put reaches
// put_ToolNumber. Clients may have bound to the numbers, so an id must keep its member; a new
// member would take 42.
const DispatchTable<ITTool>& ITTool::dispatch_table() {
    using I = ITTool;
    // Built on the first call and shared from then on; the language makes that first construction
    // safe across threads. The rows hold pointers to pure virtual members, so a call through them
    // runs the override of the object at hand.
    static const DispatchTable<I> table{
        property_get(1, "Name", &I::get_Name),
        method(2, "ReadFromSection", &I::ReadFromSection),
        method(3, "DrawTool", &I::DrawTool),
        method(4, "UndefineTool", &I::UndefineTool),
        method(5, "WriteToSection", &I::WriteToSection),
        property_get(6, "Valid", &I::get_Valid),
        property_get(7, "ToolNumber", &I::get_ToolNumber),
        property_put(7, "ToolNumber", &I::put_ToolNumber),
        property_get(8, "Description", &I::get_Description),
        property_get(9, "Foreign", &I::get_Foreign),
        property_put(9, "Foreign", &I::put_Foreign),
        method(10, "DefineTool", &I::DefineTool),
        method(11, "DefineDiamond", &I::DefineDiamond),
        method(12, "DefineTriangle", &I::DefineTriangle),
        method(13, "DefineButton", &I::DefineButton),
        method(14, "DefineGroove", &I::DefineGroove),
        method(15, "DefineThread", &I::DefineThread),
        method(16, "CopyTool", &I::CopyTool),
        method(17, "IsEquivalent", &I::IsEquivalent),
        method(18, "IsIdentical", &I::IsIdentical),
        property_get(19, "MaterialType", &I::get_MaterialType),
        property_get(20, "OffsetZ", &I::get_OffsetZ),
        property_put(20, "OffsetZ", &I::put_OffsetZ),
        property_get(21, "OffsetX", &I::get_OffsetX),
        property_put(21, "OffsetX", &I::put_OffsetX),
        property_get(22, "Station", &I::get_Station),
        property_put(22, "Station", &I::put_Station),
        method(23, "CreateToolPolyline", &I::CreateToolPolyline),
        method(24, "FreeToolPolyline", &I::FreeToolPolyline),
        method_with_outs(25, "CreateToolPoints", &I::CreateToolPoints),
        method(26, "FreeToolPoints", &I::FreeToolPoints),
        property_get(27, "ToolReference", &I::get_ToolReference),
        property_put(27, "ToolReference", &I::put_ToolReference),
        property_get(28, "Radius", &I::get_Radius),
        property_get(29, "Angle1", &I::get_Angle1),
        property_get(30, "Angle2", &I::get_Angle2),
        property_get(31, "Width", &I::get_Width),
        property_get(32, "LDepth", &I::get_LDepth),
        property_get(33, "RDepth", &I::get_RDepth),
        property_get(34, "ToolType", &I::get_ToolType),
        property_get(35, "Orientation", &I::get_Orientation),
        property_get(36, "CutRightToLeft", &I::get_CutRightToLeft),
        property_get(37, "Color", &I::get_Color),
        property_put(37, "Color", &I::put_Color),
        property_get(38, "MountedBackside", &I::get_MountedBackside),
        property_get(39, "DefineAsString", &I::get_DefineAsString),
        property_put(39, "DefineAsString", &I::put_DefineAsString),
        method(40, "DefineTrace", &I::DefineTrace),
        method(41, "DrawToolDC", &I::DrawToolDC),
    };
    // A reference to the static table, so callers share one copy and must not free it.
    return table;
}

// Ids run from 1 to 14, with Dirty, LibraryFileName and UnitsInch each using one id for get and
// put. The three set-up forms have ids of their own (4, 7 and 11) because their names and argument
// lists differ.
const DispatchTable<ITToolLibrary>& ITToolLibrary::dispatch_table() {
    using I = ITToolLibrary;
    // HelpFileName and MaxStations have only a property_put row, matching the interface, which
    // declares no getter for them.
    static const DispatchTable<I> table{
        property_get(1, "LibrarySize", &I::get_LibrarySize),
        method(2, "ReadLibrary", &I::ReadLibrary),
        method(3, "GetTool", &I::GetTool),
        method(4, "Setup", &I::Setup),
        property_get(5, "Dirty", &I::get_Dirty),
        property_put(5, "Dirty", &I::put_Dirty),
        method(6, "WriteLibrary", &I::WriteLibrary),
        method(7, "SetupEx", &I::SetupEx),
        property_get(8, "LibraryFileName", &I::get_LibraryFileName),
        property_put(8, "LibraryFileName", &I::put_LibraryFileName),
        property_get(9, "UnitsInch", &I::get_UnitsInch),
        property_put(9, "UnitsInch", &I::put_UnitsInch),
        method(10, "CopyLibrary", &I::CopyLibrary),
        method(11, "SetupEx2", &I::SetupEx2),
        method(12, "GetMaterial", &I::GetMaterial),
        property_put(13, "HelpFileName", &I::put_HelpFileName),
        property_put(14, "MaxStations", &I::put_MaxStations),
    };
    // The table outlives the library objects that clients create and drop, as it belongs to the
    // function and not to an object.
    return table;
}

// Numbering starts again at 1, because an id has meaning only within its interface: 1 is
// ReadFromSection here, LibrarySize in the library and Name in a tool.
const DispatchTable<ITToolMaterial>& ITToolMaterial::dispatch_table() {
    using I = ITToolMaterial;
    // Category and Multiplier have no property_put row, so a script can read them but not assign
    // them.
    static const DispatchTable<I> table{
        method(1, "ReadFromSection", &I::ReadFromSection),
        method(2, "WriteToSection", &I::WriteToSection),
        property_get(3, "Category", &I::get_Category),
        property_get(4, "Multiplier", &I::get_Multiplier),
    };
    return table;
}

}  // namespace turnkit
