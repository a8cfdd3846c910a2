/*
 * Declares the abstract classes through which a program works a tool library, its tools and its
 * materials. Each class carries its interface id in kIid and a static dispatch_table() that ties
 * ids and names to its virtual members. Results come back through trailing pointer parameters,
 * while the HRESULT tells the outcome. The library hands out tools and materials as plain
 * IDispatch pointers, so a caller queries for ITTool or ITToolMaterial before calling their
 * members directly. Outlines and point lists come out as handles, and the matching Free member
 * takes them back.
 */
#pragma once
// The lathe tool library server's interfaces, for programs that create its
// objects (class ids and ProgIDs in class_ids.h) and call them directly;
// every interface is dual, so scripts reach the same members by name or id.
//
// Members return S_OK, or S_FALSE when nothing was found or nothing was
// done. Lengths are inches, angles degrees. The 32-bit handles (a curve, a
// point list, a window, a device context) are ids of the server's handle
// table (turnkit_api.h), never addresses.

#include <cstdint>
#include <memory>
#include <string>

#include "Turnkit/class_ids.h"
#include "platform/com/dispatch_table.h"

namespace turnkit {

using platform::com::DispatchTable;
using platform::com::Guid;
using platform::com::HRESULT;
using platform::com::IDispatch;

// A member declared here also needs a row in ITTool::dispatch_table(), since that table is what
// ties it to a dispatch id and a name. Flags travel as 32-bit integers, not as bool.
class ITTool : public IDispatch {
public:
    using Base = IDispatch;
    // Built at compile time from the constant in class_ids.h, so the interface and its published
    // id cannot drift apart.
    static constexpr Guid kIid = Guid::from(kIidITTool);
    static const DispatchTable<ITTool>& dispatch_table();

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT ReadFromSection(const std::string& section) = 0;
    virtual HRESULT DrawTool(std::int32_t window, std::int16_t left, std::int16_t top, std::int16_t right,
                             std::int16_t bottom, double scale) = 0;
    virtual HRESULT UndefineTool() = 0;
    virtual HRESULT WriteToSection(const std::string& section) = 0;
    virtual HRESULT get_Valid(std::int32_t* valid) = 0;
    virtual HRESULT get_ToolNumber(std::int32_t* number) = 0;
    virtual HRESULT put_ToolNumber(std::int32_t number) = 0;
    // A property with an argument: convert_to_metric comes ahead of the result, so a caller by
    // name has to supply it too.
    virtual HRESULT get_Description(std::int32_t convert_to_metric, std::string* text) = 0;
    virtual HRESULT get_Foreign(std::int32_t* foreign) = 0;
    virtual HRESULT put_Foreign(std::int32_t foreign) = 0;
    virtual HRESULT DefineTool(std::int16_t type, const std::string& material, const std::string& description,
                               std::int16_t station, std::int16_t reference_mode, std::int16_t orientation,
                               std::int32_t cut_right_to_left) = 0;
    virtual HRESULT DefineDiamond(double radius, double angle) = 0;
    virtual HRESULT DefineTriangle(double radius, double angle1, double angle2) = 0;
    virtual HRESULT DefineButton(double radius) = 0;
    virtual HRESULT DefineGroove(double radius, double width) = 0;
    virtual HRESULT DefineThread(double width) = 0;
    // Takes any IDispatch, so the tools that GetTool returns can be passed on without a query
    // first.
    virtual HRESULT CopyTool(const std::shared_ptr<IDispatch>& tool) = 0;
    virtual HRESULT IsEquivalent(const std::shared_ptr<IDispatch>& tool) = 0;
    virtual HRESULT IsIdentical(const std::shared_ptr<IDispatch>& tool) = 0;
    virtual HRESULT get_MaterialType(std::string* material) = 0;
    virtual HRESULT get_OffsetZ(double* value) = 0;
    virtual HRESULT put_OffsetZ(double value) = 0;
    virtual HRESULT get_OffsetX(double* value) = 0;
    virtual HRESULT put_OffsetX(double value) = 0;
    virtual HRESULT get_Station(std::int16_t* station) = 0;
    virtual HRESULT put_Station(std::int16_t station) = 0;
    // The result is a handle table id, not a pointer. Its entry stays in the table until
    // FreeToolPolyline is called with the same id.
    virtual HRESULT CreateToolPolyline(std::int16_t above_axis, std::int32_t* curve) = 0;
    virtual HRESULT FreeToolPolyline(std::int32_t curve) = 0;
    // Gives two results, the list's id and its count, and so its dispatch row is made with
    // method_with_outs.
    virtual HRESULT CreateToolPoints(std::int32_t* points, std::int32_t* count) = 0;
    virtual HRESULT FreeToolPoints(std::int32_t points) = 0;
    virtual HRESULT get_ToolReference(std::int32_t* reference) = 0;
    virtual HRESULT put_ToolReference(std::int32_t reference) = 0;
    virtual HRESULT get_Radius(double* value) = 0;
    virtual HRESULT get_Angle1(double* value) = 0;
    virtual HRESULT get_Angle2(double* value) = 0;
    virtual HRESULT get_Width(double* value) = 0;
    virtual HRESULT get_LDepth(double* value) = 0;
    virtual HRESULT get_RDepth(double* value) = 0;
    virtual HRESULT get_ToolType(std::int16_t* type) = 0;
    virtual HRESULT get_Orientation(std::int16_t* orientation) = 0;
    virtual HRESULT get_CutRightToLeft(std::int32_t* flag) = 0;
    virtual HRESULT get_Color(std::uint32_t* colour) = 0;
    virtual HRESULT put_Color(std::uint32_t colour) = 0;
    virtual HRESULT get_MountedBackside(std::int32_t* flag) = 0;
    virtual HRESULT get_DefineAsString(std::string* text) = 0;
    virtual HRESULT put_DefineAsString(const std::string& text) = 0;
    virtual HRESULT DefineTrace() = 0;
    virtual HRESULT DrawToolDC(std::int32_t context, std::int16_t left, std::int16_t top, std::int16_t right,
                               std::int16_t bottom, double scale) = 0;
};

// The library's tools are reached by position and its materials by name.
class ITToolLibrary : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidITToolLibrary);
    static const DispatchTable<ITToolLibrary>& dispatch_table();

    virtual HRESULT get_LibrarySize(std::int16_t* size) = 0;
    virtual HRESULT ReadLibrary(const std::string& file) = 0;
    // Numbers count from 0, so a library of size 8 answers to 0 through 7, and 8 gives S_FALSE
    // with a null tool.
    virtual HRESULT GetTool(std::int16_t number, std::shared_ptr<IDispatch>* tool) = 0;
    // Check selected as well as the HRESULT: a cancelled set-up still returns S_OK, with -999 in
    // selected.
    virtual HRESULT Setup(std::int16_t initial_tool, std::int32_t window, std::int16_t* selected) = 0;
    virtual HRESULT get_Dirty(std::int32_t* dirty) = 0;
    virtual HRESULT put_Dirty(std::int32_t dirty) = 0;
    virtual HRESULT WriteLibrary(const std::string& file) = 0;
    virtual HRESULT SetupEx(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                            std::int16_t* selected) = 0;
    virtual HRESULT get_LibraryFileName(std::string* file) = 0;
    virtual HRESULT put_LibraryFileName(const std::string& file) = 0;
    virtual HRESULT get_UnitsInch(std::int32_t* inch) = 0;
    virtual HRESULT put_UnitsInch(std::int32_t inch) = 0;
    virtual HRESULT CopyLibrary(const std::shared_ptr<IDispatch>& library) = 0;
    // The general form of the set-up, to which Setup and SetupEx forward. The position counts only
    // when use_position is not zero.
    virtual HRESULT SetupEx2(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                             const std::shared_ptr<IDispatch>& foreign_tool, std::int32_t use_position,
                             std::int16_t* selected) = 0;
    virtual HRESULT GetMaterial(const std::string& name, std::shared_ptr<IDispatch>* material) = 0;
    // This property and MaxStations can be set but not read back through the interface.
    virtual HRESULT put_HelpFileName(const std::string& file) = 0;
    virtual HRESULT put_MaxStations(std::int32_t stations) = 0;
};

// The interface has no setters for the category or the multiplier; ReadFromSection is its one
// member that loads new values.
class ITToolMaterial : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidITToolMaterial);
    static const DispatchTable<ITToolMaterial>& dispatch_table();

    // Only a section name is passed, so the file has to be settled beforehand: CTToolMaterial
    // takes it from current_profile_file().
    virtual HRESULT ReadFromSection(const std::string& section) = 0;
    virtual HRESULT WriteToSection(const std::string& section) = 0;
    virtual HRESULT get_Category(std::int16_t* category) = 0;
    virtual HRESULT get_Multiplier(double* factor) = 0;
};

}  // namespace turnkit
