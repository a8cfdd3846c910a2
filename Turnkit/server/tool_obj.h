/*
 * Declares the tool object that programs reach through ITTool and that the server itself reaches
 * through from() and record(). Interface calls return their values through pointers and their
 * outcome as an HRESULT, while the server's own code works on the record directly. The record is
 * the object's only state of its own; the view for pictures, the handle ids and the profile path
 * are shared by all tools.
 */
#pragma once
// CTTool: one lathe tool as an object of the server.

#include "Turnkit/interfaces.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

class CTTool : public platform::com::DispatchObject<ITTool> {
public:
    // Gives direct access without checks, so a writer must apply the rules itself, as
    // TurnkitSetToolSize does with the size rule.
    ToolRecord& record() { return tool_; }
    const ToolRecord& record() const { return tool_; }

    // The tool behind `object` when it is one of this server's; else null.
    static CTTool* from(const std::shared_ptr<IDispatch>& object);

    HRESULT get_Name(std::string* name) override;
    // Takes only a section name; the file is the current profile file at the time of the call, so
    // a swap must already be in place.
    HRESULT ReadFromSection(const std::string& section) override;
    HRESULT DrawTool(std::int32_t window, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                     double scale) override;
    HRESULT UndefineTool() override;
    // S_FALSE here still means that the section was written.
    HRESULT WriteToSection(const std::string& section) override;
    HRESULT get_Valid(std::int32_t* valid) override;
    HRESULT get_ToolNumber(std::int32_t* number) override;
    HRESULT put_ToolNumber(std::int32_t number) override;
    HRESULT get_Description(std::int32_t convert_to_metric, std::string* text) override;
    HRESULT get_Foreign(std::int32_t* foreign) override;
    HRESULT put_Foreign(std::int32_t foreign) override;
    // First step of a definition; it resets the record, so a repeated call needs its shape call
    // repeated too.
    HRESULT DefineTool(std::int16_t type, const std::string& material, const std::string& description,
                       std::int16_t station, std::int16_t reference_mode, std::int16_t orientation,
                       std::int32_t cut_right_to_left) override;
    // The shape calls do not look at the type set by DefineTool; the caller has to choose the one
    // that fits it.
    HRESULT DefineDiamond(double radius, double angle) override;
    HRESULT DefineTriangle(double radius, double angle1, double angle2) override;
    HRESULT DefineButton(double radius) override;
    HRESULT DefineGroove(double radius, double width) override;
    HRESULT DefineThread(double width) override;
    // S_FALSE means `tool` was not one of this server's, and this tool then keeps its record.
    HRESULT CopyTool(const std::shared_ptr<IDispatch>& tool) override;
    HRESULT IsEquivalent(const std::shared_ptr<IDispatch>& tool) override;
    HRESULT IsIdentical(const std::shared_ptr<IDispatch>& tool) override;
    HRESULT get_MaterialType(std::string* material) override;
    HRESULT get_OffsetZ(double* value) override;
    HRESULT put_OffsetZ(double value) override;
    HRESULT get_OffsetX(double* value) override;
    HRESULT put_OffsetX(double value) override;
    HRESULT get_Station(std::int16_t* station) override;
    HRESULT put_Station(std::int16_t station) override;
    // Any `above_axis` other than 0 counts as true. The curve belongs to the handle table until
    // FreeToolPolyline.
    HRESULT CreateToolPolyline(std::int16_t above_axis, std::int32_t* curve) override;
    HRESULT FreeToolPolyline(std::int32_t curve) override;
    // Both results are 0 when there are no points, and then there is nothing to free.
    HRESULT CreateToolPoints(std::int32_t* points, std::int32_t* count) override;
    HRESULT FreeToolPoints(std::int32_t points) override;
    HRESULT get_ToolReference(std::int32_t* reference) override;
    HRESULT put_ToolReference(std::int32_t reference) override;
    HRESULT get_Radius(double* value) override;
    HRESULT get_Angle1(double* value) override;
    HRESULT get_Angle2(double* value) override;
    HRESULT get_Width(double* value) override;
    HRESULT get_LDepth(double* value) override;
    HRESULT get_RDepth(double* value) override;
    HRESULT get_ToolType(std::int16_t* type) override;
    HRESULT get_Orientation(std::int16_t* orientation) override;
    HRESULT get_CutRightToLeft(std::int32_t* flag) override;
    HRESULT get_Color(std::uint32_t* colour) override;
    HRESULT put_Color(std::uint32_t colour) override;
    HRESULT get_MountedBackside(std::int32_t* flag) override;
    HRESULT get_DefineAsString(std::string* text) override;
    HRESULT put_DefineAsString(const std::string& text) override;
    HRESULT DefineTrace() override;
    HRESULT DrawToolDC(std::int32_t context, std::int16_t left, std::int16_t top, std::int16_t right,
                       std::int16_t bottom, double scale) override;

private:
    // Also holds what has no call in this interface, such as the size and the backside flag's
    // setter, which the exported functions write through record().
    ToolRecord tool_;
};

}  // namespace turnkit
